/*
 * Loads, for a chosen set of orders, their formulas and the formulas' list-B2 component lines in
 * three set-based queries, and groups them by order in memory. le restricts the queries by the
 * orders' date range and then drops, in memory, what belongs to orders not chosen. It links lines
 * to formulas through a temporary hash of pointers into the per-order vectors. After le returns,
 * formulas hands out each order's vector by reference for the caller to read or change.
 */
#include "book/dadosmes.h"

#include "book/linhalivro.h"
#include "data/columnvalue.h"
#include "data/sqltext.h"

#include <QSet>

namespace velix {
namespace {

// Identifies one formula within the month; it is used only inside le to attach lines to their
// formula.
struct ChaveFormula {
    QString estacao;
    qint32 npedido = 0;
    qint32 nformula = 0;
    bool operator==(const ChaveFormula &) const = default;
};

size_t qHash(const ChaveFormula &c, size_t seed = 0)
{
    return qHashMulti(seed, c.estacao, c.npedido, c.nformula);
}

// A component of list B2 with the DCB row its code looks up.
struct ComponenteB2 {
    QString codigo, controlada, lista, dcb, dcbLido, descricao;
};

} // namespace

size_t qHash(const ChaveOrdem &c, size_t seed)
{
    return qHashMulti(seed, c.estacao, c.npedido);
}

DadosMes DadosMes::le(SQLConnection &con, const std::vector<ChavePedido> &pedidos, const QString *laboratorio)
{
    DadosMes d;
    QSet<ChaveOrdem> escolhidos;
    QDate primeiro, ultimo;
    for (const ChavePedido &p : pedidos) {
        // An order without a valid date is left out entirely, both from the chosen set and from
        // the date range.
        if (!p.data.isValid())
            continue;
        escolhidos.insert({p.estacao, p.npedido});
        if (!primeiro.isValid() || p.data < primeiro)
            primeiro = p.data;
        if (!ultimo.isValid() || p.data > ultimo)
            ultimo = p.data;
    }
    // With no dated order there is no range to query, so the result is empty and no statement
    // runs.
    if (escolhidos.isEmpty())
        return d;
    // The range spans the earliest to the latest chosen date; e.g. orders of the 3rd and the 20th
    // fetch every "Pedido" order from the 3rd to the 20th.
    const std::vector<Value> periodo{Value::date(primeiro), Value::date(ultimo)};

    // The month's orders by their date (indexed), then the chosen ones here.
    QString sql = QStringLiteral(
        "select f.ESTACAO, f.NPEDIDO, f.NFORMULA, f.FORMAFARMA, f.QDECAPSULAS, f.NUMERONOTIFICACAO, "
        "f.DATAPRESCRICAO, f.QDE_CAPS_PRESCRITA from PEDIDOS p join PEDIFORM f on f.ESTACAO = p.ESTACAO and "
        "f.NPEDIDO = p.NPEDIDO where p.DATAPEDIDO between ? and ? and p.TIPOPEDIDO = 'Pedido'");
    // The laboratory filter applies to formulas only; lines of filtered-out formulas are dropped
    // later because their formula is not found.
    if (laboratorio)
        sql += QStringLiteral(" and f.LABORATORIO = '") + sqlQuote(*laboratorio) + QLatin1Char('\'');
    sql += QStringLiteral(" order by f.RDB$DB_KEY");
    QueryResult r = con.select(sql, periodo);
    for (std::vector<Value> &row : r.rows) {
        FormulaMes f;
        f.estacao = columnText(row[0]);
        f.npedido = columnInteger(row[1], 0);
        const ChaveOrdem ch{f.estacao, f.npedido};
        // Orders inside the date range but not among those chosen are skipped here.
        if (!escolhidos.contains(ch))
            continue;
        f.nformula = columnInteger(row[2], 0);
        f.formaFarma = columnText(row[3]);
        f.qdeCapsulas = std::move(row[4]);
        f.numeroNotificacao = columnText(row[5]);
        f.dataPrescricao = columnDate(row[6]);
        f.qdeCapsPrescrita = std::move(row[7]);
        d.m_porPedido[ch].push_back(std::move(f));
        ++d.m_quantidadeFormulas;
    }
    // Releases the formula rows before the next queries.
    r = QueryResult();
    // Without formulas no line could attach, so the component and line queries are skipped.
    if (d.m_quantidadeFormulas == 0)
        return d;

    // The pointers address elements of the vectors in m_porPedido, which nothing changes while
    // this hash is in use. If two formulas share a key, insert keeps the later one in storage
    // order, and that one receives the lines.
    QHash<ChaveFormula, FormulaMes *> porFormula;
    porFormula.reserve(d.m_quantidadeFormulas);
    for (auto &lista : d.m_porPedido)
        for (FormulaMes &f : lista)
            porFormula.insert({f.estacao, f.npedido, f.nformula}, &f);

    // The components of list B2 with their DCB descriptions: a line counts
    // only when its code is exactly the code of one of them.
    QHash<QString, ComponenteB2> componentes;
    const QueryResult c = con.select(QStringLiteral(
        "select c.CODIGO, c.CONTROLADA, c.LISTA, c.DCB, d.DCB, d.DESCRICAO from COMPONEN c "
        "left join DCB d on d.DCB = coalesce(c.DCB, '') where c.LISTA = 'B2'"));
    // Keyed by CODIGO; if a code repeats, the last row read replaces the earlier one.
    for (const std::vector<Value> &row : c.rows)
        componentes.insert(columnText(row[0]), {columnText(row[0]), columnText(row[1]), columnText(row[2]), columnText(row[3]),
                                           columnText(row[4]), columnText(row[5])});

    r = con.select(QStringLiteral(
        "select l.ESTACAO, l.NPEDIDO, l.NFORMULA, l.COMPONENTE, l.QDEDIG, l.UNIDDIG, l.CODIGOCOMP "
        "from PEDIDOS p join COMPEDID l on l.ESTACAO = p.ESTACAO and l.NPEDIDO = p.NPEDIDO "
        "where p.DATAPEDIDO between ? and ? and p.TIPOPEDIDO = 'Pedido' order by l.RDB$DB_KEY"), periodo);
    for (std::vector<Value> &row : r.rows) {
        const QString codigo = codigoComponente(columnText(row[6]));
        const auto comp = componentes.constFind(codigo);
        // A line whose code is not a list-B2 component is never kept.
        if (comp == componentes.constEnd())
            continue;
        // A line of an order that was not chosen, or of a formula the laboratory filter excluded,
        // finds no formula and is dropped.
        FormulaMes *f = porFormula.value({columnText(row[0]), columnInteger(row[1], 0), columnInteger(row[2], 0)});
        if (!f)
            continue;
        LinhaMes l;
        l.componente = columnText(row[3]);
        l.qdeDig = std::move(row[4]);
        l.unidDig = columnText(row[5]);
        l.codigo = codigo;
        l.componenteLido = true;
        l.codigoComponen = comp->codigo;
        l.controlada = comp->controlada;
        l.lista = comp->lista;
        l.dcb = comp->dcb;
        l.dcbLido = comp->dcbLido;
        l.descricao = comp->descricao;
        f->linhas.push_back(std::move(l));
        ++d.m_linhas;
    }
    return d;
}

std::vector<FormulaMes> &DadosMes::formulas(const QString &estacao, qint32 npedido)
{
    // The result is a reference into the stored data, so a caller's changes persist for the next
    // call with the same order.
    auto it = m_porPedido.find({estacao, npedido});
    if (it == m_porPedido.end()) {
        // On a miss the shared empty vector is cleared first, so anything a caller added to an
        // earlier empty result does not show up here.
        m_vazio.clear();
        return m_vazio;
    }
    return *it;
}

} // namespace velix
