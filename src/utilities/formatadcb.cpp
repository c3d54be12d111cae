#include "utilities/formatadcb.h"
#include "data/blocos.h"
#include "data/espera.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "platform/exclusivo.h"
#include "platform/modal.h"
#include "platform/ritmo.h"
#include "utilities/convertecodigo.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>

#include <ibase.h>
#include <iberror.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace velix {
namespace {

struct Linha {
    Value codigo;
    Value descricao;
    QString novo;        ///< the formatted description (a non-null one)
    bool muda = false;   ///< the formatted description differs: to be stored
    QString chave;       ///< its group (a non-null description)
};

/// Rows equal in code and description are one group (see the header).
QString chaveGrupo(const Linha &l)
{
    QString chave = l.codigo.isNull() ? QStringLiteral("N") : QStringLiteral("T") + l.codigo.textValue();
    chave += QChar(0);
    chave += l.descricao.textValue();
    return chave;
}

/// Stores `novo` as the description of the `esperado` rows with the code and
/// the old description of `l`, inside the open transaction, guarded by a
/// savepoint; throws Error with nothing of the row stored when the database
/// refuses or another number of rows matches. `causaDaEspera`, when given, is
/// the refusal of a wait already spent on this row: a held row is reported
/// with it.
void gravaLinha(SQLConnection &con, const Linha &l, const QString &novo, int esperado,
                const DatabaseError *causaDaEspera = nullptr)
{
    std::vector<Value> params{Value::text(novo)};
    QString sql = QStringLiteral("UPDATE DCB SET DESCRICAO = ? WHERE ");
    if (l.codigo.isNull()) {
        sql += QStringLiteral("DCB IS NULL");
    } else {
        sql += QStringLiteral("DCB = ?");
        params.push_back(l.codigo);
    }
    sql += QStringLiteral(" AND DESCRICAO = ?");
    params.push_back(l.descricao);

    // A savepoint of the same name replaces the previous row's.
    con.execute(QStringLiteral("SAVEPOINT VELIX_DCB"), {}, SQLConnection::RowCount::NotAsked);
    int n = -1;
    try {
        n = con.execute(sql, params);
    } catch (const RegistroEmUso &e) {
        throw RegistroEmUso(mensagemDcbEmUso(l.codigo.isNull() ? QString() : l.codigo.textValue()),
                            causaDaEspera ? *causaDaEspera : e);
    } catch (const ConexaoPerdida &) {
        throw;
    } catch (const ConvertError &e) {
        throw ConvertError(QStringLiteral("A descrição do DCB %1 (tabela DCB, coluna DESCRICAO) tem um NUL ou um "
                                          "caractere que a página de código Windows-1252 não tem; ela não foi "
                                          "formatada.\nDetalhe: %2")
                               .arg(l.codigo.isNull() ? QString() : l.codigo.textValue(), e.message()));
    } catch (...) {
        try {
            con.execute(QStringLiteral("ROLLBACK TO SAVEPOINT VELIX_DCB"), {}, SQLConnection::RowCount::NotAsked);
        } catch (...) {
        }
        throw;
    }
    if (n == esperado)
        return;
    con.execute(QStringLiteral("ROLLBACK TO SAVEPOINT VELIX_DCB"), {}, SQLConnection::RowCount::NotAsked);
    if (n < esperado)
        throw DatabaseError(QStringLiteral("Record not found or changed by another user"));
    throw DatabaseError(QStringLiteral("DCB: the change would affect %1 rows of table DCB").arg(n));
}

// The largest block of groups (see the header; data/blocos.h chooses the
// size, an eighth of it when fewer than ten blocks are to be stored): each
// statement is a round trip to a server, and the text of a block of 240 is
// some 43 KB of the 64 KB a statement may have.
constexpr int linhasPorBloco = 240;

/// One statement that stores `n` groups, in order, each as gravaLinha would:
/// the same UPDATE, found by code and old description, that must change
/// exactly the expected number of rows. Any other count makes the whole
/// statement fail (a division by zero), and Firebird undoes a failed
/// statement whole. Parameters: the number of groups the block holds, then
/// per group the new text, the code, the old text and the expected count; a
/// group after that number (the padding of a block cut short, data/blocos.h)
/// or with a null count is left alone. The parameters take the columns' own types, as the single UPDATE's
/// do. The UPDATE is written once, in a procedure of the block called once
/// per group: the statement is quicker to prepare, and it holds two table
/// contexts of the 256 Firebird allows, not two per group.
QString comandoDoBloco(int n)
{
    QString sql = QStringLiteral("EXECUTE BLOCK (LINHAS INTEGER = ?");
    for (int k = 0; k < n; ++k)
        sql += QStringLiteral(",\nN%1 TYPE OF COLUMN DCB.DESCRICAO = ?, C%1 TYPE OF COLUMN DCB.DCB = ?, "
                              "O%1 TYPE OF COLUMN DCB.DESCRICAO = ?, E%1 INTEGER = ?")
                   .arg(k);
    sql += QStringLiteral(")\nAS\n"
                          "DECLARE PROCEDURE GRAVA (N TYPE OF COLUMN DCB.DESCRICAO, C TYPE OF COLUMN DCB.DCB, "
                          "O TYPE OF COLUMN DCB.DESCRICAO, E INTEGER)\n"
                          "AS DECLARE Z INTEGER = 0;\n"
                          "BEGIN\n"
                          "  IF (E > 0) THEN BEGIN\n"
                          "    UPDATE DCB SET DESCRICAO = :N WHERE DCB IS NOT DISTINCT FROM :C AND DESCRICAO = :O;\n"
                          "    IF (ROW_COUNT <> E) THEN Z = 1 / Z;\n"
                          "  END\n"
                          "END\n"
                          "BEGIN\n");
    for (int k = 0; k < n; ++k)
        sql += QStringLiteral("IF (%1 < LINHAS) THEN EXECUTE PROCEDURE GRAVA (:N%1, :C%1, :O%1, :E%1);\n").arg(k);
    sql += QStringLiteral("END");
    return sql;
}

/// A held row refused a block after the whole wait: the same refusal as the
/// single UPDATE of that row would have had, without the block's lines that
/// Firebird adds to it.
DatabaseError recusaSemPosicaoNoBloco(const DatabaseError &e)
{
    static const QRegularExpression posicao(
        QStringLiteral("(\\n-|\\n)At sub procedure 'GRAVA' line: \\d+, col: \\d+\\nAt block line: \\d+, col: \\d+$"));
    QString texto = e.engineText();
    const QRegularExpressionMatch m = posicao.match(texto);
    if (!m.hasMatch())
        return e;
    std::vector<qint64> codigos = e.codes();
    // The block's lines alone are the whole call stack Firebird reports.
    if (m.captured(1) == QLatin1String("\n-")) {
        const auto pilha = std::find(codigos.rbegin(), codigos.rend(), qint64(isc_stack_trace));
        if (pilha != codigos.rend())
            codigos.erase(std::next(pilha).base());
    }
    texto.truncate(m.capturedStart());
    return DatabaseError(texto, std::move(codigos), texto);
}

/// A group of rows alike in code and description (see the header), to store.
struct Grupo {
    Linha linha;        ///< its first row
    int esperado = 0;   ///< how many rows were read with that code and description
};

/// The rows' storing: in blocks of groups, each block one statement; a block
/// the database refuses is stored again group by group, each by gravaLinha,
/// so that only the refused groups are reported and the others stored.
class Gravacao {
public:
    /// `repeticoes`: the rows read of each group; `grupos`: the groups to
    /// store.
    Gravacao(TermometroView &view, SQLConnection &con, const QHash<QString, int> &repeticoes, int grupos,
             ResultadoFormatacao &r)
        : m_view(view), m_con(con), m_repeticoes(repeticoes), m_r(r),
          m_blocos(con, comandoDoBloco, tamanhoDoBloco(linhasPorBloco, grupos), 4,
                   EscritaEmBlocos::SeRetido::UmaAUma)
    {
        // The window has just processed its messages: the first pause comes
        // one interval later, not at the first row.
        m_ritmo.hora();
        m_ritmoGravacao.hora();
    }

