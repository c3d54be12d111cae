#pragma once
// The command "Formatar Descrição do DCB" (menu "Utilitários"): rewrites the
// description of every row of the DCB table into the form Converte_Codigo
// gives (utilities/convertecodigo.h). The codes (DCB.DCB) are never changed.
//
// What the user sees: the progress panel (at the command's place) with the
// caption "Formatando Descrições" and the gauge from 0 to the number of rows;
// a row the database refuses is reported as it happens, in the form
//     [Formata_Descricao] UM ERRO NÃO TRATADO FOI GERADO!!!
//     Erro encontrado: <the error's text>
//     Classe: <the error's kind>
//     Linha: 2756.
// and the walk goes on with the next row. At the end the panel is hidden and
// DM.DCB closed, then "Procedimento concluído com sucesso!!!" when every row
// was stored, or a message with the number of descriptions formatted and of
// those that could not be stored.
//
// How the rows are read and stored: DM.DCB is opened with "select DCB,
// DESCRICAO from DCB" and walked in memory. Each row is stored by one UPDATE
// of its description found by its code and its old description; nothing is
// read again after a row is stored. The UPDATEs go to the database in blocks,
// each block one statement (EXECUTE BLOCK, data/blocos.h: prepared once; a block cut short by
// a pause or by the last row is padded to the same size), since on a central
// server every statement is a round trip of its own: blocks of 240 when there
// are 2,400 rows or more to store (20,000 rows take 84 statements), of 30
// otherwise (a smaller statement is quicker to prepare). The block checks
// each UPDATE's count as below; a block the database refuses part-way (a
// trigger, a value it cannot store, another count) leaves nothing of itself
// behind, and its rows are stored again one by one, each by its own UPDATE
// guarded by a savepoint, so that only the refused row is reported and the
// others are stored, with the same messages as row by row.
// The rows' transaction is committed once a second (each commit and each
// partial block costs round trips of its own through a server) and before any
// message is shown, so no lock is held while the user looks at a message and
// each row is in the database a moment after it was formatted. A row whose text does not change is not written
// (posting an unchanged row in a cached dataset sends nothing either); a null
// description stays null.
//
// Tables without a key may hold a code twice. Rows equal in code and
// description cannot be told apart and would be formatted alike, so they are
// stored together by one UPDATE that must change exactly as many rows as were
// read. Any other count (the row was changed or removed meanwhile, or the
// UPDATE would also reach another row) rolls that row back and reports it as
// not stored: no other row is ever changed.
//
// While it runs the window processes its pending messages a few times a
// second; the command holds the ComandoExclusivo, so the window refuses the
// commands that would disturb it, and a stop asked for by the program ending
// (Cancelado) ends the walk between two rows: the rows committed so far stay.
// No message is ever shown while a transaction is open.
//
// A row held by another program is waited for at most the bounded wait of
// data/firebird.h, then reported once (mensagemDcbEmUso) as not stored; after
// that, held rows are reported at once, without waiting. (A block that met the
// held row has spent that wait: its rows are stored again one by one without
// waiting, and the held one is reported with the refusal the block got.) A
// lost connection ends the command: the rows committed so far stay.
//
// Errors while opening the table reach the caller (the general error handler);
// the panel is hidden and DM.DCB closed on the way out.

#include "platform/termometroview.h"

#include <QString>

namespace velix {

/// The progress panel as the command sees it, and the command's place for
/// it (the window knows its rectangle).
class FormatacaoDcbView : public TermometroView {
public:
    /// Places the progress panel where the DCB formatting shows it.
    virtual void posicionaTermometroDcb() = 0;
};

struct ResultadoFormatacao {
    int linhas = 0;      ///< rows read
    int gravadas = 0;    ///< rows in their new form in the database (unchanged ones included)
    int falhas = 0;      ///< rows that could not be stored
};

/// The command's description in the refusal message of ComandoExclusivo.
QString descricaoFormatacaoDCB();

/// Runs the command through DM() and the modal seam; throws ComandoEmCurso
/// when another long command is running, and Cancelado when stopped.
ResultadoFormatacao FormatarDescrioDCB1Click(FormatacaoDcbView &view);

/// The text of a row held by another program (reported in the message of
/// mensagemFalhaFormatacao): the rows after it are not waited for.
QString mensagemDcbEmUso(const QString &codigo);

/// The message that reports a row that could not be stored.
QString mensagemFalhaFormatacao(const QString &texto, const QString &classe);

/// The closing message when `r.falhas` rows could not be stored.
QString mensagemConclusaoComFalhas(const ResultadoFormatacao &r);

} // namespace velix
