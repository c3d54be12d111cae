#pragma once
// The inconsistency panel pnl1 of the work area: the title bar pnl2, the text
// area mmo1 with the error report and the button btn2 that closes the panel;
// beside them the hidden buffer Memo1 in which the report is assembled. Both
// text areas use a fixed-pitch font (the report's title is underlined with as
// many '=' as it has letters). Under the report, when a finding line is opened
// (Enter or a double-click on it), the book row it speaks of and what it means
// (pnlAchado); under that the status line lblSituacao. The context-menu key
// and Shift+F10 in mmo1 ask for its pop-up menu as the right mouse button
// does. To be used from the main (user-interface) thread only.

#include "book/inconsistencias.h"
#include "book/livroview.h"

#include <QFrame>
#include <QRect>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velix {

class PainelInconsistencias : public QFrame, public InconsistenciasView, public AchadoView {
    Q_OBJECT
public:
    /// The panel's place in the work area.
    static constexpr QRect Lugar{141, 15, 537, 442};

    /// Hidden, at Lugar in `parent` (the work area).
    explicit PainelInconsistencias(QWidget *parent);

    void setMemo1(const QString &texto) override;
    QString memo1() const override;
    /// Also closes the finding shown and clears the status line.
    void mostraInconsistencias(const QString &texto) override;
    void setSituacao(const QString &texto) override;
    void mostraAchado(const AchadoNoLivro &achado) override;

    /// The lines of mmo1 as shown, and the line of its cursor.
    QStringList linhasDoRelatorio() const;
    int linhaAtual() const;

    QLabel *pnl2;
    QPlainTextEdit *mmo1;
    QLabel *pnlAchado;     // the opened finding's row; hidden until one is opened
    QLabel *lblSituacao;   // hidden while empty
    QPushButton *btn2;
    QPlainTextEdit *Memo1;   // never shown

signals:
    /// Enter on a line of mmo1, or a double-click on it: open line `linha`.
    void achadoPedido(int linha);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velix
