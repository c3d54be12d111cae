#pragma once
// The month's orders a rebuild of the book walks: the two selections (that
// of "Preparar Livro" and that of the capsule correction) and what the walk
// takes from each row of their result.

#include "data/firebird.h"

#include <QDate>
#include <QString>

#include <vector>

namespace velix {

/// The order selection of the month: the orders dated DataInicial to
/// DataFinal (written MM/DD/YY) typed "PEDIDO" in any case, with a list-B2
/// component line marked 'Sim' and a formula of `laboratorio`, by station and
/// order number. One line, as written to SQL1.txt.
QString selecaoPedidos(const QDate &DataInicial, const QDate &DataFinal, const QString &laboratorio);

/// Every order dated `primeiro` to `ultimo` (written MM/DD/YY), in the order
/// the database gives them: the capsule correction's selection.
QString selecaoPedidosDoMes(const QDate &primeiro, const QDate &ultimo);

/// The position of column `nome` (any case) in `r`; throws DatabaseError
/// "cdsPedidos: Field 'X' not found" when the orders' result lacks it.
int colunaPedidos(const QueryResult &r, const char *nome);

/// One row of the orders' result, as the rebuild takes it.
struct PedidoDoLivro {
    QString estacao;    ///< ESTACAO as stored
    qint32 npedido = 0; ///< NPEDIDO (columnInteger, 0 when none)
    QString medico;
    QString crm;
    QDate data;         ///< DATAPEDIDO; invalid when empty
    /// TIPOPEDIDO is exactly "Pedido": the progress caption names the order.
    bool ehPedido = false;
    /// The order's formulas go into the book.
    bool recebe = false;

    /// The progress caption while the order is walked: "Pedido 01.4711"
    /// (the station cut to 2 characters).
    QString legenda() const;
};

/// Which orders of a selection give their formulas to the book.
enum class PedidosQueEntram {
    /// every order typed exactly "Pedido" (the preparation)
    Pedidos,
    /// those with a station and NPED above 0 (the correction: the orders
    /// whose formulas the data module loads)
    PedidosComNped,
};

/// The rows of `pedidos`, in order. The columns ESTACAO, NPEDIDO, TIPOPEDIDO,
/// MEDICO, CRM, DATAPEDIDO (and NPED for PedidosComNped) are looked up in that
/// order with colunaPedidos(); the first missing one throws.
std::vector<PedidoDoLivro> pedidosDoLivro(const QueryResult &pedidos, PedidosQueEntram entram);

} // namespace velix
