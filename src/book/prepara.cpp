/*
 * Runs "Preparar Livro". actPrepararLivroExecute turns the registration month into a first and
 * last day, stores them in PERIODO and calls prepara_velix6. That function closes the order and
 * book datasets, then hands reconstroiLivro the selection step seleciona, which shows progress,
 * writes the SQL trace and returns the orders that enter the book. Once the rebuild has stored the
 * book, the check and the print run through depoisDeGravado, with the exclusive command held
 * throughout.
 */
#include "book/prepara.h"

#include "book/impressao.h"
#include "book/inconsistencias.h"
#include "book/periodo.h"
#include "book/reconstrucao.h"
#include "book/selecao.h"
#include "data/udm.h"
#include "data/udm2.h"
#include "platform/arquivo.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/exclusivo.h"
#include "platform/modal.h"
#include "platform/paths.h"
#include "platform/programa.h"

#include <QScopeGuard>

#include <optional>

namespace velix {
namespace {

// The trace of the last order selection, one line ended by CR LF, written
// whole or not at all.
void gravaTraco(const QString &sql)
{
    gravaArquivoInteiro(rootPath(QStringLiteral("SQL1.txt")), QByteArray(toCp1252(sql) + "\r\n"));
}

// The order selection's failure, told once the rebuild's transaction has
// been rolled back.
struct SelecaoInterrompida {
    QString mensagem;
};

} // namespace

void prepara_velix6(LivroView &janela, const QDateTime &DataInicial, const QDateTime &DataFinal)
{
    // Lives until the function returns, so the check and print also run under it.
    ComandoExclusivo exclusivo(QStringLiteral("a preparação do livro"));
    TDM &dm = DM();
    SQLConnection &con = dm.sqlcon1;
    const QString cnpj = CNPJLoja;

    dm.cdsPedidos.close();
    dm.cdsPediform.close();
    dm.cdsCompedid.close();
    dm.VELIX6.close();

    // A failed rebuild leaves no book rows open that the database no longer holds.
    bool gravado = false;
    // Closes VELIX6 on any exit before the rebuild is stored, including an exception from
    // reconstroiLivro; once gravado is set it does nothing.
    const auto fecha = qScopeGuard([&] {
        if (!gravado)
            dm.VELIX6.close();
    });
    PainelDoComando painel(janela);

    const auto seleciona = [&]() -> std::vector<PedidoDoLivro> {
        janela.posicionaTermometro(LugarDoLivro::Preparacao);
        janela.setProgressoTermometro(0);
        janela.setLegendaTermometro(QStringLiteral("Verificação Inicial em Pedidos"));
        painel.mostra();
        janela.processaMensagens();
        // Checks for a cancellation before the select runs.
        ComandoExclusivo::verificaCancelamento();

        const QString sql = selecaoPedidos(DataInicial.date(), DataFinal.date(), dm.PegaLaboratorio(cnpj));
        dm.sqldsPedidos.setCommandText(sql);
        gravaTraco(sql);

        QueryResult pedidos;
        try {
            // Every exception kind is caught and turned into one message, so the catch around
            // reconstroiLivro shows it instead of letting it propagate.
            pedidos = con.select(sql);
        } catch (...) {
            const ErrorReport erro = describeCurrentException(QStringLiteral("Prepara_Velix6"));
            throw SelecaoInterrompida{QStringLiteral("[Prepara_Velix6] UM ERRO NÃO TRATADO FOI GERADO!!!\rErro encontrado: ")
                                      + erro.message + QStringLiteral("\rClasse: ") + erro.kind
                                      + QStringLiteral("\rLinha: 2231.")};
        }
        std::vector<PedidoDoLivro> doLivro = pedidosDoLivro(pedidos, PedidosQueEntram::Pedidos);

        // The progress maximum is the number of selected rows, not of the orders pedidosDoLivro
        // keeps.
        janela.setMaximoTermometro(int(pedidos.rows.size()));
        janela.repintaTermometro();
        janela.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
        return doLivro;
    };
    std::optional<LivroReconstruido> livro;
    try {
        livro.emplace(reconstroiLivro(janela, con, cnpj, {.processaMensagens = true, .linhaVazia = true}, seleciona));
    } catch (const SelecaoInterrompida &e) {
        painel.esconde();
        ShowMessage(e.mensagem);
        return;
    }
    gravado = true;

    // From here on the book is stored, whatever happens.
    const int escritas = livro->escritas;
    depoisDeGravado(escritas, [&] {
        passaPelaEtapa(EtapaDoLivro::Verificacao);
        Verifica_Inconsistencias(janela, livro->escritas, livro->linhas);
        // The kept rows are released once the check has used them, before printing.
        livro.reset();

        dm.DCB.close();
        dm.VELIX6.close();
        dm.cdsPedidos.close();
        dm.cdsPediform.close();
        dm.cdsCompedid.close();
        painel.esconde();
        janela.Habilita_Botoes_Relatorios();

        passaPelaEtapa(EtapaDoLivro::Impressao);
        ImprimeLivroPreparado(janela);
    });
}

void actPrepararLivroExecute(LivroView &janela)
{
    TDM &dm = DM();
    dm.AbreDadosGer();
    const QString ano = cut(dm.DadosGer.fieldByName(QStringLiteral("Exercicio")).asString(), 4);
    const QString mes = cut(dm.DadosGer.fieldByName(QStringLiteral("Mes")).asString(), 10);
    dm.DadosGer.close();
    if (ano.isEmpty() || mes.isEmpty()) {
        ShowMessage(QStringLiteral("Favor configurar o período do livro antes de continuar."));
        return;
    }

    // An unknown month gives empty texts, so converteData throws ConvertError here before PERIODO
    // is touched.
    const DiasDoMes dias = diasDoMes(mes, ano);
    const QDate primeiro = converteData(dias.primeiro);
    const QDate ultimo = converteData(dias.ultimo);

    ClientDataSet &periodo = DM2().Periodo;
    periodo.open();
    // The first row is reused; a new one is added only when the table is empty.
    if (periodo.isEmpty())
        periodo.insert();
    else
        periodo.edit();
    periodo.fieldByName(QStringLiteral("DATAINICIAL")).setAsDate(primeiro);
    periodo.fieldByName(QStringLiteral("DATAFINAL")).setAsDate(ultimo);
    try {
        periodo.post();
    } catch (const RegistroEmUso &e) {
        // Its rows as read may no longer be the table's: read again next time.
        periodo.cancelUpdates();
        periodo.close();
        throw RegistroEmUso(mensagemPeriodoEmUso(), e);
    }

    // The dates are read back from the posted fields rather than passed as computed.
    prepara_velix6(janela, periodo.fieldByName(QStringLiteral("DATAINICIAL")).asDateTime(),
                   periodo.fieldByName(QStringLiteral("DATAFINAL")).asDateTime());

    periodo.close();
    janela.Habilita_Botoes_Relatorios();
}

} // namespace velix