    /// Counts the row in `r` when its outcome is known, or keeps it until the
    /// block that stores its group is run.
    void linha(const Linha &l)
    {
        if (!l.muda) {
            ++m_r.gravadas;
            return;
        }
        const QString &chave = l.chave;
        const auto feito = m_gruposFeitos.constFind(chave);
        if (feito != m_gruposFeitos.constEnd()) {
            const bool gravada = *feito;
            m_gravadasNoLote += gravada && m_chavesDoLote.contains(chave);
            ++(gravada ? m_r.gravadas : m_r.falhas);
            return;
        }
        const auto aguardando = m_aguardando.find(chave);
        if (aguardando != m_aguardando.end()) {
            ++*aguardando;
            return;
        }
        m_aguardando.insert(chave, 1);
        m_bloco.push_back({l, m_repeticoes.value(chave)});
        if (int(m_bloco.size()) == m_blocos.tamanho())
            gravaBloco();
    }

    /// A few times a second, and after the last row: lets the window
    /// process its messages; once a second (a commit and a partial block
    /// cost round trips of their own through a server), and after the last
    /// row, first stores the groups waiting, commits and shows the messages
    /// of the rows not stored (no transaction open then).
    void pausaSeHora(bool ultima)
    {
        if (!m_ritmo.hora() && !ultima)
            return;
        if (m_ritmoGravacao.hora() || ultima) {
            gravaBloco();
            pausa();
            return;
        }
        m_view.repintaTermometro();
        m_view.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
    }

