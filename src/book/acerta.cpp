/*
 * Runs the prescribed-capsule correction. It reads the book month from DadosGer, then rebuilds the
 * book through reconstroiLivro with a callback that supplies the month's orders and sets the
 * laboratory. Afterwards it checks the written rows and sets the status line. periodoAcerto and
 * situacaoDoAcerto are its side-effect-free pieces. The callback assigns the same local variable
 * that ModoReconstrucao points to, so that value is set by the time the callback returns.
 */
#include "book/acerta.h"

#include "book/inconsistencias.h"
#include "book/periodo.h"
#include "book/reconstrucao.h"
#include "book/selecao.h"
#include "book/travalivro.h"
#include "data/udm.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"

#include <QScopeGuard>

#include <algorithm>

namespace velix {

std::pair<QDate, QDate> periodoAcerto(const QString &exercicio, const QString &mes)
{
    const DiasDoMes dias = diasDoMes(cut(mes, 10), cut(exercicio, 4), Fevereiro::Dia28);
    return {converteData(dias.primeiro), converteData(dias.ultimo)};
}

QString situacaoDoAcerto(int preenchidas)
{
    // A negative count falls through to the plural text, e.g. -1 gives "-1 quantidades prescritas
    // preenchidas".
    if (preenchidas == 0)
        return QStringLiteral("Nenhuma quantidade prescrita preenchida");
    if (preenchidas == 1)
        return QStringLiteral("1 quantidade prescrita preenchida");
    return QStringLiteral("%1 quantidades prescritas preenchidas").arg(preenchidas);
}

void Acerta_Caps_Prescrita(LivroView &janela)
{
    ComandoExclusivo exclusivo(QStringLiteral("a correção das quantidades prescritas"));
    TDM &dm = DM();
    SQLConnection &con = dm.sqlcon1;
    const QString cnpj = CNPJLoja;

    // The month, before anything changes.
    dm.AbreDadosGer();
    const QString exercicio = dm.DadosGer.fieldByName(QStringLiteral("EXERCICIO")).asString();
    const QString mes = dm.DadosGer.fieldByName(QStringLiteral("MES")).asString();
    dm.DadosGer.close();
    // Computed before the guard and the panel exist, so a month name that periodoAcerto cannot
    // turn into dates throws with nothing shown and only DadosGer touched.
    const std::pair<QDate, QDate> periodo = periodoAcerto(exercicio, mes);
    const QDate primeiro = periodo.first, ultimo = periodo.second;

    // Closes the six datasets the rebuild and the check may leave open, on every exit including a
    // throw.
    const auto fecha = qScopeGuard([&dm] {
        for (ClientDataSet *ds : {&dm.DCB, &dm.VELIX6, &dm.Componen, &dm.cdsPedidos, &dm.cdsPediform, &dm.cdsCompedid})
            ds->close();
    });
    PainelDoComando painel(janela);

    // The formulas the data module loads for an order: those of the store's
    // laboratory (read under the book's lock, with the orders). The correction
    // repaints its panel but processes no other message.
    QString laboratorio;
    // The pointer is to the local above, which stays empty until the callback fills it just before
    // returning.
    const ModoReconstrucao modo{.processaMensagens = false, .laboratorio = &laboratorio};
    const LivroReconstruido livro = reconstroiLivro(janela, con, cnpj, modo, [&] {
        // Every order of the month.
        const QString sql = selecaoPedidosDoMes(primeiro, ultimo);
        dm.cdsPedidos.close();
        dm.sqldsPedidos.setCommandText(sql);
        const QueryResult pedidos = con.select(sql);
        std::vector<PedidoDoLivro> doLivro = pedidosDoLivro(pedidos, PedidosQueEntram::PedidosComNped);

        // The report buffer.
        janela.setMemo1(cabecalhoInconsistencias().join(QLatin1Char('\n')));

        // Counting the orders typed "Pedido".
        janela.posicionaTermometro(LugarDoLivro::Correcao);
        // The bar first spans all the month's rows. It is then filled to the number of orders
        // typed "Pedido", with that number as its maximum, and then emptied for the verification
        // pass.
        janela.setMaximoTermometro(int(pedidos.rows.size()));
        painel.mostra();
        janela.setLegendaTermometro(QStringLiteral("Verificação Inicial em \"Pedidos\""));
        janela.repintaTermometro();
        const auto pedido = [](const PedidoDoLivro &p) { return p.ehPedido; };
        const int contagem = int(std::count_if(doLivro.begin(), doLivro.end(), pedido));
        janela.setProgressoTermometro(contagem);
        janela.setMaximoTermometro(contagem);
        janela.repintaTermometro();
        janela.setLegendaTermometro(QStringLiteral("Verificando Pedidos"));
        janela.repintaTermometro();
        janela.setProgressoTermometro(0);
        janela.repintaTermometro();
        // Assigned as the callback's last step, so the value modo points to is set when the orders
        // are handed back.
        laboratorio = dm.PegaLaboratorio(cnpj);
        return doLivro;
    });

    // The check of the rows; datasets closed by `fecha`, the panel hidden by `painel`.
    depoisDeGravado(livro.escritas, [&] {
        passaPelaEtapa(EtapaDoLivro::Verificacao);
        Verifica_Inconsistencias(janela, livro.escritas, livro.linhas, false);
    });
    // Reached only when nothing above threw; a count of 0 gives the "Nenhuma" text.
    janela.setSituacao(situacaoDoAcerto(livro.prescritasPreenchidas));
}

} // namespace velix
