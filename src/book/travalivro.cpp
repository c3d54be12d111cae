/*
 * Opens the transaction of a book rebuild in a fixed order: lock the pharmacy's DADOSGER row,
 * delete its VELIX6 rows, then open the book in the order it is given. When another transaction
 * holds what is needed, RegistroEmUso is rethrown with a message naming what is held.
 */
#include "book/travalivro.h"

#include "book/ordemlivro.h"
#include "data/sqltext.h"
#include "platform/errors.h"
#include "platform/programa.h"

namespace velix {

QString mensagemPedidoEmUso(const QString &estacao, qint32 npedido, qint32 nformula)
{
    return QStringLiteral("O pedido %1.%2 (fórmula %3) está aberto para alteração em outro programa ou estação, "
                          "que ainda não gravou nem cancelou a alteração.\nNada foi alterado: o livro ficou como "
                          "estava. Tente novamente quando o pedido for gravado.")
        .arg(estacao)
        .arg(npedido)
        .arg(nformula);
}

QString mensagemLivroEmUso()
{
    return QStringLiteral("Linhas do livro desta farmácia (tabela VELIX6) estão sendo alteradas por outro programa "
                          "ou estação, que ainda não gravou nem cancelou a alteração.\nNada foi alterado: o livro "
                          "ficou como estava. Tente novamente em alguns instantes.");
}

QString mensagemLivroEmOutraEstacao()
{
    return QStringLiteral("O livro desta farmácia está sendo preparado em outra estação. "
                          "Tente novamente em alguns instantes.");
}

TransactionScope iniciaTransacaoDoLivro(SQLConnection &con, const QString &cnpj)
{
    // The scope exists before the locking select, so if that select throws, the scope unwinds
    // without a commit.
    TransactionScope scope(con);
    try {
        // The CNPJ is bound as a parameter, and WITH LOCK makes a second rebuild of the same
        // pharmacy block on this row.
        con.select(QStringLiteral("SELECT CGC FROM DADOSGER WHERE CGC = ? WITH LOCK"), {Value::text(cnpj)});
    } catch (const RegistroEmUso &e) {
        // The original is kept as the cause, under the message for another workstation.
        throw RegistroEmUso(mensagemLivroEmOutraEstacao(), e);
    }
    return scope;
}

TransactionScope abreReconstrucao(SQLConnection &con, const QString &ordemVelix6, const QString &cnpj)
{
    TransactionScope scope = iniciaTransacaoDoLivro(con, cnpj);
    // The delete runs only after the lock is held, so two rebuilds of the same pharmacy cannot
    // interleave their deletes.
    esvaziaLivro(con, cnpj);
    Abre_Livro(ordemVelix6);
    return scope;
}

void esvaziaLivro(SQLConnection &con, const QString &cnpj)
{
    try {
        // Unlike the lock, the CNPJ here is quoted with sqlQuote and pasted in as a literal.
        con.execute(QStringLiteral("DELETE FROM VELIX6 where CNPJ = '") + sqlQuote(cnpj) + QLatin1Char('\''), {},
                    SQLConnection::RowCount::NotAsked);
    } catch (const RegistroEmUso &e) {
        throw RegistroEmUso(mensagemLivroEmUso(), e);
    }
}

} // namespace velix
