#pragma once
// The modal seam of the running program: real message boxes, the error
// dialog, the report preview and the print-setup dialog, each modal over the
// active window (or the main window).

#include "platform/modal.h"

#include <QPointer>

class QLabel;
class QMessageBox;
class QWidget;

namespace velix {

class WidgetModal : public ModalSeam {
public:
    WidgetModal() = default;
    ~WidgetModal() override;
    WidgetModal(const WidgetModal &) = delete;
    WidgetModal &operator=(const WidgetModal &) = delete;

    void showMessage(const QString &text, MessageIcon icon = MessageIcon::None) override;
    void showMessageDetails(const QString &text, const QString &details,
                            MessageIcon icon = MessageIcon::None) override;
    void showNotice(const QString &text) override;
    void showError(const ErrorReport &report) override;
    void showPreview(const ReportDocument &document, const PrinterChoice &printer) override;
    void showHelp(const QString &title, const QString &text) override;
    bool printerSetup(PrinterChoice &printer) override;
    void showStatus(const QString &title, const QString &text) override;
    void updateStatus(const QString &text) override;
    void hideStatus() override;
    bool statusCancelled() override;

    void encerrando() override { m_encerrando = true; }

private:
    static QWidget *owner();
    /// Paints the status window now: the work runs on this thread.
    void pintaStatus();
    /// Processes what is waiting for the status window (painting, a click on
    /// "Cancelar"); the user's input for any other window is dropped.
    void atendeStatus();

    QPointer<QMessageBox> m_aviso;
    QPointer<QWidget> m_status;
    QPointer<QLabel> m_statusText;
    bool m_statusCancelado = false;
    bool m_encerrando = false;
};

} // namespace velix
