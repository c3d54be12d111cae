/*
 * Picks the logged-in user's workstation from ESTACOES and fills the session globals from its
 * first row. SelecionaEstacao reads NomeUsuario, sets EstacaoAtual and CNPJLoja, titles the window
 * through the LoginView and passes the station to DM2(). Its result is the row's DATBASNAM text,
 * and it is empty when no row matches. The message builders read the same globals, so each is
 * called only after the globals it names are set.
 */
#include "access/estacao.h"

#include "data/sqltext.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "platform/modal.h"
#include "platform/programa.h"

#include <QScopeGuard>

namespace velix {
namespace {

const QChar CR(13);
const QChar Aspas(u'"');

QString mensagemSemEstacao()
{
    return QStringLiteral("Não foi possível selecionar uma área de trabalho para o usuário ") + Aspas + NomeUsuario
        + Aspas + QStringLiteral(". ") + CR + CR + QStringLiteral("Causas prováveis: ") + CR + CR
        + QStringLiteral("  1) Na tabela ") + Aspas + QStringLiteral("Estacoes.db") + Aspas
        + QStringLiteral(" não foi incluída uma estação para o usuário ") + Aspas + NomeUsuario + Aspas
        + QStringLiteral(".") + CR
        + QStringLiteral("     Obs: Criar também a área de trabalho física (pasta C:\\Korvante\\InterfacXX) para este usuário.")
        + CR + QStringLiteral("  --> Favor contactar o suporte técnico da KVT SISTEMAS <--");
}

QString mensagemSemCnpj()
{
    return QStringLiteral("Erro na configuração da tabela ESTACOES:") + CR
        + QStringLiteral("O campo CNPJ tabela ESTACOES não foi preenchido para o a estação ") + EstacaoAtual;
}

} // namespace

// Formats a 14-digit text purely by position, e.g. "12345678000190" gives "12.345.678/0001-90"; a
// shorter text gives empty pieces past its end but keeps all the punctuation.
QString cnpjPontuado(const QString &cnpj)
{
    return cnpj.mid(0, 2) + QLatin1Char('.') + cnpj.mid(2, 3) + QLatin1Char('.') + cnpj.mid(5, 3)
        + QLatin1Char('/') + cnpj.mid(8, 4) + QLatin1Char('-') + cnpj.mid(12, 2);
}

QString tituloEstacao(const QString &nomeUsuario, const QString &estacao, const QString &cnpj)
{
    return QStringLiteral("  VELIX6  -  Usuário: ") + Aspas + nomeUsuario + Aspas + QStringLiteral("   Estação: ")
        + estacao + QStringLiteral("  Loja: ") + cnpjPontuado(cnpj);
}

QString SelecionaEstacao(LoginView &view)
{
    // Cleared first so that every early return leaves no station selected.
    EstacaoAtual.clear();
    QString resultado;
    view.setNome(NomeUsuario);

    ClientDataSet &estacoes = DM().Estacoes;
    // The dataset is closed when the selection ends, whatever way it ends.
    const auto fecha = qScopeGuard([&] { estacoes.close(); });
    estacoes.close();
    DM().SQLDS_Estacoes.setCommandText(
        QStringLiteral("Select ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, "
                       "CAMINHOECF, CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, "
                       "ROTULO6, USUARIO, CNPJ from ESTACOES where upper(USUARIO) = '")
        + sqlQuote(upperAZ(NomeUsuario)) + QStringLiteral("'"));
    estacoes.open();

    // Only the first row the database returns counts; EMUSO is not consulted.
    const QString usuario = estacoes.isEmpty() ? QString() : estacoes.fieldByName(QStringLiteral("USUARIO")).asString();
    // The row's USUARIO is matched again with upperAZ, so a row that the database's upper()
    // matched but upperAZ does not counts as no row.
    if (usuario.isEmpty() || upperAZ(usuario) != upperAZ(NomeUsuario)) {
        ShowMessage(mensagemSemEstacao());
        return resultado;
    }

    // EstacaoAtual is set before the CNPJ check because mensagemSemCnpj names it in its text.
    EstacaoAtual = cut(estacoes.fieldByName(QStringLiteral("ESTACAO")).asString(), 2);
    resultado = estacoes.fieldByName(QStringLiteral("DATBASNAM")).asString();
    CNPJLoja = cut(estacoes.fieldByName(QStringLiteral("CNPJ")).asString(), 14);
    // A blank CNPJ is only reported: the selection still goes on, sets the title and returns
    // DATBASNAM.
    if (CNPJLoja.isEmpty())
        ShowMessage(mensagemSemCnpj());

    view.setTitle(tituloEstacao(NomeUsuario, EstacaoAtual, CNPJLoja));
    DM2().setStation(EstacaoAtual);
    // An empty DATBASNAM in a matched row also gives an empty result, but only after the title and
    // station have been set.
    return resultado;
}

} // namespace velix
