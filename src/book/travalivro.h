#pragma once
// The transaction that rebuilds a pharmacy's book, and the messages the user
// reads when another program or workstation holds what it needs.

#include "data/firebird.h"

#include <QString>

namespace velix {

/// Begins the transaction that rebuilds the book of pharmacy `cnpj` on `con`
/// and takes the pharmacy's lock in it: its DADOSGER rows are locked ("SELECT
/// CGC FROM DADOSGER WHERE CGC = ? WITH LOCK"), so a second workstation
/// rebuilding the same book waits until the first one ends, for at most the
/// connection's bounded wait; after that RegistroEmUso with
/// mensagemLivroEmOutraEstacao() is thrown and no transaction is left open.
/// The caller owns the returned transaction.
TransactionScope iniciaTransacaoDoLivro(SQLConnection &con, const QString &cnpj);

/// iniciaTransacaoDoLivro, then the pharmacy's book emptied (esvaziaLivro) and
/// DM().VELIX6 opened on it (Abre_Livro, in the book order `ordemVelix6`):
/// where both rebuilds begin. When either throws, the transaction has been
/// rolled back.
TransactionScope abreReconstrucao(SQLConnection &con, const QString &ordemVelix6, const QString &cnpj);

/// Deletes the book rows of pharmacy `cnpj` in the open transaction; rows held
/// by another transaction throw RegistroEmUso with mensagemLivroEmUso().
void esvaziaLivro(SQLConnection &con, const QString &cnpj);

/// The message of a formula held by another transaction ("O pedido 01.4711
/// (fórmula 2) está aberto para alteração ...").
QString mensagemPedidoEmUso(const QString &estacao, qint32 npedido, qint32 nformula);

/// The message of book rows held by another transaction.
QString mensagemLivroEmUso();

/// The message of a book being rebuilt at another workstation.
QString mensagemLivroEmOutraEstacao();

} // namespace velix
