/*
 * Builds a VELIX6 book row from an order, a formula and a component line, and holds the small
 * rules used on the way. colunasDoLivro() pairs the first 14 columns of the VELIX6 catalogue with
 * their origins. linhaLivro() produces the values in that same order, cut to those widths, and
 * insertLinhaLivro() names the columns in that order for positional parameters, so all three must
 * follow ColunaLivro. textoQuantidade() formats the typed quantity placed in APRESENTACAO.
 */
#include "book/linhalivro.h"

#include "data/columnvalue.h"
#include "data/tabelas.h"
#include "platform/programa.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace velix {

bool componenteB2(bool encontrado, const QString &codigoEncontrado, const QString &codigo,
                  const QString &controlada, const QString &lista)
{
    // Only the first character of CONTROLADA is tested after upperAZ, so "sim" and "S" both count.
    return encontrado && codigoEncontrado == codigo && upperAZ(controlada.left(1)) == QLatin1String("S")
           && lista == QLatin1String("B2");
}

QString codigoComponente(const QString &codigoComp)
{
    return cut(codigoComp, 13);
}

int capsulasDispensadas(const Value &qdeCapsulas)
{
    const qint32 n = columnInteger(qdeCapsulas, 0);
    // With 0 as the fallback read, anything below 1 becomes 1: 0 gives 1, 30 gives 30.
    return n < 1 ? 1 : n;
}

int prescritaLida(const Value &qdeCapsPrescrita)
{
    return columnInteger(qdeCapsPrescrita, 0);
}

bool prescritaAusente(const Value &qdeCapsPrescrita)
{
    return prescritaLida(qdeCapsPrescrita) < 1;
}

QString textoQuantidade(const Value &qdeDig)
{
    double v = 0;
    switch (qdeDig.kind()) {
    case Value::Kind::Null: return QString();
    case Value::Kind::Float: v = qdeDig.floatValue(); break;
    case Value::Kind::Integer: v = qdeDig.integerValue(); break;
    case Value::Kind::Decimal: v = qdeDig.decimalValue().toString().toDouble(); break;
    case Value::Kind::Text: return qdeDig.textValue();
    default: return QString();
    }
    // Zero, including -0, gives "0"; infinity and NaN go to QString::number unchanged.
    if (v == 0 || !std::isfinite(v))
        return v == 0 ? QStringLiteral("0") : QString::number(v);
    // 15 significant digits: d.dddddddddddddde±x
    char buf[64];
    // "%.14e" rounds to 15 significant digits: 2.5 becomes "2.50000000000000e+00", giving exponent
    // 0 and, once the point and trailing zeros are removed, the digits "25".
    std::snprintf(buf, sizeof buf, "%.14e", v);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    const int expoente = s.mid(e + 1).toInt();
    QString digitos = s.left(e);
    const bool negativo = digitos.startsWith(QLatin1Char('-'));
    if (negativo)
        digitos.remove(0, 1);
    digitos.remove(QLatin1Char('.'));
    while (digitos.size() > 1 && digitos.endsWith(QLatin1Char('0')))
        digitos.chop(1);
    QString r;
    // Exponents -5 to 14 are written plainly. For 2.5 (exponent 0, digits "25") this gives "2,5".
    // For 10 (exponent 1, digits "1") one zero is padded on to give "10". For 0.000015 (exponent
    // -5) it gives "0," + four zeros + "15".
    if (expoente >= -5 && expoente <= 14) {
        if (expoente < 0) {
            r = QStringLiteral("0,") + QString(-expoente - 1, QLatin1Char('0')) + digitos;
        } else if (digitos.size() <= expoente + 1) {
            r = digitos + QString(expoente + 1 - digitos.size(), QLatin1Char('0'));
        } else {
            r = digitos.left(expoente + 1) + QLatin1Char(',') + digitos.mid(expoente + 1);
        }
    } else {
        // Outside that range, one digit goes before the comma and the exponent is written plainly:
        // 1e20 gives "1E20", and 1.5e-7 gives "1,5E-7".
        r = digitos.left(1);
        if (digitos.size() > 1)
            r += QLatin1Char(',') + digitos.mid(1);
        r += QLatin1Char('E') + QString::number(expoente);
    }
    return negativo ? QLatin1Char('-') + r : r;
}

