#pragma once
// The login panel PainelLogin ("Identificação do Usuário"): the name EditNome,
// upper-cased when the user leaves it, Enter there moving on to the password
// EditSenhaU (shown as '#'), and the buttons BotOkSenha (the default button)
// and BotCancSenha, whose commands the window routes; Enter on either presses
// it. A password given the focus back after a refusal is selected, so that
// what is typed next replaces it. It is the view the login check sees. To
// be used from the main (user-interface) thread only.

#include "access/loginview.h"

#include <QFrame>
#include <QRect>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velix {

class PainelIdentificacao : public QFrame, public LoginView {
    Q_OBJECT
public:
    /// The panel's place in the window's client area, above the work area.
    static constexpr QRect Lugar{224, 135, 332, 130};

    /// Hidden, at Lugar in `parent` (the window's client area).
    explicit PainelIdentificacao(QWidget *parent);

    /// Shows the panel at Lugar with the focus in EditNome.
    void mostra();

    /// Leaving EditNome: its text in capitals.
    void EditNomeExit();
    /// Enter in EditNome: on to the next control, the password field.
    void EditNomeKeyPress();

    QString nome() const override;
    void setNome(const QString &text) override;
    QString senha() const override;
    void focusNome() override;
    void focusSenha() override;
    /// Hides the panel and empties both fields, then emits aceito().
    void loginAccepted() override;
    void setTitle(const QString &title) override;
    void closeMainWindow() override;

    QLabel *Panel48;
    QLabel *lblNome;
    QLabel *lblSenha;
    QLineEdit *EditNome;
    QLineEdit *EditSenhaU;
    QPushButton *BotOkSenha;
    QPushButton *BotCancSenha;

signals:
    /// A successful login: the window takes the Escape role from BotCancSenha
    /// and shows the work area.
    void aceito();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace velix
