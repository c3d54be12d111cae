#include "book/reconstrucao.h"

#include "book/dadosmes.h"
#include "book/escritalivro.h"
#include "book/livrogravado.h"
#include "book/travalivro.h"
#include "data/espera.h"
#include "platform/exclusivo.h"
#include "platform/ritmo.h"

namespace velix {

LivroReconstruido gravaLivro(std::optional<TransactionScope> &scope, SQLConnection &con, LivroView &janela,
                             const std::vector<PedidoDoLivro> &pedidos, const ModoReconstrucao &modo,
                             const QString &cnpj)
{
    std::vector<ChavePedido> chaves;
    for (const PedidoDoLivro &p : pedidos)
        if (p.recebe)
            chaves.push_back({p.estacao, p.npedido, p.data});
    DadosMes mes = DadosMes::le(con, chaves, modo.laboratorio);
    LivroReconstruido r;

    // The prescribed counts the walk will need written back, in blocks.
    {
        std::vector<FormulaMes *> comLinhas;
        for (const PedidoDoLivro &p : pedidos)
            if (p.recebe)
                for (FormulaMes &f : mes.formulas(p.estacao, p.npedido))
                    if (recebeLinhas(f))
                        comLinhas.push_back(&f);
        r.prescritasPreenchidas = gravaPrescritasAusentes(con, comLinhas);
    }

    LivroGravado livro(con);
    livro.reserva(mes.quantidadeLinhas());
    Ritmo compasso;
    int visitados = 0;
    QString legenda;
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
        ++visitados;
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
    janela.setProgressoTermometro(visitados);
    if (!legenda.isEmpty())
        janela.setLegendaTermometro(legenda);
    janela.repintaTermometro();

    // The rows for the check, in book order, as this transaction wrote them.
    r.linhas = livro.paraVerificar(janela, cnpj);

    // A month without rows: the empty-book row, under the same lock.
    if (modo.linhaVazia && r.escritas == 0)
        gravaLinhaLivroVazio(con, cnpj);

    // Nothing is committed once the program has been asked to end.
    ComandoExclusivo::verificaCancelamento();
    scope->commit();
    return r;
}

std::optional<LivroReconstruido> reconstroiLivro(LivroView &janela, SQLConnection &con, const QString &cnpj,
                                                 const ModoReconstrucao &modo, const SelecaoDoLivro &seleciona)
{
    const EsperaNoTermometro espera(janela, modo.processaMensagens);
    std::optional<TransactionScope> scope;
    abreReconstrucao(scope, con, janela, cnpj);
    const std::optional<std::vector<PedidoDoLivro>> pedidos = seleciona(scope);
    if (!pedidos)
        return std::nullopt;
    return gravaLivro(scope, con, janela, *pedidos, modo, cnpj);
}

} // namespace velix
