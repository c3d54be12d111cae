#pragma once
// The login panel as the login check sees it (LoginView), for tests: what
// was typed, where the focus went, what happened to the window.
//
//   velix::test::FakeLoginView painel;
//   painel.nomeText = "DEMO";
//   painel.senhaText = "1234";
//   QVERIFY(velix::ValidaUsuario(painel));
//   QVERIFY(painel.accepted);

#include "access/loginview.h"

#include <QString>

namespace velix::test {

struct FakeLoginView : LoginView {
    QString nomeText, senhaText, title;
    QString focus;   ///< "EditNome" or "EditSenhaU": where the focus went last
    bool accepted = false, closed = false;

    QString nome() const override { return nomeText; }
    void setNome(const QString &t) override { nomeText = t; }
    QString senha() const override { return senhaText; }
    void focusNome() override { focus = QStringLiteral("EditNome"); }
    void focusSenha() override { focus = QStringLiteral("EditSenhaU"); }
    /// Empties both fields, as the panel does.
    void loginAccepted() override
    {
        accepted = true;
        nomeText.clear();
        senhaText.clear();
    }
    void setTitle(const QString &t) override { title = t; }
    void closeMainWindow() override { closed = true; }
};

} // namespace velix::test
