#pragma once
// Writing a rebuilt book, in blocks. Through a server every statement executed
// waits for one round trip, so the prescribed counts written back and the
// book rows go in blocks (EXECUTE BLOCK), each writer's one block statement
// prepared once and reused (data/blocos.h), in the rebuild's one transaction:
//
//  - gravaPrescritasAusentes: up to blocoPrescritas formulas per execute;
//    each formula's count is written only while it is still missing, and the
//    count stored afterwards comes back in the same round trip. A formula held
//    by another transaction is skipped inside the block (and the block tried
//    again after a pause, like any held row: see data/firebird.h); after the
//    bounded wait RegistroEmUso names the first formula still held. The block
//    may be run again: a count written by an earlier attempt is no longer
//    missing and is read back as it is.
//  - LivroGravado (livrogravado.h) inserts the book rows blocoLinhas at a
//    time, with the record key of each row back in the same round trip.
//
// A block the database refuses part-way is undone whole by the database; the
// rows are then sent one by one, so that the refusal the user reads is that
// of the refused row alone, exactly as without blocks.

#include "book/dadosmes.h"

#include <vector>

namespace velix {

class LivroGravado;

inline constexpr int blocoPrescritas = 80;

/// The formula will receive at least one book row: one of its component lines
/// has a name and is a list-B2 component.
bool recebeLinhas(const FormulaMes &f);

/// Writes the dispensed capsules as prescribed count of each of `formulas`
/// whose count is missing (prescritaAusente), in blocks, and sets each one's
/// qdeCapsPrescrita to the count stored afterwards (another user's count, when
/// one was stored meanwhile, is kept). Formulas whose count is not missing
/// are not sent. Returns how many missing counts are now stored.
int gravaPrescritasAusentes(SQLConnection &con, const std::vector<FormulaMes *> &formulas);

/// Writes the book rows of one formula of an order (prescriber `medico`,
/// `crm`) for pharmacy `cnpj`: one row per component line with a non-empty
/// name whose component is of list B2 (componenteB2), in the lines' order.
/// Before the first such row, a formula whose prescribed count is still
/// missing (prescritaAusente) gets its dispensed capsules written back to
/// PEDIFORM, once, unless another user has stored a count meanwhile; its rows
/// take the count stored then. The rows go through `livro` (same connection).
/// A held formula throws RegistroEmUso with mensagemPedidoEmUso(). Returns the
/// rows written.
int escreveFormula(SQLConnection &con, LivroGravado &livro, FormulaMes &formula, const QString &medico,
                   const QString &crm, const QString &cnpj);

/// The statement of one block of `n` write-backs (parameters: the number of
/// formulas the block holds, then count, ESTACAO, NPEDIDO, NFORMULA for each
/// formula; one row of `n` results: the count stored and whether the formula
/// was written (0), held by another transaction (1) or not tried (2)).
QString blocoGravaPrescritas(int n);

} // namespace velix
