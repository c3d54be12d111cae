/*
 * Rebuilds one pharmacy's month book inside a single transaction. reconstroiLivro takes the lock
 * and empties the book through abreReconstrucao, then asks the selection for the orders.
 * gravaLivro writes the missing prescribed counts and then the book rows, and the transaction
 * commits only if no cancellation was asked for. A process-wide stage observer, set with
 * defineObservadorDeEtapas, is called as each stage is reached. A lost connection is rethrown with
 * a message chosen by when it happened: during the commit the outcome is unknown, and after it
 * (depoisDeGravado) the book is stored.
 */
#include "book/reconstrucao.h"

#include "book/dadosmes.h"
#include "book/escritalivro.h"
#include "book/linhalivro.h"
#include "book/livrogravado.h"
#include "book/travalivro.h"
#include "data/espera.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "platform/ritmo.h"

namespace velix {
namespace {

// A function-local static, built on first use and shared by every caller in the process. No lock
// guards it here.
ObservadorDeEtapas &observadorDeEtapas()
{
    static ObservadorDeEtapas observador;
    return observador;
}

} // namespace

ObservadorDeEtapas defineObservadorDeEtapas(ObservadorDeEtapas observador)
{
    // The current observer is moved out before the new one is moved in, so the caller gets back
    // exactly what was installed and can reinstall it later.
    ObservadorDeEtapas anterior = std::move(observadorDeEtapas());
    observadorDeEtapas() = std::move(observador);
    return anterior;
}

void passaPelaEtapa(EtapaDoLivro etapa)
{
    // An empty std::function converts to false, so nothing runs while no observer is installed.
    if (const ObservadorDeEtapas &o = observadorDeEtapas())
        o(etapa);
}

// %2 adds "s" unless linhas is 1: 1 gives "1 linha", while 0 or 3 give "0 linhas" or "3 linhas".
QString mensagemLivroGravado(int linhas)
{
    return QStringLiteral("O livro do mês já estava gravado quando isso aconteceu: %1 linha%2 do livro (tabela VELIX6) e "
                          "as quantidades prescritas que faltavam nas fórmulas do mês (tabela PEDIFORM). Não é "
                          "preciso preparar o livro de novo: ele pode ser impresso de novo em \"Mostrar Livro\" (ou "
                          "conferido em \"Inconsistências\") quando o servidor voltar a responder; o programa se "
                          "conecta de novo sozinho.")
        .arg(linhas)
        .arg(linhas == 1 ? QString() : QStringLiteral("s"));
}

QString mensagemGravacaoIncerta()
{
    return QStringLiteral("Isso aconteceu enquanto o servidor confirmava a gravação do livro do mês, e o programa não "
                          "tem como saber se ele chegou a gravá-lo: ou o livro inteiro foi gravado (as linhas e as "
                          "quantidades prescritas que faltavam), ou nada foi alterado e o livro anterior continua "
                          "como estava. Quando o servidor voltar a responder (o programa se conecta de novo sozinho), "
                          "veja o livro em \"Mostrar Livro\": se não for o do mês, prepare o livro de novo.");
}

// Only ConexaoPerdida is rewrapped, keeping oQueHouve() and the original as its cause. Every other
// exception leaves unchanged.
void depoisDeGravado(int linhas, const std::function<void()> &passo)
{
    try {
        passo();
    } catch (const ConexaoPerdida &e) {
        throw ConexaoPerdida(e.oQueHouve(), mensagemLivroGravado(linhas), e);
    }
}

void gravaLinhaLivroVazio(SQLConnection &con, const QString &cnpj)
{
    // Built once per process. Each column of colunasDoLivroVazio gets a literal blank, and the
    // CNPJ is the only bound parameter. With three such columns c1, c2, c3 the text is "INSERT
    // INTO VELIX6 (c1, c2, c3, <cnpj column>) VALUES (' ', ' ', ' ', ?)".
    static const QString insert = []() -> QString {
        QStringList colunas, valores;
        for (ColunaLivro c : colunasDoLivroVazio()) {
            colunas << colunaDoLivro(c).nome;
            valores << QStringLiteral("' '");
        }
        colunas << colunaDoLivro(ColunaLivro::Cnpj).nome;
        valores << QStringLiteral("?");
        return QStringLiteral("INSERT INTO VELIX6 (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
               + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
    }();
    // The CNPJ is cut to its column's width before binding, and the row count is not requested.
    con.execute(insert, {Value::text(cut(cnpj, colunaDoLivro(ColunaLivro::Cnpj).largura))},
                SQLConnection::RowCount::NotAsked);
}

LivroReconstruido gravaLivro(SQLConnection &con, LivroView &janela, const std::vector<PedidoDoLivro> &pedidos,
                             const ModoReconstrucao &modo, const QString &cnpj)
{
    // Only orders that receive formulas give keys, so DadosMes reads nothing for the others.
    // modo.laboratorio can narrow the formulas further.
    std::vector<ChavePedido> chaves;
    for (const PedidoDoLivro &p : pedidos)
        if (p.recebe)
            chaves.push_back({p.estacao, p.npedido, p.data});
    DadosMes mes = DadosMes::le(con, chaves, modo.laboratorio);
    LivroReconstruido r;

    // The prescribed counts the walk will need written back, in blocks.
    {
        // These are pointers into mes, which is a local that outlives this block. They are written
        // back before the Escrita stage is announced.
        std::vector<FormulaMes *> comLinhas;
        for (const PedidoDoLivro &p : pedidos)
            if (p.recebe)
                for (FormulaMes &f : mes.formulas(p.estacao, p.npedido))
                    if (recebeLinhas(f))
                        comLinhas.push_back(&f);
        r.prescritasPreenchidas = gravaPrescritasAusentes(con, comLinhas);
    }
    passaPelaEtapa(EtapaDoLivro::Escrita);

    LivroGravado livro(con);
    livro.reserva(mes.quantidadeLinhas());
    // compasso.hora() is checked after every formula and after every order, so an order with many
    // formulas still refreshes the panel.
    Ritmo compasso;
    int visitados = 0;
    QString legenda;
    // The progress is the number of orders visited, and the caption changes only once some order
    // has set one. verificaCancelamento may throw here, which leaves the transaction without a
    // commit.
    const auto mostra = [&] {
        janela.setProgressoTermometro(visitados);
        if (!legenda.isEmpty())
            janela.setLegendaTermometro(legenda);
        janela.repintaTermometro();
        if (modo.processaMensagens)
            janela.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
    };
    for (const PedidoDoLivro &p : pedidos) {
        // Every order counts, including those that receive nothing, so the progress ends at
        // pedidos.size().
        ++visitados;
        // Only orders typed exactly "Pedido" replace the caption; any other order keeps the
        // previous one.
        if (p.ehPedido)
            legenda = p.legenda();
        if (p.recebe)
            for (FormulaMes &f : mes.formulas(p.estacao, p.npedido)) {
                r.escritas += escreveFormula(con, livro, f, p.medico, p.crm, cnpj);
                if (compasso.hora())
                    mostra();
            }
        if (compasso.hora())
            mostra();
    }
    // The last refresh ignores the pace, so the panel always ends on the final count. This refresh
    // processes no messages and does no cancellation check.
    janela.setProgressoTermometro(visitados);
    if (!legenda.isEmpty())
        janela.setLegendaTermometro(legenda);
    janela.repintaTermometro();

    // The rows for the check, in book order, as this transaction wrote them.
    r.linhas = livro.paraVerificar(janela.ordemVelix6(), cnpj);

    // A month without rows: the empty-book row, under the same lock.
    if (modo.linhaVazia && r.escritas == 0)
        gravaLinhaLivroVazio(con, cnpj);

    return r;
}

LivroReconstruido reconstroiLivro(LivroView &janela, SQLConnection &con, const QString &cnpj,
                                  const ModoReconstrucao &modo, const SelecaoDoLivro &seleciona)
{
    // Lives until the function returns, so every wait on a held row, including during the commit,
    // is shown in the panel.
    const EsperaNoTermometro espera(janela, modo.processaMensagens);
    passaPelaEtapa(EtapaDoLivro::Trava);
    // From here to the commit, any exception leaves scope without a commit.
    TransactionScope scope = abreReconstrucao(con, janela.ordemVelix6(), cnpj);
    // seleciona runs only after the book has been locked and emptied, inside the same transaction.
    const LivroReconstruido r = gravaLivro(con, janela, seleciona(), modo, cnpj);

    // Nothing is committed once the program has been asked to end.
    ComandoExclusivo::verificaCancelamento();
    // Only the commit is wrapped: a connection lost there means the server may or may not have
    // stored the book.
    try {
        passaPelaEtapa(EtapaDoLivro::Confirmacao);
        scope.commit();
    } catch (const ConexaoPerdida &e) {
        throw ConexaoPerdida(e.oQueHouve(), mensagemGravacaoIncerta(), e);
    }
    // r reaches the caller only after a successful commit.
    return r;
}

} // namespace velix
