/*
 * The user identification panel: a name, a password shown as '#', and OK and Cancel buttons. Enter
 * in the name moves on to the password. Leaving the name for another field rewrites it, which the
 * event filter triggers. loginAccepted hides the panel, clears both fields and emits aceito.
 * setTitle and closeMainWindow act on the top-level window rather than the panel.
 */
#include "shell/painelidentificacao.h"

#include "platform/errors.h"
#include "platform/programa.h"
#include "shell/aparencia.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>

namespace velix {
namespace {

// Shows every character of a password field as '#'.
class EstiloSenha : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Each hidden character is drawn as '#'. A mask delay of 0 keeps the last typed character
        // from showing for a moment.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '#';
        if (hint == SH_LineEdit_PasswordMaskDelay)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

PainelIdentificacao::PainelIdentificacao(QWidget *parent) : QFrame(parent)
{
    preparaPainel(this, "PainelLogin");
    setGeometry(Lugar);
    Panel48 = barraDeTitulo(this, "Panel48", QStringLiteral("Identificação do Usuário"));
    Panel48->setGeometry(2, 2, 328, 22);
    lblNome = nomeado(new QLabel(QStringLiteral("Nome"), this), "lblNome");
    lblNome->setGeometry(16, 36, 50, 21);
    EditNome = nomeado(new QLineEdit(this), "EditNome");
    EditNome->setGeometry(70, 36, 246, 21);
    QFont negrito = EditNome->font();
    negrito.setBold(true);
    EditNome->setFont(negrito);
    lblSenha = nomeado(new QLabel(QStringLiteral("Senha"), this), "lblSenha");
    lblSenha->setGeometry(16, 64, 50, 21);
    EditSenhaU = nomeado(new QLineEdit(this), "EditSenhaU");
    EditSenhaU->setGeometry(70, 64, 246, 21);
    // The style is parented to the edit so that it is deleted together with the edit.
    auto *estilo = new EstiloSenha();
    estilo->setParent(EditSenhaU);
    EditSenhaU->setStyle(estilo);
    EditSenhaU->setEchoMode(QLineEdit::Password);
    BotOkSenha = nomeado(new QPushButton(iconePadrao(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this),
                         "BotOkSenha");
    BotOkSenha->setGeometry(70, 94, 110, 28);
    BotCancSenha = nomeado(new QPushButton(iconePadrao(QStyle::SP_DialogCancelButton), QStringLiteral("Cancela"), this),
                           "BotCancSenha");
    BotCancSenha->setGeometry(206, 94, 110, 28);
    // Enter on a button presses it; "OK" is the panel's default button.
    for (QPushButton *b : {BotOkSenha, BotCancSenha})
        b->setAutoDefault(true);
    BotOkSenha->setDefault(true);
    setTabOrder(EditNome, EditSenhaU);
    setTabOrder(EditSenhaU, BotOkSenha);
    setTabOrder(BotOkSenha, BotCancSenha);
    // Only the name field is watched, and only its FocusOut matters.
    EditNome->installEventFilter(this);
    // Enter in the name runs EditNomeKeyPress through guarded.
    connect(EditNome, &QLineEdit::returnPressed, this,
            [this] { guarded(QStringLiteral("EditNomeKeyPress"), [this] { EditNomeKeyPress(); }); });
    hide();
}

void PainelIdentificacao::mostra()
{
    setGeometry(Lugar);
    show();
    raise();
    // The name gets the focus only when it can take it.
    if (EditNome->isEnabled() && EditNome->isVisible())
        EditNome->setFocus(Qt::OtherFocusReason);
}

void PainelIdentificacao::EditNomeExit()
{
    EditNome->setText(upperAZ(EditNome->text()));
}

void PainelIdentificacao::EditNomeKeyPress()
{
    // Follows the tab order set in the constructor: name, password, OK, Cancel.
    focusNextChild();
}

QString PainelIdentificacao::nome() const
{
    return EditNome->text();
}

void PainelIdentificacao::setNome(const QString &text)
{
    EditNome->setText(text);
}

QString PainelIdentificacao::senha() const
{
    return EditSenhaU->text();
}

void PainelIdentificacao::focusNome()
{
    EditNome->setFocus(Qt::OtherFocusReason);
}

void PainelIdentificacao::focusSenha()
{
    // A refused password is selected: what is typed next replaces it.
    EditSenhaU->setFocus(Qt::OtherFocusReason);
    EditSenhaU->selectAll();
}

void PainelIdentificacao::loginAccepted()
{
    hide();
    // Both fields are emptied, so the next showing starts blank. aceito comes after the panel is
    // hidden.
    EditNome->clear();
    EditSenhaU->clear();
    emit aceito();
}

void PainelIdentificacao::setTitle(const QString &title)
{
    // window() is the top-level window holding the panel, not the panel itself.
    window()->setWindowTitle(title);
}

void PainelIdentificacao::closeMainWindow()
{
    window()->close();
}

bool PainelIdentificacao::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == EditNome && e->type() == QEvent::FocusOut) {
        // Leaving the field, not the window: a message box or another program
        // taking the focus does not count.
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            guarded(QStringLiteral("EditNomeExit"), [this] { EditNomeExit(); });
    }
    // The event always goes on to the base class, so the field still receives its FocusOut.
    return QFrame::eventFilter(watched, e);
}

} // namespace velix