    /// Stores the groups waiting and commits.
    void termina()
    {
        gravaBloco();
        fechaLote();
    }

private:
    void pausa()
    {
        fechaLote();
        m_view.repintaTermometro();
        m_view.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
    }

    void gravaBloco()
    {
        if (m_bloco.empty())
            return;
        std::vector<Grupo> grupos;
        grupos.swap(m_bloco);
        try {
            usaLote(m_semEspera);
        } catch (const ConexaoPerdida &) {
            throw;
        } catch (const std::exception &) {
            refaz(grupos, std::nullopt);
            return;
        }
        std::vector<std::vector<Value>> linhas;
        linhas.reserve(grupos.size());
        for (const Grupo &g : grupos)
            linhas.push_back({Value::text(g.linha.novo), g.linha.codigo, g.linha.descricao, Value::integer(g.esperado)});
        const bool inteiro = m_blocos.escreveSemRetorno(linhas, [&](const std::exception_ptr &recusa) {
            // Refused part-way: nothing of the block was stored. A row held by
            // another program: the block waited for it as long as a single
            // row is waited for. The rows are stored again without waiting,
            // and the held one is reported with this refusal.
            std::optional<DatabaseError> causaDaEspera;
            try {
                std::rethrow_exception(recusa);
            } catch (const RegistroEmUso &e) {
                if (!m_loteSemEspera)
                    causaDaEspera = recusaSemPosicaoNoBloco(e);
            } catch (...) {
            }
            refaz(grupos, causaDaEspera);
        });
        if (inteiro)
            for (const Grupo &g : grupos)
                decide(g.linha.chave, true);
    }

