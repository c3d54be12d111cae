/*
 * Writes a rebuilt book's data through block statements: the prescribed counts missing from
 * formulas, and one book row per list-B2 component line. gravaPrescritasAusentes picks the
 * formulas whose count is missing and sends them in groups through an EscritaEmBlocos built on
 * blocoGravaPrescritas, repeating a group under esperaLimitada while a formula in it is held.
 * escreveFormula turns each qualifying line into an OrigemLinha and hands it to LivroGravado,
 * calling gravaPrescritasAusentes again for a formula whose count is still missing. recebeLinhas
 * applies the same line test as escreveFormula, without writing anything.
 */
#include "book/escritalivro.h"

#include "book/linhalivro.h"
#include "book/livrogravado.h"
#include "book/travalivro.h"
#include "data/blocos.h"
#include "data/columnvalue.h"
#include "data/espera.h"
#include "data/tabelas.h"
#include "platform/exclusivo.h"

namespace velix {

// Uses the same two skips as escreveFormula's loop, so it is true exactly when escreveFormula
// would write at least one row.
bool recebeLinhas(const FormulaMes &f)
{
    for (const LinhaMes &l : f.linhas)
        if (!l.componente.isEmpty() && componenteB2(l.componenteLido, l.codigoComponen, l.codigo, l.controlada, l.lista))
            return true;
    return false;
}

QString blocoGravaPrescritas(int n)
{
    // H: 0 written (or found), 1 held by another transaction, 2 not tried: a
    // block stops at its first held formula, so that one attempt waits on one
    // lock at most. A formula after the first LINHAS is padding (data/blocos.h).
    QStringList entradas{QStringLiteral("LINHAS INTEGER = ?")}, saidas, corpo;
    for (int i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        entradas << QStringLiteral("N%1 TYPE OF COLUMN PEDIFORM.QDE_CAPS_PRESCRITA = ?, E%1 TYPE OF COLUMN PEDIFORM.ESTACAO = ?, "
                                   "P%1 TYPE OF COLUMN PEDIFORM.NPEDIDO = ?, F%1 TYPE OF COLUMN PEDIFORM.NFORMULA = ?")
                        .arg(k);
        saidas << QStringLiteral("G%1 TYPE OF COLUMN PEDIFORM.QDE_CAPS_PRESCRITA, H%1 SMALLINT").arg(k);
        // The UPDATE only touches a null or below-1 count, and the SELECT reads whatever is
        // stored, so another user's count comes back unchanged. After a lock error SEGURA is 1, so
        // later slots keep H = 2: with n = 3 and formula 2 held, H1 = 0, H2 = 1, H3 = 2.
        corpo << QStringLiteral(
                     "H%1 = 2; IF (SEGURA = 0 AND %1 <= LINHAS) THEN BEGIN "
                     "UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = :N%1 WHERE ESTACAO = :E%1 AND NPEDIDO = :P%1 AND "
                     "NFORMULA = :F%1 AND (QDE_CAPS_PRESCRITA IS NULL OR QDE_CAPS_PRESCRITA < 1); "
                     "SELECT QDE_CAPS_PRESCRITA FROM PEDIFORM WHERE ESTACAO = :E%1 AND NPEDIDO = :P%1 AND "
                     "NFORMULA = :F%1 INTO :G%1; H%1 = 0; "
                     "WHEN GDSCODE lock_timeout, GDSCODE lock_conflict, GDSCODE update_conflict, GDSCODE deadlock "
                     "DO BEGIN H%1 = 1; SEGURA = 1; END END")
                     .arg(k);
    }
    // The single SUSPEND returns one row ordered G1, H1, G2, H2 and so on, which is why the caller
    // reads the count at index 2i and the state at 2i+1.
    return QStringLiteral("EXECUTE BLOCK (") + entradas.join(QStringLiteral(", ")) + QStringLiteral(") RETURNS (")
           + saidas.join(QStringLiteral(", ")) + QStringLiteral(") AS DECLARE SEGURA SMALLINT = 0; BEGIN ")
           + corpo.join(QLatin1Char(' ')) + QStringLiteral(" SUSPEND; END");
}

int gravaPrescritasAusentes(SQLConnection &con, const std::vector<FormulaMes *> &formulas)
{
    int preenchidas = 0;
    std::vector<FormulaMes *> ausentes;
    for (FormulaMes *f : formulas)
        if (prescritaAusente(f->qdeCapsPrescrita))
            ausentes.push_back(f);
    // Nothing missing returns 0 before any block statement is prepared.
    if (ausentes.empty())
        return 0;
    EscritaEmBlocos blocos(con, blocoGravaPrescritas, blocoPrescritas, 4);
    // Groups of up to blocoPrescritas: 170 missing formulas go as 80, 80 and 10, each group waited
    // on separately.
    for (size_t inicio = 0; inicio < ausentes.size(); inicio += blocoPrescritas) {
        const int n = int(std::min<size_t>(blocoPrescritas, ausentes.size() - inicio));
        std::vector<std::vector<Value>> linhas;
        linhas.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const FormulaMes &f = *ausentes[inicio + size_t(i)];
            linhas.push_back({Value::integer(capsulasDispensadas(f.qdeCapsulas)), Value::text(f.estacao),
                              Value::integer(f.npedido), Value::integer(f.nformula)});
        }
        // Marks formulas written by an earlier attempt of this group, so a retry neither counts
        // them again in preenchidas nor reports them as held.
        std::vector<bool> feita(size_t(n), false);
        // Each attempt gives the first formula still held (the block stopped
        // there), none when every one is written.
        const auto tentativa = [&]() -> const FormulaMes * {
            const std::vector<Value> r = *blocos.escreve(linhas, nullptr);
            const FormulaMes *segura = nullptr;
            // The size check keeps a result row shorter than expected from being read past its
            // end.
            for (int i = 0; i < n && size_t(2 * i + 1) < r.size(); ++i) {
                FormulaMes &f = *ausentes[inicio + size_t(i)];
                const Value &h = r[size_t(2 * i + 1)];
                const int estado = columnInteger(h, 0);
                if (estado == 0) {
                    f.qdeCapsPrescrita = r[size_t(2 * i)];
                    // Counts the formula only on its first write and only if a count is now
                    // stored.
                    if (!feita[size_t(i)] && !prescritaAusente(f.qdeCapsPrescrita))
                        ++preenchidas;
                    feita[size_t(i)] = true;
                } else if (!feita[size_t(i)] && !segura) {
                    segura = &f;
                }
            }
            return segura;
        };
        // The attempt is repeated while it reports a held formula; one still held after the
        // bounded wait is named in RegistroEmUso.
        if (const FormulaMes *segura = esperaLimitada(tentativa, [](const FormulaMes *f) { return f != nullptr; }))
            throw RegistroEmUso(mensagemPedidoEmUso(segura->estacao, segura->npedido, segura->nformula),
                                DatabaseError(QStringLiteral("lock time-out on wait transaction")));
    }
    return preenchidas;
}

