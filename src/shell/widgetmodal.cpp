#include "shell/widgetmodal.h"

#include "report/reportdialogs.h"
#include "utilities/printersetup.h"
#include "shell/application.h"
#include "shell/formrelatadministrativo.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QVBoxLayout>

namespace velix {
namespace {

// What the user does with mouse, keyboard, touch or pen, and a window closed
// from its title bar.
bool entradaDoUsuario(const QEvent &e)
{
    switch (e.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        return e.spontaneous();
    default:
        return false;
    }
}

// Installed on the application while the work gives the status window a
// moment: the user's input reaches the status window only. A click in the
// main window or a menu's shortcut would start a command in the middle of the
// work, so it is dropped. Closing the status window counts as "Cancelar".
class SoParaOStatus final : public QObject {
public:
    SoParaOStatus(QWidget *status, bool &cancelado) : m_status(status), m_cancelado(cancelado)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SoParaOStatus() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool eventFilter(QObject *alvo, QEvent *e) override
    {
        if (!entradaDoUsuario(*e))
            return false;
        if (!doStatus(alvo))
            return true;
        if (e->type() == QEvent::Close) {
            m_cancelado = true;
            return true;
        }
        return false;
    }

private:
    bool doStatus(QObject *alvo) const
    {
        if (!m_status)
            return false;
        if (alvo->isWidgetType())
            return static_cast<QWidget *>(alvo)->window() == m_status;
        if (alvo->isWindowType())
            return static_cast<QWindow *>(alvo) == m_status->windowHandle();
        return false;
    }

    QPointer<QWidget> m_status;
    bool &m_cancelado;
};

} // namespace

WidgetModal::~WidgetModal()
{
    // The status window's button reports to this seam.
    delete m_status.data();
}

QWidget *WidgetModal::owner()
{
    if (QWidget *w = QApplication::activeWindow())
        return w;
    // Before the main window is shown (start-up messages) the box stands alone.
    if (FormRelatAdministrativo && FormRelatAdministrativo->isVisible())
        return FormRelatAdministrativo;
    return nullptr;
}

void WidgetModal::showMessage(const QString &text, MessageIcon icon)
{
    showMessageDetails(text, QString(), icon);
}

void WidgetModal::showMessageDetails(const QString &text, const QString &details, MessageIcon icon)
{
    if (m_encerrando)
        return;
    QMessageBox::Icon i = QMessageBox::NoIcon;
    switch (icon) {
    case MessageIcon::None: break;
    case MessageIcon::Information: i = QMessageBox::Information; break;
    case MessageIcon::Warning: i = QMessageBox::Warning; break;
    case MessageIcon::Critical: i = QMessageBox::Critical; break;
    }
    QMessageBox box(i, TituloAplicacao, text, QMessageBox::Ok, owner());
    // Shown under the text, not behind a button: the user is to read it.
    if (!details.isEmpty())
        box.setInformativeText(details);
    box.exec();
}

void WidgetModal::showNotice(const QString &text)
{
    if (m_encerrando)
        return;
    if (!m_aviso) {
        m_aviso = new QMessageBox(QMessageBox::Information, TituloAplicacao, text, QMessageBox::Ok, owner());
        m_aviso->setAttribute(Qt::WA_DeleteOnClose);
        m_aviso->setWindowModality(Qt::NonModal);
    }
    m_aviso->setText(text);
    m_aviso->show();
    m_aviso->raise();
}

void WidgetModal::showError(const ErrorReport &report)
{
    if (m_encerrando)
        return;
    QMessageBox box(QMessageBox::Critical, TituloAplicacao, report.message, QMessageBox::Ok, owner());
    box.setInformativeText((report.details.isEmpty() ? QString() : report.details + QStringLiteral("\n\n"))
                           + QStringLiteral("Tipo do erro: ") + report.kind + QStringLiteral("\nOcorrido em: ")
                           + report.where);
    box.exec();
}

void WidgetModal::showPreview(const ReportDocument &document, const PrinterChoice &printer)
{
    if (m_encerrando)
        return;
    execReportPreview(document, printer, owner());
}

void WidgetModal::showHelp(const QString &title, const QString &text)
{
    if (m_encerrando)
        return;
    // A window that fits the screen: the text scrolls inside it.
    QDialog janela(owner());
    janela.setObjectName(QStringLiteral("Ajuda"));
    janela.setWindowTitle(title);
    auto *texto = new QPlainTextEdit(&janela);
    texto->setObjectName(QStringLiteral("textoAjuda"));
    texto->setReadOnly(true);
    texto->setPlainText(text);
    texto->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Close, &janela);
    botoes->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    QObject::connect(botoes, &QDialogButtonBox::rejected, &janela, &QDialog::reject);
    auto *layout = new QVBoxLayout(&janela);
    layout->addWidget(texto);
    layout->addWidget(botoes);
    QSize tamanho(720, 560);
    if (QScreen *tela = janela.screen()) {
        const QRect area = tela->availableGeometry();
        tamanho = tamanho.boundedTo(area.size() * 9 / 10);
        janela.resize(tamanho);
        QRect r(QPoint(), tamanho);
        r.moveCenter(area.center());
        janela.move(r.topLeft());
    }
    texto->setFocus();
    janela.exec();
}

