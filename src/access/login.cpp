/*
 * Checks the typed user name and password against USUARIOS and, when they pass, selects the user's
 * workstation. ValidaUsuario tests the encoded name, then the encoded password, then the access
 * code; each refusal shows a message, moves the focus and returns false. On success it sets
 * AcessoUsuario and NomeUsuario, switches the panel and calls SelecionaEstacao, which reads
 * NomeUsuario.
 */
#include "access/login.h"

#include "access/UChKProt.h"
#include "access/estacao.h"
#include "data/sqltext.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "platform/cp1252.h"
#include "platform/modal.h"
#include "platform/paths.h"
#include "platform/programa.h"

#include <QDate>
#include <QDir>
#include <QScopeGuard>

namespace velix {
namespace {

QString naoAutorizado(const LoginView &view)
{
    return QStringLiteral("Usuário ") + view.nome() + QStringLiteral(" não autorizado");
}

/// The 14th character of the access value grants this program: its code must be
/// the code of the name's first character plus 15 (modulo 256).
bool acessoPermitido(const QString &acesso, QChar primeiraLetra)
{
    if (acesso.size() < 14)
        return false;
    // For a name starting with 'A' (code 65) the 14th character must have code 80; a first letter
    // of code 250 wraps round to 9.
    const unsigned esperado = (cp1252Code(primeiraLetra) + 15u) % 256u;
    return cp1252Code(acesso.at(13)) == esperado;
}

} // namespace

QString preparaArquivoLog()
{
    // The folder sits beside the executable whatever the length of its path;
    // in the user's data folder when the program's folder is not writable.
    const QString base = programWriteDir();
    // The folder is created only when it is not the program's own folder.
    if (base != programDir())
        QDir().mkpath(base);
    const QString pasta = base + QStringLiteral("LOG");
    QDir().mkdir(pasta);
    // The file is named by month and day, e.g. on the fifth of March it is LOG/LOG0305.TXT under
    // the base folder; an existing LOG folder is kept.
    return pasta + QStringLiteral("/LOG") + QDate::currentDate().toString(QStringLiteral("MMdd"))
        + QStringLiteral(".TXT");
}

bool ValidaUsuario(LoginView &view)
{
    // The log path is set before any check, so it is in place even for a refused login.
    ArquivoLog = preparaArquivoLog();

    if (view.nome().isEmpty()) {
        ShowMessage(QStringLiteral("Não foi informado o Nome do Usuário."));
        view.focusNome();
        return false;
    }

    const QString nome = cut(upperAZ(view.nome()), 60);
    // The first letter is taken from the upper-cased, cut name, the same form the access check
    // compares against.
    const QChar primeiraLetra = nome.at(0);
    const QString nomeCodificado = cut(CodificaTexto(nome), 60);

    ClientDataSet &usuarios = DM().Usuarios;
    const auto fecha = qScopeGuard([&] { usuarios.close(); });
    usuarios.close();
    DM().SQLDS_Usuarios.setCommandText(QStringLiteral("Select ") + Campos_USUARIOS
                                       + QStringLiteral(" from USUARIOS where USUARIO = '") + sqlQuote(nomeCodificado)
                                       + QStringLiteral("'"));
    usuarios.open();

    const QString usuario = usuarios.isEmpty() ? QString() : usuarios.fieldByName(QStringLiteral("USUARIO")).asString();
    // No row at all, or a row whose USUARIO differs from the encoded name, is refused the same way
    // as an unknown name.
    if (usuario != nomeCodificado) {
        ShowMessage(naoAutorizado(view));
        view.focusNome();
        return false;
    }

    const QString senhaGravada = cut(usuarios.fieldByName(QStringLiteral("SENHA")).asString(), 20);
    // The typed password is upper-cased and encoded the same way as the name. It is then compared
    // with the stored value cut to 20 characters.
    if (senhaGravada != CodificaTexto(upperAZ(view.senha()))) {
        ShowMessage(QStringLiteral("Senha incorreta. Tente novamente."));
        view.focusSenha();
        return false;
    }

    AcessoUsuario = cut(usuarios.fieldByName(QStringLiteral("ACESSO")).asString(), 20);
    usuarios.close();
    if (!acessoPermitido(AcessoUsuario, primeiraLetra)) {
        ShowMessage(naoAutorizado(view));
        view.focusNome();
        return false;
    }

    view.loginAccepted();
    // NomeUsuario is set only here, after every check has passed and before SelecionaEstacao,
    // which reads it for its query and the title.
    NomeUsuario = nome;
    const QString datbasnam = SelecionaEstacao(view);
    if (datbasnam.isEmpty()) {
        ShowMessage(QStringLiteral("Não foi identificada uma área de trabalho para o usuáro ") + upperAZ(view.nome()));
        view.closeMainWindow();
        // Returns true: the login stands, but the window is closed, so the caller is never asked
        // to retry.
        return true;
    }

    // AbreDadosGer runs only once a workstation and its database name are known.
    DM().AbreDadosGer();
    return true;
}

} // namespace velix