const std::vector<ColunaDoLivro> &colunasDoLivro()
{
    // Built once. Catalogue column i is taken as ColunaLivro i, so the catalogue's first 14
    // columns must be in that order, and origens runs parallel to them. Non-text columns such as
    // DATA get width 0.
    static const std::vector<ColunaDoLivro> colunas = [] {
        static const char *const origens[colunasLivro] = {
            "COMPONEN.DCB", "DCB.DESCRICAO ou COMPEDID.COMPONENTE", "", "PEDIFORM.FORMAFARMA ou COMPEDID.UNIDDIG",
            "PEDIFORM.NUMERONOTIFICACAO", "PEDIFORM.DATAPRESCRICAO", "PEDIDOS.MEDICO", "PEDIDOS.CRM",
            "PEDIFORM.FORMAFARMA", "PEDIFORM.FORMAFARMA", "PEDIFORM.ESTACAO", "PEDIFORM.NPEDIDO", "PEDIFORM.NFORMULA",
            "DADOSGER.CGC"};
        const TableDef &tabela = tableDef(QStringLiteral("VELIX6"));
        std::vector<ColunaDoLivro> c;
        for (int i = 0; i < colunasLivro; ++i) {
            const ColumnDef &d = tabela.columns.at(size_t(i));
            const bool texto = d.type == FieldType::Text;
            c.push_back({QLatin1String(d.name), QLatin1String(origens[i]), texto ? d.size : 0, texto});
        }
        return c;
    }();
    return colunas;
}

const ColunaDoLivro &colunaDoLivro(ColunaLivro coluna)
{
    // The enum's value is the index into the list.
    return colunasDoLivro()[size_t(coluna)];
}

const std::vector<ColunaLivro> &colunasDoLivroVazio()
{
    static const std::vector<ColunaLivro> colunas{ColunaLivro::Dcb, ColunaLivro::Descricao, ColunaLivro::Notificacao};
    return colunas;
}

std::vector<Value> linhaLivro(const OrigemLinha &o)
{
    using C = ColunaLivro;
    // The form is shared by APRESENTACAO and both counts: "CAP" with QDEDIG 2.5 and UNIDDIG "MG"
    // gives "CAP e 2,5 MG", and prescritas 0 gives "0 CAP", which check 10 of the consistency
    // check flags.
    const QString forma = o.formaFarma.left(3);
    const auto texto = [](C c, const QString &t) { return Value::text(cut(t, colunaDoLivro(c).largura)); };
    return {
        texto(C::Dcb, o.dcb),
        texto(C::Descricao, o.dcbConfere ? o.descricaoDcb : cut(o.componente, 40)),
        texto(C::Medicamento, QStringLiteral("-")),
        texto(C::Apresentacao, forma + QStringLiteral(" e ") + textoQuantidade(o.qdeDig) + QLatin1Char(' ') + o.unidDig),
        texto(C::Notificacao, o.numeroNotificacao),
        Value::date(o.dataPrescricao),
        texto(C::Medico, o.medico),
        texto(C::Crm, o.crm),
        texto(C::QdePrescricao, QString::number(o.prescritas) + QLatin1Char(' ') + forma),
        texto(C::QdeDispensada, QString::number(o.dispensadas) + QLatin1Char(' ') + forma),
        texto(C::Estacao, o.estacao),
        texto(C::Npedido, QString::number(o.npedido)),
        texto(C::Nformula, QString::number(o.nformula)),
        texto(C::Cnpj, o.cnpj),
    };
}

QString colunasDoInsertLivro()
{
    QStringList nomes;
    for (const ColunaDoLivro &c : colunasDoLivro())
        nomes << c.nome;
    return nomes.join(QStringLiteral(", "));
}

QString insertLinhaLivro()
{
    // Fourteen placeholders, one per column; a new column needs one more here as well as a value
    // in linhaLivro.
    return QStringLiteral("INSERT INTO VELIX6 (") + colunasDoInsertLivro()
           + QStringLiteral(") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
}

} // namespace velix