    /// Stores `grupos` one by one, each guarded by its savepoint, as the
    /// rows would be without blocks.
    void refaz(const std::vector<Grupo> &grupos, std::optional<DatabaseError> causaDaEspera)
    {
        for (size_t k = 0; k < grupos.size(); ++k) {
            const Grupo &g = grupos[k];
            if (k > 0 && m_ritmo.hora())
                pausa();
            bool gravada = true;
            try {
                usaLote(m_semEspera || causaDaEspera.has_value());
                gravaLinha(m_con, g.linha, g.linha.novo, g.esperado, causaDaEspera ? &*causaDaEspera : nullptr);
            } catch (const ConexaoPerdida &) {
                throw;
            } catch (const RegistroEmUso &e) {
                gravada = false;
                m_semEspera = true;
                causaDaEspera.reset();
                m_falhas.append({e.message(), e.className()});
            } catch (const Error &e) {
                gravada = false;
                m_falhas.append({e.message(), e.className()});
            } catch (const std::exception &e) {
                gravada = false;
                m_falhas.append({QString::fromLocal8Bit(e.what()), QStringLiteral("Exception")});
            }
            decide(g.linha.chave, gravada);
            if (!gravada)
                fechaLote();
        }
    }

    /// The outcome of a group: counted for each of its rows read so far.
    void decide(const QString &chave, bool gravada)
    {
        const int linhas = m_aguardando.take(chave);
        if (gravada) {
            m_r.gravadas += linhas;
            m_gravadasNoLote += linhas;
            m_chavesDoLote.append(chave);
        } else {
            m_r.falhas += linhas;
        }
        m_gruposFeitos.insert(chave, gravada);
    }

    /// The open transaction, started when none is; one that waits on held
    /// rows or not as `semEspera` asks (the other kind is committed first).
    void usaLote(bool semEspera)
    {
        if (m_lote && m_loteSemEspera != semEspera)
            fechaLote();
        if (!m_lote) {
            m_lote.emplace(m_con, semEspera ? TransactionScope::Modo::Nenhuma : TransactionScope::Modo::Espera);
            m_loteSemEspera = semEspera;
        }
    }

    /// Commits the open transaction, then shows the messages of the rows not
    /// stored.
    void fechaLote()
    {
        if (m_lote) {
            try {
                m_lote->commit();
            } catch (const Error &e) {
                // Nothing of the transaction was stored: its rows failed too.
                m_r.gravadas -= m_gravadasNoLote;
                m_r.falhas += m_gravadasNoLote;
                for (const QString &chave : std::as_const(m_chavesDoLote))
                    m_gruposFeitos[chave] = false;
                m_falhas.append({e.message(), e.className()});
            }
            m_lote.reset();
        }
        m_chavesDoLote.clear();
        m_gravadasNoLote = 0;
        for (const auto &[texto, classe] : std::as_const(m_falhas))
            ShowMessage(mensagemFalhaFormatacao(texto, classe));
        m_falhas.clear();
    }

    TermometroView &m_view;
    SQLConnection &m_con;
    const QHash<QString, int> &m_repeticoes;
    ResultadoFormatacao &m_r;
    EscritaEmBlocos m_blocos;   // one statement; the connection keeps it prepared
    Ritmo m_ritmo;
    Ritmo m_ritmoGravacao{1000};
    std::optional<TransactionScope> m_lote;
    bool m_loteSemEspera = false;
    // After a row found held by another program, the others are not waited
    // for: a held row is reported at once.
    bool m_semEspera = false;
    QStringList m_chavesDoLote;                    // groups stored in the open transaction
    int m_gravadasNoLote = 0;
    QList<std::pair<QString, QString>> m_falhas;   // (text, kind) not shown yet
    QHash<QString, bool> m_gruposFeitos;           // group -> stored
    QHash<QString, int> m_aguardando;              // group in a block not run yet -> its rows read
    std::vector<Grupo> m_bloco;                    // the groups of the next block, in the rows' order
};

} // namespace

QString mensagemDcbEmUso(const QString &codigo)
{
    return QStringLiteral("A descrição do DCB %1 está aberta para alteração em outro programa ou estação, que ainda "
                          "não gravou nem cancelou a alteração; ela não foi formatada.\nFormate as descrições de "
                          "novo depois que o outro programa gravar.")
        .arg(codigo);
}

QString descricaoFormatacaoDCB()
{
    return QStringLiteral("a formatação das descrições do DCB");
}