bool WidgetModal::printerSetup(PrinterChoice &printer)
{
    if (m_encerrando)
        return false;
    return execPrinterSetup(printer, owner());
}

void WidgetModal::showStatus(const QString &title, const QString &text)
{
    if (!m_status) {
        // A small tool window over the working window, without a close box:
        // it goes away by itself when the work is done.
        auto *janela = new QWidget(owner(), Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        janela->setObjectName(QStringLiteral("ReportStatus"));
        janela->setAttribute(Qt::WA_DeleteOnClose);
        janela->setAttribute(Qt::WA_ShowWithoutActivating);
        auto *texto = new QLabel(janela);
        texto->setAlignment(Qt::AlignCenter);
        texto->setMinimumWidth(260);
        auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), janela);
        cancelar->setObjectName(QStringLiteral("Cancelar"));
        cancelar->setAutoDefault(false);
        QObject::connect(cancelar, &QPushButton::clicked, janela, [this, cancelar] {
            m_statusCancelado = true;
            cancelar->setEnabled(false);
        });
        auto *layout = new QVBoxLayout(janela);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(texto);
        layout->addWidget(cancelar, 0, Qt::AlignHCenter);
        m_status = janela;
        m_statusText = texto;
        m_statusCancelado = false;
    }
    m_status->setWindowTitle(title);
    m_statusText->setText(text);
    if (!m_status->isVisible()) {
        m_status->adjustSize();
        if (QWidget *sobre = m_status->parentWidget()) {
            QRect r = m_status->frameGeometry();
            r.moveCenter(sobre->frameGeometry().center());
            m_status->move(r.topLeft());
        }
        m_status->show();
    }
    pintaStatus();
}

void WidgetModal::updateStatus(const QString &text)
{
    if (!m_status)
        return;
    m_statusText->setText(text);
    pintaStatus();
}

void WidgetModal::hideStatus()
{
    // It deletes itself once closed; the next showing builds a new one.
    if (m_status)
        m_status->close();
    m_status = nullptr;
    m_statusText = nullptr;
    m_statusCancelado = false;
}

bool WidgetModal::statusCancelled()
{
    if (!m_status)
        return false;
    atendeStatus();
    return m_statusCancelado;
}

void WidgetModal::pintaStatus()
{
    atendeStatus();
    if (m_status)
        m_status->repaint();
}

void WidgetModal::atendeStatus()
{
    // No socket notifiers: an ending signal is seen by the work itself
    // (ComandoExclusivo::cancelamentoPedido()), not handled in its middle.
    SoParaOStatus soStatus(m_status, m_statusCancelado);
    QApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
}

} // namespace velix
