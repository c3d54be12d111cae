#include "book/impressao.h"

#include "book/entrega.h"
#include "book/linhalivro.h"
#include "book/ordemlivro.h"
#include "book/periodo.h"
#include "data/sqltext.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "platform/programa.h"
#include "report/datasetconnection.h"
#include "report/uRM.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <algorithm>

namespace velix {
namespace {

// A field is blank when its text without blanks is empty (null included).
bool emBranco(ClientDataSet &dataSet, const char *field)
{
    return dataSet.fieldByName(QLatin1String(field)).asString().remove(QLatin1Char(' ')).isEmpty();
}

// The book holds only the empty-book row.
bool soLinhaVazia(ClientDataSet &livro)
{
    return livro.recordCount() == 1 && emBranco(livro, "DESCRICAO") && emBranco(livro, "DCB");
}

// The book's name from the open registration data.
DocumentName nomeDoLivroAberto(TipoLivro tipo)
{
    ClientDataSet &dadosGer = DM().DadosGer;
    if (!dadosGer.active() || dadosGer.isEmpty())
        return nomeDoLivro(tipo, QString(), QString(), QString());
    const auto campo = [&](const char *nome) { return dadosGer.fieldByName(QLatin1String(nome)).asString(); };
    QString farmacia = campo("FIRMA").trimmed();
    if (farmacia.isEmpty())
        farmacia = campo("FARMACIA");
    return nomeDoLivro(tipo, campo("MES"), campo("EXERCICIO"), farmacia);
}

// Runs a report over the data module's book rows and registration data; the
// connections point at them only while the report runs.
void executa(const QString &report, TipoLivro tipo = TipoLivro::Oficial)
{
    TDM &dm = DM();
    const DocumentName nome = nomeDoLivroAberto(tipo);
    TRM &modulo = reportModule();
    DataSetConnection velix6(dm.VELIX6);
    DataSetConnection dadosGer(dm.DadosGer);
    modulo.rvdsVELIX6.DataSet = &velix6;
    modulo.rvdsDadosGer.DataSet = &dadosGer;
    const auto solta = qScopeGuard([&modulo] {
        modulo.rvdsVELIX6.DataSet = nullptr;
        modulo.rvdsDadosGer.DataSet = nullptr;
    });
    modulo.rvprjct1.execute(report, nome);
}

// The official book ("rptOficial" or "vazio"): handed in two copies, so its
// preview proposes two, collated (more when more were chosen in "Configurar
// Impressora"), and offers "Registrar entrega do livro" for the pages shown.
void executaOficial(const QString &report, LivroView &janela)
{
    PrinterChoice &impressora = reportModule().rvsystm1.Printer;
    const PrinterChoice escolhida = impressora;
    impressora.copies = std::max(2, escolhida.copies);
    impressora.collate = true;
    const auto volta = qScopeGuard([&impressora, escolhida] { impressora = escolhida; });
    EntregaView *entrega = dynamic_cast<EntregaView *>(&janela);
    const PreviewActionScope registrar({QStringLiteral("Registrar entrega do livro"),
                                        [report, entrega](const ReportDocument &documento) {
                                            registraDoPreview(documento, report, entrega);
                                        }});
    executa(report);
}

} // namespace

DocumentName nomeDoLivro(TipoLivro tipo, const QString &mes, const QString &exercicio, const QString &farmacia)
{
    const QString m = mes.trimmed();
    const QString ano = cut(exercicio, 4).trimmed();
    const QString f = farmacia.trimmed();
    const QString traco = QStringLiteral(" – ");
    QString titulo = QStringLiteral("Livro B2");
    const QString periodo = QString(m + QLatin1Char(' ') + ano).trimmed();
    if (!periodo.isEmpty())
        titulo += traco + periodo;
    if (!f.isEmpty())
        titulo += traco + f;
    QString arquivo = QStringLiteral("livro-b2");
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (digitos.match(ano).hasMatch()) {
        arquivo += QLatin1Char('-') + ano;
        const QString primeiro = diasDoMes(m, ano).primeiro;
        if (!primeiro.isEmpty())
            arquivo += QLatin1Char('-') + primeiro.mid(3, 2);
    }
    if (tipo == TipoLivro::Detalhamento) {
        titulo += traco + QStringLiteral("Detalhamento");
        arquivo += QStringLiteral("-detalhamento");
    }
    return {titulo, arquivo + QStringLiteral(".pdf")};
}

void LivroOficial1Click(LivroView &janela)
{
    DM().AbreDadosGer();
    Abre_Livro(janela.ordemVelix6());
    ClientDataSet &livro = DM().VELIX6;
    livro.first();
    reportModule().rvprjct1.close();
    // DESCRICAO is tested before DCB.
    const bool vazio = soLinhaVazia(livro);
    executaOficial(vazio ? QStringLiteral("vazio") : QStringLiteral("rptOficial"), janela);
    DM().DadosGer.close();
    janela.Habilita_Botoes_Relatorios();
}

void LivroNsdosPedidos1Click(LivroView &janela)
{
    DM().AbreDadosGer();
    Abre_Livro(janela.ordemVelix6());
    executa(QStringLiteral("rptDetalha"), TipoLivro::Detalhamento);
    DM().DadosGer.close();
    janela.Habilita_Botoes_Relatorios();
}

void MostrarLivro1Click(LivroView &janela)
{
    LivroOficial1Click(janela);
}

void ImprimeLivroPreparado(LivroView &janela)
{
    DM().AbreDadosGer();
    Abre_Livro(janela.ordemVelix6());
    reportModule().rvprjct1.close();
    // A month without rows: the preparation stored the empty-book row in its
    // own transaction. A book found empty all the same gets it now.
    ClientDataSet &livro = DM().VELIX6;
    if (livro.isEmpty()) {
        // CNPJ is filled in when the row is added.
        livro.append();
        for (ColunaLivro c : colunasDoLivroVazio())
            livro.fieldByName(colunaDoLivro(c).nome).setAsString(QStringLiteral(" "));
        livro.post();
    }
    executaOficial(soLinhaVazia(livro) ? QStringLiteral("vazio") : QStringLiteral("rptOficial"), janela);
}

} // namespace velix