int escreveFormula(SQLConnection &con, LivroGravado &livro, FormulaMes &f, const QString &medico, const QString &crm,
                   const QString &cnpj)
{
    // Computed once per formula; the same figure is written back as prescribed count and stored on
    // every row.
    const int dispensadas = capsulasDispensadas(f.qdeCapsulas);
    int escritas = 0;
    for (const LinhaMes &l : f.linhas) {
        if (l.componente.isEmpty())
            continue;
        if (!componenteB2(l.componenteLido, l.codigoComponen, l.codigo, l.controlada, l.lista))
            continue;
        // Written beforehand for every formula of the walk
        // (gravaPrescritasAusentes); still missing only when the stored count
        // is (another program removed it meanwhile).
        if (prescritaAusente(f.qdeCapsPrescrita))
            gravaPrescritasAusentes(con, {&f});
        OrigemLinha o;
        o.medico = medico;
        o.crm = crm;
        o.estacao = f.estacao;
        o.npedido = f.npedido;
        o.nformula = f.nformula;
        o.formaFarma = f.formaFarma;
        o.numeroNotificacao = f.numeroNotificacao;
        o.dataPrescricao = f.dataPrescricao;
        o.dispensadas = dispensadas;
        // Read after the possible write-back above, so the row carries the count now stored.
        o.prescritas = prescritaLida(f.qdeCapsPrescrita);
        o.componente = l.componente;
        o.qdeDig = l.qdeDig;
        o.unidDig = l.unidDig;
        o.dcb = l.dcb;
        // Records whether the DCB read from the component matches the line's DCB.
        o.dcbConfere = l.dcbLido == l.dcb;
        o.descricaoDcb = l.descricao;
        o.cnpj = cnpj;
        // Rows go to the book in the order of the formula's lines.
        livro.grava(linhaLivro(o));
        ++escritas;
    }
    return escritas;
}

} // namespace velix
