/*
 * Writes the rebuilt book rows to VELIX6 and keeps each one in memory, so the check that follows
 * can get them back in the book's order by asking the database only for record keys. grava queues
 * rows in m_pendentes. envia sends them as one EXECUTE BLOCK (blocoInsereLinhas) whose single
 * result is the rows' 8-byte keys run together. Through the callback given to EscritaEmBlocos, it
 * can instead insert them one at a time in gravaUma. m_chaves maps each key to the row's index in
 * m_linhas; naOrdem orders m_linhas by the keys of an ORDER BY select, but only when
 * livroGuardaComoDado accepts VELIX6. paraVerificar falls back to reading the book through
 * Abre_Livro.
 */
#include "book/livrogravado.h"

#include "book/linhalivro.h"
#include "book/ordemlivro.h"
#include "data/blocos.h"
#include "data/columnvalue.h"
#include "data/firebird.h"
#include "data/sqltext.h"
#include "data/udm.h"

#include <algorithm>

namespace velix {
namespace {

// The positions of linhaLivro()'s values.
constexpr size_t Colunas = colunasLivro;
// Maps a column to its index in linhaLivro()'s value vector; the enum's order is taken as the
// value order.
constexpr size_t posicao(ColunaLivro c) { return size_t(c); }
using C = ColunaLivro;
constexpr size_t Npedido = posicao(C::Npedido), Nformula = posicao(C::Nformula), Estacao = posicao(C::Estacao),
                 Data = posicao(C::Data);

// The single-row insert used by gravaUma, returning the new row's record key so it can be entered
// in m_chaves.
QString insertComChave()
{
    return insertLinhaLivro() + QStringLiteral(" RETURNING RDB$DB_KEY");
}

} // namespace

// After the leading LINHAS, each of the n rows gets one parameter per insert column, named
// A<row>_<column>. Row i's insert runs only when i <= LINHAS, so a statement built for n rows can
// also write fewer. For n = 2 and 14 columns that is 1 + 28 parameters and K declared VARCHAR(16).
// Each insert appends its 8-byte key to K, and the single SUSPEND returns them in insert order.
QString blocoInsereLinhas(int n)
{
    // Built once from the insert's column list, split on the same ", " it is joined with below.
    static const QStringList colunas = colunasDoInsertLivro().split(QStringLiteral(", "));
    QStringList entradas{QStringLiteral("LINHAS INTEGER = ?")}, corpo;
    for (int i = 1; i <= n; ++i) {
        QStringList valores;
        for (int c = 0; c < colunas.size(); ++c) {
            const QString nome = QStringLiteral("A%1_%2").arg(i).arg(c);
            entradas << nome + QStringLiteral(" TYPE OF COLUMN VELIX6.") + colunas[c] + QStringLiteral(" = ?");
            valores << QLatin1Char(':') + nome;
        }
        corpo << QStringLiteral("IF (%1 <= LINHAS) THEN BEGIN INSERT INTO VELIX6 (").arg(i) + colunas.join(QStringLiteral(", "))
                     + QStringLiteral(") VALUES (") + valores.join(QStringLiteral(", "))
                     + QStringLiteral(") RETURNING RDB$DB_KEY INTO :C; K = K || C; END");
    }
    return QStringLiteral("EXECUTE BLOCK (") + entradas.join(QStringLiteral(", "))
           + QStringLiteral(") RETURNS (K VARCHAR(%1) CHARACTER SET OCTETS) AS DECLARE C CHAR(8) CHARACTER SET OCTETS; "
                            "BEGIN K = ''; ")
                 .arg(8 * n)
           + corpo.join(QLatin1Char(' ')) + QStringLiteral(" SUSPEND; END");
}

LinhaExaminada linhaExaminada(const std::vector<Value> &valores)
{
    // A row of the wrong width gives no examined row rather than reading past the vector.
    if (valores.size() != Colunas)
        return std::nullopt;
    // The numbers were written as decimal text (linhaLivro), so reading them
    // back is plain decimal reading.
    const std::optional<qint32> npedido = columnInteger(valores[Npedido]);
    const std::optional<qint32> nformula = columnInteger(valores[Nformula]);
    // Either number unreadable makes the whole row empty; the texts are not read.
    if (!npedido || !nformula)
        return std::nullopt;
    LinhaLivro l;
    l.npedido = *npedido;
    l.nformula = *nformula;
    const auto texto = [&](ColunaLivro c) { return columnText(valores[posicao(c)]); };
    l.dcb = texto(C::Dcb);
    l.descricao = texto(C::Descricao);
    l.medicamento = texto(C::Medicamento);
    l.apresentacao = texto(C::Apresentacao);
    l.numeroNotificacao = texto(C::Notificacao);
    l.data = columnDate(valores[Data]);
    l.medico = texto(C::Medico);
    l.crm = texto(C::Crm);
    l.qdePrescricao = texto(C::QdePrescricao);
    l.qdeDispensada = texto(C::QdeDispensada);
    l.estacao = texto(C::Estacao);
    return l;
}

bool livroGuardaComoDado(const std::vector<std::vector<Value>> &colunas, qint64 gatilhos)
{
    // Any active user trigger could change what was stored, so the kept rows could differ from the
    // table's.
    if (gatilhos != 0)
        return false;
    static const QStringList textos = [] {
        QStringList nomes;
        for (const ColunaDoLivro &c : colunasDoLivro())
            if (c.texto)
                nomes << c.nome;
        return nomes;
    }();
    static const QString data = colunaDoLivro(ColunaLivro::Data).nome;
    // NONE, OCTETS, ASCII, UNICODE_FSS, UTF8, ISO8859_1, WIN1252
    static const QList<qint64> conjuntos{0, 1, 2, 3, 4, 21, 53};
    constexpr qint64 varchar = 37, date = 12;
    // Counts the expected columns found with the right type; catalogue rows for other columns are
    // ignored.
    int vistas = 0;
    for (const std::vector<Value> &c : colunas) {
        // A catalogue row needs name, type and character set; a shorter one refuses the shortcut.
        if (c.size() < 3)
            return false;
        // Catalogue names are CHAR columns padded with blanks, hence the trim before comparing.
        const QString nome = columnText(c[0]).trimmed();
        const qint64 tipo = columnInteger(c[1], -1);
        const qint64 conjunto = columnInteger(c[2], 0);
        if (nome == data) {
            if (tipo != date)
                return false;
            ++vistas;
        } else if (textos.contains(nome)) {
            if (tipo != varchar || !conjuntos.contains(conjunto))
                return false;
            ++vistas;
        }
    }
    // Every text column and DATA must have been seen: with N text columns, N + 1 matches are
    // needed, and one missing column gives fewer and false.
    return vistas == int(textos.size()) + 1;
}

void LivroGravado::reserva(int linhas)
{
    // Negative counts are treated as zero, since reserve takes a size.
    m_linhas.reserve(size_t(std::max(linhas, 0)));
    m_chaves.reserve(std::max(linhas, 0));
}

QString mensagemValorRecusado(const std::vector<Value> &valores, const ConvertError &erro)
{
    // Finds the first text value, among linhaLivro()'s positions, that isStorableText refuses; it
    // stays -1 when none is, and the message then names no column.
    int coluna = -1;
    for (size_t i = 0; i < valores.size() && i < Colunas && coluna < 0; ++i) {
        if (valores[i].kind() != Value::Kind::Text)
            continue;
        if (!isStorableText(valores[i].textValue()))
            coluna = int(i);
    }
    // Out-of-range positions give empty text, so a short vector still yields a message.
    const auto texto = [&](int i) { return size_t(i) < valores.size() ? columnText(valores[size_t(i)]) : QString(); };
    QString m = QStringLiteral("O pedido %1.%2 (fórmula %3) tem um caractere que não pode ser gravado no livro")
                    .arg(texto(Estacao), texto(Npedido), texto(Nformula));
    if (coluna >= 0)
        m += QStringLiteral(" (tabela VELIX6, coluna %1; o valor vem de %2)")
                 .arg(colunasDoLivro()[size_t(coluna)].nome, colunasDoLivro()[size_t(coluna)].origem);
    return m + QStringLiteral(": um NUL ou um caractere que a página de código Windows-1252 não tem.\nNada foi "
                              "alterado: o livro ficou como estava. Corrija o valor no programa de pedidos e prepare "
                              "o livro de novo.\n\nDetalhe: ")
           + erro.message();
}

void LivroGravado::grava(const std::vector<Value> &valores)
{
    // The examined row is kept even when empty, so each row keeps the index its key will map to.
    m_linhas.push_back(linhaExaminada(valores));
    m_pendentes.push_back(valores);
    // At blocoLinhas pending rows a full block goes out; the rest waits for later calls or for
    // naOrdem.
    if (int(m_pendentes.size()) >= blocoLinhas)
        envia();
}

void LivroGravado::gravaUma(const std::vector<Value> &valores, int indice)
{
    static const QString insert = insertComChave();
    std::vector<Value> chave;
    try {
        chave = m_con.executeReturning(insert, valores);
    } catch (const ConvertError &e) {
        throw ConvertError(mensagemValorRecusado(valores, e));
    }
    // An empty result stores an empty key. A repeated key overwrites the earlier index, which
    // leaves m_chaves smaller than m_linhas and makes naOrdem fall back.
    m_chaves.insert(chave.empty() ? QString() : columnText(chave[0]), indice);
}

void LivroGravado::envia()
{
    const int n = int(m_pendentes.size());
    if (n == 0)
        return;
    // The pending rows are the last n of m_linhas: with 450 kept and 50 pending, they are indices
    // 400 to 449.
    const int primeiro = int(m_linhas.size()) - n;
    EscritaEmBlocos bloco(m_con, blocoInsereLinhas, blocoLinhas, int(Colunas));
    // The callback inserts each pending row alone through gravaUma, which records its key itself;
    // only a returned resultado supplies keys below.
    const std::optional<std::vector<Value>> resultado = bloco.escreve(m_pendentes, [&](const std::exception_ptr &) {
        for (int i = 0; i < n; ++i)
            gravaUma(m_pendentes[size_t(i)], primeiro + i);
    });
    if (resultado) {
        // The block's keys come back as one text, 8 per row: row i's key is positions 8i to 8i+7.
        const QString chaves = resultado->empty() ? QString() : columnText(resultado->at(0));
        for (int i = 0; i < n; ++i)
            m_chaves.insert(chaves.mid(8 * i, 8), primeiro + i);
    }
    // Reached only when nothing threw; an exception leaves the rows pending.
    m_pendentes.clear();
}

std::optional<std::vector<LinhaExaminada>> LivroGravado::naOrdem(const QString &cnpj, const QString &ordemVelix6)
{
    // Pending rows must be in the table before its keys are selected.
    envia();
    // Every kept row needs its own key; an empty or repeated key shows up here as a size mismatch.
    if (m_chaves.size() != int(m_linhas.size()))
        return std::nullopt;
    const QueryResult colunas = m_con.select(QStringLiteral(
        "select r.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$CHARACTER_SET_ID, "
        "(select count(*) from RDB$TRIGGERS t where t.RDB$RELATION_NAME = 'VELIX6' "
        "and coalesce(t.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(t.RDB$TRIGGER_INACTIVE, 0) = 0) "
        "from RDB$RELATION_FIELDS r join RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
        "where r.RDB$RELATION_NAME = 'VELIX6'"));
    // The trigger count is the same subquery on every catalogue row, so the first row's fourth
    // value is read. No rows or a missing value count as 1, which refuses the shortcut.
    const qint64 gatilhos = colunas.rows.empty() || colunas.rows[0].size() < 4 ? 1 : columnInteger(colunas.rows[0][3], 1);
    if (!livroGuardaComoDado(colunas.rows, gatilhos))
        return std::nullopt;

    const QueryResult ordem = m_con.select(QStringLiteral("SELECT RDB$DB_KEY FROM VELIX6 WHERE CNPJ = '") + sqlQuote(cnpj)
                                           + QStringLiteral("' ORDER BY ") + ordemDoLivro(ordemVelix6));
    // A different count means the pharmacy's book holds rows not written here, or lacks some.
    if (ordem.rows.size() != m_linhas.size())
        return std::nullopt;
    std::vector<LinhaExaminada> linhas;
    linhas.reserve(m_linhas.size());
    std::vector<bool> usadas(m_linhas.size(), false);
    for (const std::vector<Value> &row : ordem.rows) {
        const auto i = m_chaves.constFind(columnText(row.at(0)));
        // A key not written here, or one returned twice, gives up the ordering and leaves the book
        // to be read.
        if (i == m_chaves.constEnd() || usadas[size_t(*i)])
            return std::nullopt;
        usadas[size_t(*i)] = true;
        // Rows are moved out, which is why this can be called only once.
        linhas.push_back(std::move(m_linhas[size_t(*i)]));
    }
    m_linhas.clear();
    m_chaves.clear();
    return linhas;
}

std::vector<LinhaExaminada> LivroGravado::paraVerificar(const QString &ordemVelix6, const QString &cnpj)
{
    if (auto linhas = naOrdem(cnpj, ordemVelix6))
        return std::move(*linhas);
    // Sends any row still pending so the read below sees it.
    envia();
    Abre_Livro(ordemVelix6);
    return leLinhasLivro(DM().VELIX6);
}

} // namespace velix
