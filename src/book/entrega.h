#pragma once
// The books handed in to the health authority. "Registrar entrega do livro"
// keeps the official book of the month exactly as it is printed - the PDF of
// its pages, its rows, the month, the pharmacy, who registered it, from which
// station and when, the number of rows and the PDF's SHA-256 - as a new row of
// VELIX6_ENTREGA (server/entrega.sql) in the pharmacy database; a month
// registered again adds a row and keeps the earlier one. "Livros entregues"
// lists them and opens one: its stored PDF, checked against its hash, in the
// preview, from which it is printed or saved byte for byte. The status line
// says which month is due and until when.
//
// The table is written by one INSERT in a transaction of its own: the PDF
// and the rows travel as blobs of that statement, so a registration stopped
// anywhere (the program ended, the server lost) stores all of it or nothing.
// On a database without the table the commands refuse with
// EntregaSemTabela; every other command works as before.

#include "book/entregaview.h"
#include "book/livroview.h"
#include "platform/errors.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace velix {

class ClientDataSet;
class ReportDocument;
class SQLConnection;

/// The deadline of the book of `mes`/`ano`: the 15th of the next month; when
/// that falls on a Saturday or a Sunday, the Monday after it. Holidays are not
/// counted. prazoEntrega(2026, 11) = 15/12/2026 (a Tuesday);
/// prazoEntrega(2026, 7) = 17/08/2026 (the 15th is a Saturday);
/// prazoEntrega(2026, 12) = 15/01/2027.
QDate prazoEntrega(int ano, int mes);

/// The month's name in capitals as the registration data write it
/// ("NOVEMBRO", "MARÇO"); empty outside 1 to 12.
QString nomeDoMes(int mes);

/// The status line for the book of `mes`/`ano`:
///   "Livro de NOVEMBRO/2026: entrega até 15/12/2026 — não registrado"
///   "Livro de NOVEMBRO/2026: entrega até 15/12/2026 — registrado em 03/12/2026 por JOAO"
/// `ultima`: the month's latest registration, if any.
QString textoPrazo(int ano, int mes, const std::optional<EntregaRegistrada> &ultima);

/// The table of the books handed in does not exist in this database (a server
/// set up before it): the technician must run the server's set-up again.
class EntregaSemTabela : public DatabaseError {
public:
    EntregaSemTabela();
};

/// A stored book whose PDF does not match the SHA-256 registered with it: it
/// is not shown.
class LivroEntregueDanificado : public DatabaseError {
public:
    LivroEntregueDanificado(const EntregaRegistrada &livro, const QString &calculado);
};

/// What a registration stores besides who, where and when.
struct LivroParaEntrega {
    int ano = 0;
    int mes = 0;
    QString relatorio;         ///< "rptOficial" or "vazio"
    QByteArray pdf;            ///< the PDF of the pages as printed
    QByteArray textoLinhas;    ///< textoDasLinhas() of the printed rows
    int linhas = 0;
};

/// The book's rows as stored with it: a first line with the column names,
/// then one line per row in book order, the fields separated by a tab, dates
/// as day/month/year, texts as stored (tabs and line breaks inside a text as
/// blanks), in Windows-1252. Walks `livro` from its first row and leaves it
/// on its first row.
QByteArray textoDasLinhas(ClientDataSet &livro, int *linhas = nullptr);

/// The SHA-256 of `dados`, 64 lower-case hexadecimal digits.
QString sha256(const QByteArray &dados);

/// True when VELIX6_ENTREGA exists in the database of `con`.
bool existeTabelaEntrega(SQLConnection &con);

/// Stores `livro` for the pharmacy `cnpj` as a new row (one INSERT in a
/// transaction of its own, the moment the server's clock) and returns it as
/// the list shows it. Throws EntregaSemTabela, AcessoNegado (a role without
/// the right), DatabaseError; nothing is stored then.
EntregaRegistrada registraEntrega(SQLConnection &con, const LivroParaEntrega &livro, const QString &cnpj,
                                  const QString &usuario, const QString &estacao);

/// The pharmacy's registered books, newest first, each marked when it
/// replaces an earlier one of its month or was replaced by a later one.
std::vector<EntregaRegistrada> livrosEntregues(SQLConnection &con, const QString &cnpj);

/// The latest registration of one month of the pharmacy, if any.
std::optional<EntregaRegistrada> ultimaEntrega(SQLConnection &con, const QString &cnpj, int ano, int mes);

/// The stored PDF of registration `id` of the pharmacy, checked against its
/// hash: throws LivroEntregueDanificado when they differ, Error when there is
/// no such registration.
QByteArray pdfEntregue(SQLConnection &con, const QString &cnpj, qint32 id, EntregaRegistrada *livro = nullptr);

/// The PDF of a report as the engine writes it when the preview saves it:
/// the one road from the report engine to the bytes registered.
QByteArray pdfDoRelatorio(const ReportDocument &documento);

// ---------------------------------------------------------------------------
// The commands (on DM(), CNPJLoja, NomeUsuario, EstacaoAtual)

/// The button "Registrar entrega do livro" of the official book's preview:
/// registers `documento` (the pages the preview shows) with the rows of
/// DM().VELIX6 and the month of DM().DadosGer, both open while the preview
/// shows; tells the user what was stored. A book with a row dated in another
/// month is not registered: the user is told to prepare the month first.
void registraDoPreview(const ReportDocument &documento, const QString &relatorio, EntregaView *janela);

/// "Livros" > "Registrar entrega do livro": the official book laid out as the
/// preview shows it (the empty book "vazio" likewise) and registered without
/// showing it. A period not set: "Favor configurar o período do livro antes
/// de continuar.".
void RegistrarEntrega1Click(LivroView &livro, EntregaView &janela);

/// "Livros" > "Livros entregues": the list of the pharmacy's registered books.
void LivrosEntregues1Click(EntregaView &janela);

/// Opens registered book `id` in the preview: its stored PDF, after checking
/// its hash (a mismatch: LivroEntregueDanificado, nothing shown).
void AbreLivroEntregue(qint32 id);

/// The status line after the login: the month of the registration data (the
/// book "Preparar Livro" prepares), its deadline and whether it was
/// registered. A period not set, or no table: what can be said without it.
void mostraPrazoDoLivro(EntregaView &janela);

} // namespace velix
