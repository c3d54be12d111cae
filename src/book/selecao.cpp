/*
 * Builds the SQL texts of the two order selections and turns their result rows into PedidoDoLivro
 * values. pedidosDoLivro resolves every column position by name, ignoring case, before reading any
 * row, then reads each row by position. Whether an order's formulas enter the book depends on its
 * type and, for the correction, on its station and NPED.
 */
#include "book/selecao.h"

#include "data/columnvalue.h"
#include "data/sqltext.h"
#include "data/tabelas.h"
#include "platform/errors.h"
#include "platform/programa.h"

namespace velix {
namespace {

// Month, day and two-digit year, the form in which both selections write their date literals.
const QString formatoData = QStringLiteral("MM/dd/yy");

} // namespace

QString selecaoPedidos(const QDate &DataInicial, const QDate &DataFinal, const QString &laboratorio)
{
    // The dates and the sqlQuote'd laboratory are pasted in as literals. Each "=" subquery is
    // correlated on the same station and order, so it yields that order's key only when a
    // controlled B2 component line, or a formula of the laboratory, exists. Otherwise it yields
    // null and the order is left out.
    return QStringLiteral("Select ") + Campos_PEDIDOS + QStringLiteral(" from Pedidos where DataPedido Between '")
           + DataInicial.toString(formatoData) + QStringLiteral("' and '") + DataFinal.toString(formatoData)
           + QStringLiteral("' AND ")
           + QStringLiteral("Upper(TipoPedido)='PEDIDO' and estacao||npedido = (Select distinct(compedid.estacao||compedid.npedido) "
                            "from compedid where pedidos.estacao = compedid.estacao and pedidos.npedido = compedid.npedido and  ")
           + QStringLiteral(" compedid.codigocomp = (Select componen.codigo from componen where componen.lista = 'B2' and "
                            "compedid.componente = componen.componente) and compedid.controlada = 'Sim') and ")
           + QStringLiteral(" estacao||npedido = (Select distinct(pediform.estacao||pediform.npedido) from pediform where "
                            "pedidos.estacao = pediform.estacao and pedidos.npedido = pediform.npedido and laboratorio = '")
           + sqlQuote(laboratorio) + QStringLiteral("') ") + QStringLiteral("Order by Estacao,NPedido");
}

// No type filter and no ORDER BY.
QString selecaoPedidosDoMes(const QDate &primeiro, const QDate &ultimo)
{
    return QStringLiteral("Select ") + Campos_PEDIDOS + QStringLiteral(" from PEDIDOS where DATAPEDIDO between '")
           + primeiro.toString(formatoData) + QStringLiteral("' and '") + ultimo.toString(formatoData)
           + QLatin1Char('\'');
}

// A linear scan that ignores case; if two columns share a name, the first one wins.
int colunaPedidos(const QueryResult &r, const char *nome)
{
    for (size_t i = 0; i < r.columns.size(); ++i)
        if (r.columns[i].name.compare(QLatin1String(nome), Qt::CaseInsensitive) == 0)
            return int(i);
    throw DatabaseError(QStringLiteral("cdsPedidos: Field '%1' not found").arg(QLatin1String(nome)));
}

QString PedidoDoLivro::legenda() const
{
    // Station "01" with npedido 4711 gives "Pedido 01.4711".
    return QStringLiteral("Pedido ") + cut(estacao, 2) + QLatin1Char('.') + QString::number(npedido);
}

std::vector<PedidoDoLivro> pedidosDoLivro(const QueryResult &pedidos, PedidosQueEntram entram)
{
    // A missing column throws before any row is read. NPED is looked up only for PedidosComNped.
    const size_t estacao = size_t(colunaPedidos(pedidos, "ESTACAO"));
    const size_t npedido = size_t(colunaPedidos(pedidos, "NPEDIDO"));
    const size_t tipo = size_t(colunaPedidos(pedidos, "TIPOPEDIDO"));
    const size_t medico = size_t(colunaPedidos(pedidos, "MEDICO"));
    const size_t crm = size_t(colunaPedidos(pedidos, "CRM"));
    const size_t data = size_t(colunaPedidos(pedidos, "DATAPEDIDO"));
    const bool comNped = entram == PedidosQueEntram::PedidosComNped;
    const size_t nped = comNped ? size_t(colunaPedidos(pedidos, "NPED")) : 0;

    std::vector<PedidoDoLivro> r;
    r.reserve(pedidos.rows.size());
    for (const std::vector<Value> &row : pedidos.rows) {
        PedidoDoLivro p;
        p.estacao = columnText(row[estacao]);
        p.npedido = columnInteger(row[npedido], 0);
        p.medico = columnText(row[medico]);
        p.crm = columnText(row[crm]);
        p.data = columnDate(row[data]);
        // This comparison is case-sensitive, unlike the Upper() test in selecaoPedidos, so a type
        // stored as "PEDIDO" is not ehPedido.
        p.ehPedido = columnText(row[tipo]) == QLatin1String("Pedido");
        // With PedidosComNped, station "01" and NPED 0 give false, while NPED 3 gives true. An
        // empty station always gives false. With Pedidos, recebe equals ehPedido.
        p.recebe = p.ehPedido && (!comNped || (!p.estacao.isEmpty() && columnInteger(row[nped], 0) > 0));
        r.push_back(std::move(p));
    }
    return r;
}

} // namespace velix
