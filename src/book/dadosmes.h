#pragma once
// The formulas and component lines of a set of orders of one month, read with
// a few set-based statements and kept in memory, in the order the database stores them, so
// that the book can be built without a statement per order, formula or line.
//
// What the walk finds here is what it would find by selecting, order by order,
// "... from PEDIFORM where ESTACAO = 'e' and NPEDIDO = n" and, formula by
// formula, "... from COMPEDID where ESTACAO = 'e' and NPEDIDO = n and NFORMULA
// = f", each component by "... from COMPONEN where CODIGO = 'code'" and its
// description by "Select DCB, DESCRICAO from DCB where DCB = 'dcb'".

#include "data/firebird.h"
#include "data/value.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <vector>

namespace velix {

/// An order (station and number) as a key of the month's formulas.
struct ChaveOrdem {
    QString estacao;
    qint32 npedido = 0;
    bool operator==(const ChaveOrdem &) const = default;
};
size_t qHash(const ChaveOrdem &chave, size_t seed = 0);

struct ChavePedido {
    QString estacao;
    qint32 npedido = 0;
    QDate data;   ///< DATAPEDIDO
};

/// One component line, with the list-B2 component of its code when there is
/// one (the line counts only when `componenteB2` says so).
struct LinhaMes {
    QString componente;       ///< COMPEDID.COMPONENTE
    QString codigo;           ///< CODIGOCOMP cut to 13 characters
    Value qdeDig;
    QString unidDig;
    bool componenteLido = false;  ///< a COMPONEN row of LISTA 'B2' matched the code
    QString codigoComponen;   ///< its CODIGO
    QString controlada;
    QString lista;
    QString dcb;              ///< its DCB
    QString dcbLido;          ///< the DCB value of the description's look-up ("" when none)
    QString descricao;        ///< its DESCRICAO
};

struct FormulaMes {
    QString estacao;
    qint32 npedido = 0;
    qint32 nformula = 0;
    QString formaFarma;
    Value qdeCapsulas;
    QString numeroNotificacao;
    QDate dataPrescricao;
    Value qdeCapsPrescrita;
    std::vector<LinhaMes> linhas;  ///< the formula's component lines, in order
};

class DadosMes {
public:
    /// Reads the formulas of `pedidos`, orders typed "Pedido" (only the
    /// formulas of `laboratorio` when it is given), and those
    /// formulas' component lines whose code names a component of list B2 (a
    /// line whose code names no such component never counts, so it is not
    /// kept). Three statements: the month's formulas and lines (joined with
    /// the month's orders) and the components of list B2 with their DCB rows.
    /// The orders are reached through their dates (from the first to the last
    /// of `pedidos`), by the index of PEDIDOS.DATAPEDIDO.
    static DadosMes le(SQLConnection &con, const std::vector<ChavePedido> &pedidos,
                       const QString *laboratorio = nullptr);

    /// The order's formulas, in the order the database keeps them (empty when none).
    std::vector<FormulaMes> &formulas(const QString &estacao, qint32 npedido);
    int quantidadeLinhas() const { return m_linhas; }

private:
    QHash<ChaveOrdem, std::vector<FormulaMes>> m_porPedido;
    int m_quantidadeFormulas = 0;
    std::vector<FormulaMes> m_vazio;
    int m_linhas = 0;
};

} // namespace velix