QString mensagemFalhaFormatacao(const QString &texto, const QString &classe)
{
    return QStringLiteral("[Formata_Descricao] UM ERRO NÃO TRATADO FOI GERADO!!!\nErro encontrado: ") + texto
           + QStringLiteral("\nClasse: ") + classe + QStringLiteral("\nLinha: 2756.");
}

QString mensagemConclusaoComFalhas(const ResultadoFormatacao &r)
{
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);   // 20.000
    const QString formatadas = r.gravadas == 1 ? QStringLiteral("1 descrição formatada.")
                                               : QStringLiteral("%1 descrições formatadas.").arg(brasil.toString(r.gravadas));
    const QString falhas = r.falhas == 1
                               ? QStringLiteral("1 descrição não pôde ser gravada.")
                               : QStringLiteral("%1 descrições não puderam ser gravadas.").arg(brasil.toString(r.falhas));
    return QStringLiteral("Formatação das descrições do DCB concluída.\n") + formatadas + QLatin1Char('\n') + falhas;
}

ResultadoFormatacao FormatarDescrioDCB1Click(FormatacaoDcbView &view)
{
    ComandoExclusivo exclusivo(descricaoFormatacaoDCB());
    TDM &dm = DM();
    // Hides the panel and closes DM.DCB when the command leaves early.
    auto arrumacao = qScopeGuard([&] {
        try {
            view.escondeTermometro();
        } catch (...) {
        }
        if (hasDM())
            DM().DCB.close();
    });
    const EsperaNoTermometro espera(view, true);

    view.setLegendaTermometro(QStringLiteral("Formatando Descrições"));
    view.posicionaTermometroDcb();
    view.mostraTermometro();
    // The menu closes and the panel appears before the table is read.
    view.repintaTermometro();
    view.processaMensagens();

    dm.DCB.close();
    dm.SQLDS_DCB.setCommandText(QStringLiteral("select DCB, DESCRICAO from DCB"));
    dm.DCB.open();

    std::vector<Linha> linhas;
    linhas.reserve(size_t(dm.DCB.recordCount()));
    Field &campoCodigo = dm.DCB.fieldByName(QStringLiteral("DCB"));
    Field &campoDescricao = dm.DCB.fieldByName(QStringLiteral("DESCRICAO"));
    for (dm.DCB.first(); !dm.DCB.eof(); dm.DCB.next())
        linhas.push_back({campoCodigo.value(), campoDescricao.value(), QString(), false, QString()});

    QHash<QString, int> repeticoes;
    int grupos = 0;   // to be stored
    for (Linha &l : linhas) {
        if (l.descricao.isNull())
            continue;
        l.novo = Converte_Codigo(l.descricao.textValue());
        l.muda = l.novo != l.descricao.textValue();
        l.chave = chaveGrupo(l);
        if (++repeticoes[l.chave] == 1 && l.muda)
            ++grupos;
    }

    ResultadoFormatacao r;
    r.linhas = int(linhas.size());
    view.setMinimoTermometro(0);
    view.setMaximoTermometro(r.linhas);
    view.setProgressoTermometro(0);
    view.processaMensagens();
    ComandoExclusivo::verificaCancelamento();

    // The rows are stored in short transactions, committed before any message
    // is shown and before the window processes its messages: a few times a
    // second, so every row is in the database moments after it was formatted.
    Gravacao gravacao(view, dm.sqlcon1, repeticoes, grupos, r);
    for (int i = 0; i < r.linhas; ++i) {
        gravacao.linha(linhas[size_t(i)]);
        view.setProgressoTermometro(i + 1);
        gravacao.pausaSeHora(i + 1 == r.linhas);
    }
    gravacao.termina();

    arrumacao.dismiss();
    view.escondeTermometro();
    dm.DCB.close();
    if (r.falhas == 0)
        modal().showMessage(QStringLiteral("Procedimento concluído com sucesso!!!"), MessageIcon::Information);
    else
        ShowMessage(mensagemConclusaoComFalhas(r));
    return r;
}

} // namespace velix
