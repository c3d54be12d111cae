#pragma once
// Writing many rows in blocks. Through a server every statement executed waits
// for one round trip, so the writers of many rows (the book rows, the
// prescribed counts written back, the DCB descriptions, a cached dataset's new
// rows) send them in blocks: one statement (EXECUTE BLOCK) takes the
// parameters of `tamanho` rows, one after the other, and writes them in one
// round trip.
//
// One statement per writer. Every block, full or not, is run by the one
// statement of `tamanho` rows: its first parameter says how many rows the
// block holds, and a block of fewer rows is padded with rows whose parameters
// are all null, which the statement leaves alone. Its text is
// built once per builder and size for the whole process, and the connection
// keeps it prepared (firebird.h), so a writer costs one preparation however
// its blocks are cut.
//
// Sizes. tamanhoDoBloco() is the one rule: the writer's largest block
// (`maximo`, what its statement's text and parameters allow), unless the
// number of rows to write is known and small (under 10 × maximo), when a
// block of maximo / 8 is quicker to prepare and costs few more round trips.
//
// Refusals. A block the database refuses part-way is undone whole by the
// database; the writer's rows are then written one by one (`umaAUma`), so that
// the refusal the user reads is that of the refused row alone, exactly as
// without blocks. A lost connection always goes on to the caller, and so does
// a held row (RegistroEmUso, after the bounded wait of firebird.h) unless the
// writer asked for its rows one by one then too (SeRetido::UmaAUma).

#include "data/value.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace velix {

class SQLConnection;

/// The rows per block statement for a writer whose largest block is `maximo`
/// when `linhas` rows are to be written (negative: not known beforehand):
/// `maximo` when at least 10 × maximo rows are to be written or their number
/// is not known, otherwise maximo / 8 rounded up.
int tamanhoDoBloco(int maximo, int linhas = -1);

/// The text of a block statement of `n` rows. Its first parameter is an
/// INTEGER, the number of rows the block holds; the rows' parameters follow,
/// and a row after that number (padding, all null) is left alone.
using MontaBloco = std::function<QString(int n)>;

class EscritaEmBlocos {
public:
    enum class SeRetido { Propaga, UmaAUma };

    /// Blocks of `tamanho` rows of `colunas` parameters each, with the
    /// statement that `monta` builds.
    EscritaEmBlocos(SQLConnection &con, const MontaBloco &monta, int tamanho, int colunas,
                    SeRetido seRetido = SeRetido::Propaga);

    int tamanho() const { return m_tamanho; }
    /// The statement of every block (built once per builder and size).
    const QString &texto() const { return *m_texto; }

    /// The parameters of the block of `linhas` (at most tamanho() rows of
    /// `colunas` values each, in order): their number, their values, the
    /// padding.
    std::vector<Value> parametros(const std::vector<std::vector<Value>> &linhas) const;

    /// Runs the block of `linhas` and returns the row it gives back (the
    /// statement has RETURNS). When the database refuses the block (see
    /// above), `umaAUma(recusa)` runs instead, with the block's refusal, and
    /// nothing is returned; without `umaAUma` every refusal goes on.
    std::optional<std::vector<Value>> escreve(const std::vector<std::vector<Value>> &linhas,
                               const std::function<void(const std::exception_ptr &recusa)> &umaAUma);
    /// The same for a statement without RETURNS; true when the block was
    /// written whole.
    bool escreveSemRetorno(const std::vector<std::vector<Value>> &linhas,
                           const std::function<void(const std::exception_ptr &recusa)> &umaAUma);

private:
    template <class F>
    bool tenta(F &&bloco, const std::function<void(const std::exception_ptr &)> &umaAUma);

    SQLConnection &m_con;
    const int m_tamanho;
    const int m_colunas;
    const SeRetido m_seRetido;
    const QString *m_texto;
};

} // namespace velix
