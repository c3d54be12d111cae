#pragma once
// The report engine's window: the modal preview. Only the window's modal seam
// calls it; everything else goes through modal().showPreview().

#include "platform/modal.h"

#include <QDialog>
#include <QPrinter>

class QBoxLayout;
class QLabel;
class QToolBar;
class QWidget;

namespace velix {

class ReportPageView;

/// Shows `document` in the modal, maximised preview; returns when it is closed.
void execReportPreview(const ReportDocument &document, const PrinterChoice &printer, QWidget *parent = nullptr);

/// The file a preview saves to: `typed` when it ends in an extension of a
/// renderer (.pdf, .html, .htm), otherwise `typed` plus the first extension
/// of the chosen name filter ("Adobe Acrobat (PDF) (*.pdf)" gives ".pdf").
QString previewSaveFileName(const QString &typed, const QString &selectedFilter);

/// The preview's page label: "Página 3 de 12  ·  100 %".
QString previewPageText(int page, int pages, int zoomPercent);

/// The preview window "Report Preview": modal, maximised, the page's width
/// filling the window. Its toolbar speaks Portuguese ("Imprimir", "Salvar",
/// "Ampliar", "Reduzir", "Tamanho real", "Página inteira", "Largura da
/// página", "Primeira", "Anterior", "Próxima", "Última", "Fechar"); each
/// tooltip names the key too; the page label alone shows the zoom. The print
/// job is the document's jobTitle(); saving proposes its proposedFileName().
/// Keys: Ctrl+P print, Ctrl+S save, + and - zoom, Ctrl+0 real size, Ctrl+1
/// whole page, Ctrl+2 page width, PgUp/PgDn page, Home/End first/last page,
/// Esc close. The toolbar lies across the top while all its buttons fit the
/// window's width; on a narrower window (a screen of 1024 pixels, one scaled
/// by two) it stands at the left, a button a line, so that no command hides
/// behind the toolbar's extension button.
class ReportPreviewDialog : public QDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(const ReportDocument &document, const PrinterChoice &printer, QWidget *parent = nullptr);

    ReportPageView *view() const { return m_view; }
    /// The printer the Print button prints on.
    const QPrinter &printer() const { return m_printer; }

public slots:
    void print();
    void save();
    void zoomIn();
    void zoomOut();
    void nextPage();
    void previousPage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updatePageLabel();
    void arrangeToolBar();

    const ReportDocument &m_document;
    QPrinter m_printer;
    ReportPageView *m_view;
    QToolBar *m_bar;
    QBoxLayout *m_layout;
    QLabel *m_pageLabel;
    int m_barWidthAcross = 0;   ///< the width the toolbar needs across the top
    bool m_moved = false;   ///< the user has paged, zoomed or gone to an end
};

} // namespace velix
