/*
 * Checks book rows for missing or impossible values, writes the findings to an error report file,
 * and follows a report line back to its row. leLinhasLivro reads DM().VELIX6 into LinhaExaminada
 * entries. achadosDaLinha turns each entry into finding lines using the table of verificacoes(),
 * and Verifica_Inconsistencias collects them under cabecalhoInconsistencias() into Memo1 and the
 * file. achadoNoLivro works the other way: it splits a report line into identification and message
 * using the same table, then matches the line against rows read again. The table's order ties the
 * checks, the finding's index and the panel's explanation together.
 */
#include "book/inconsistencias.h"

#include "book/linhalivro.h"
#include "book/ordemlivro.h"
#include "data/dataset.h"
#include "data/udm.h"
#include "platform/arquivo.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/exclusivo.h"
#include "platform/paths.h"
#include "platform/ritmo.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>

namespace velix {
namespace {

// Checks 10 and 11 use this. linhaLivro writes a count as "<number> <form>", so a count of 0 gives
// "0 CAP" and is flagged, while "10 CAP" begins with '1' and is not; an empty text gives no
// finding.
bool comecaComZero(const QString &quantidade)
{
    return !quantidade.isEmpty() && quantidade.at(0) == QLatin1Char('0');
}

// Memo1 holds the report's lines separated by line breaks.
QString textoDoMemo(const QStringList &linhas)
{
    return linhas.join(QLatin1Char('\n'));
}

// The lines of a text file: CR LF, CR or LF end a line; a break at the very
// end opens no further line.
QString textoDoArquivo(const QString &conteudo)
{
    // Built once. The alternatives are tried in this order, so CR LF counts as one break, not two.
    static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
    QStringList linhas = conteudo.split(quebra);
    // gravaInconsistencias ends every line with CR LF, so the split leaves one empty piece at the
    // end; dropping it makes the shown text hold exactly the lines written.
    if (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    return linhas.join(QLatin1Char('\n'));
}

} // namespace

QStringList cabecalhoInconsistencias()
{
    const QString titulo = QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA");
    // The rule is as long as the title in UTF-16 units. The third line is two blanks; like the
    // title and the rule, it ends in no message, so achadoNoLivro never takes it as a finding.
    return {titulo, QString(titulo.size(), QLatin1Char('=')), QStringLiteral("  ")};
}

LinhaLivro leLinhaLivro(ClientDataSet &livro)
{
    using C = ColunaLivro;
    // Columns are looked up by their catalogue name from colunaDoLivro, not by position; the
    // integer reads of NPEDIDO and NFORMULA are the conversions that can throw.
    const auto campo = [&](C c) -> Field & { return livro.fieldByName(colunaDoLivro(c).nome); };
    const auto texto = [&](C c) { return campo(c).asString(); };
    LinhaLivro l;
    l.dcb = texto(C::Dcb);
    l.descricao = texto(C::Descricao);
    l.medicamento = texto(C::Medicamento);
    l.apresentacao = texto(C::Apresentacao);
    l.numeroNotificacao = texto(C::Notificacao);
    l.data = campo(C::Data).asDate();
    l.medico = texto(C::Medico);
    l.crm = texto(C::Crm);
    l.qdePrescricao = texto(C::QdePrescricao);
    l.qdeDispensada = texto(C::QdeDispensada);
    l.estacao = texto(C::Estacao);
    l.npedido = campo(C::Npedido).asInteger();
    l.nformula = campo(C::Nformula).asInteger();
    return l;
}

QString identificacaoLinha(const LinhaLivro &linha)
{
    // Example: ESTACAO "01", NPEDIDO 4711 and NFORMULA 2 give "01.4711.2". achadoNoLivro takes
    // only an identification without blanks, so a line whose ESTACAO holds a blank is not taken as
    // a finding there.
    return linha.estacao + QLatin1Char('.') + QString::number(linha.npedido) + QLatin1Char('.')
           + QString::number(linha.nformula);
}

const std::vector<Verificacao> &verificacoes()
{
    static const QString pedidos = QStringLiteral("no cadastro de pedidos do KORVANTE");
    static const QString deNovo = QStringLiteral(" e prepare o livro de novo.");
    // Built on the first call. Each mensagem keeps its leading blank because it is appended
    // directly to the identification and cut off again by its length in achadoNoLivro. The entries
    // must stay in the order of the array in achadosDaLinha.
    static const std::vector<Verificacao> tabela{
        {QStringLiteral(" \"DCB\" não encontrado"),
         QStringLiteral("O componente da lista B2 não tem código DCB: informe o DCB no cadastro de componentes do "
                        "KORVANTE") + deNovo},
        {QStringLiteral(" \"Descrição\" não encontrada"),
         QStringLiteral("O código DCB do componente não tem descrição: cadastre-a na tabela DCB do KORVANTE") + deNovo},
        {QStringLiteral(" \"Medicamento\" não encontrado"),
         QStringLiteral("A linha do livro está sem o medicamento: prepare o livro de novo.")},
        {QStringLiteral(" \"Apresentação\" não encontrada"),
         QStringLiteral("A linha está sem a forma farmacêutica e a quantidade: confira a fórmula ") + pedidos + deNovo},
        {QStringLiteral(" \"Nº Notificação\" não encontrado"),
         QStringLiteral("A fórmula está sem o número da notificação de receita: informe-o na fórmula, ") + pedidos
             + QLatin1Char(',') + deNovo},
        {QStringLiteral(" \"Data Prescrição\" maior que a data atual."),
         QStringLiteral("A data da prescrição é posterior a hoje: corrija-a na fórmula, ") + pedidos + QLatin1Char(',')
             + deNovo},
        {QStringLiteral(" \"Data Prescrição\" não informada."),
         QStringLiteral("A fórmula está sem a data da prescrição: informe-a na fórmula, ") + pedidos + QLatin1Char(',')
             + deNovo},
        {QStringLiteral(" \"Médico\" não encontrado"),
         QStringLiteral("O pedido está sem o nome do médico que prescreveu: informe-o no pedido, ") + pedidos
             + QLatin1Char(',') + deNovo},
        {QStringLiteral(" \"CRM\" não encontrado"),
         QStringLiteral("O pedido está sem o CRM do médico que prescreveu: informe-o no pedido, ") + pedidos
             + QLatin1Char(',') + deNovo},
        {QStringLiteral(" \"Qde. Prescrita\" não encontrada"),
         QStringLiteral("A fórmula está sem a quantidade de cápsulas prescrita: informe-a na fórmula, ") + pedidos
             + QStringLiteral(", ou use \"Acertar Qde. Caps. Prescrita\" (menu deste painel), que a preenche com a "
                              "quantidade dispensada.")},
        {QStringLiteral(" \"Qde. Dispensada\" não encontrada"),
         QStringLiteral("A fórmula está sem a quantidade de cápsulas dispensada: informe-a na fórmula, ") + pedidos
             + QLatin1Char(',') + deNovo},
    };
    return tabela;
}

QStringList achadosDaLinha(const LinhaLivro &l, const QDate &hoje)
{
    const std::vector<Verificacao> &v = verificacoes();
    // Parallel to verificacoes(): entry i says whether check i fires, so a new check needs an
    // entry here and one in the table at the same position. An invalid date fires only check 7,
    // never check 6.
    const bool encontrado[] = {
        l.dcb.isEmpty(),
        l.descricao.isEmpty(),
        l.medicamento.isEmpty(),
        l.apresentacao.isEmpty(),
        l.numeroNotificacao.isEmpty(),
        l.data.isValid() && l.data > hoje,
        !l.data.isValid(),
        l.medico.isEmpty(),
        l.crm.isEmpty(),
        comecaComZero(l.qdePrescricao),
        comecaComZero(l.qdeDispensada),
    };
    QString id;   // formed for the first finding
    QStringList achados;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!encontrado[i])
            continue;
        if (id.isEmpty())
            id = identificacaoLinha(l);
        // A row can give several lines, all with the same identification, in table order.
        achados << id + v[i].mensagem;
    }
    return achados;
}

std::optional<AchadoNoLivro> achadoNoLivro(const QStringList &relatorio, int indice,
                                           const std::vector<LinhaExaminada> &linhas, const QDate &hoje)
{
    if (indice < 0 || indice >= relatorio.size())
        return std::nullopt;
    const QString &texto = relatorio.at(indice);
    const std::vector<Verificacao> &v = verificacoes();
    // Of all the messages the line ends with, the longest is kept, so a message that is a suffix
    // of another cannot claim the line.
    int qual = -1;
    for (int i = 0; i < int(v.size()); ++i)
        if (texto.endsWith(v[size_t(i)].mensagem) && (qual < 0 || v[size_t(i)].mensagem.size() > v[size_t(qual)].mensagem.size()))
            qual = i;
    if (qual < 0)
        return std::nullopt;
    // The text before the message must be the identification, so a text with blanks or no text at
    // all is rejected.
    const QString id = texto.left(texto.size() - v[size_t(qual)].mensagem.size());
    if (id.isEmpty() || id.contains(QLatin1Char(' ')))
        return std::nullopt;

    AchadoNoLivro achado{texto, id, qual, std::nullopt};
    // The same line earlier in the report: this one stands for a later row.
    int anteriores = 0;
    for (int i = 0; i < indice; ++i)
        if (relatorio.at(i) == texto)
            ++anteriores;
    const LinhaLivro *mesmaIdentificacao = nullptr;
    for (const LinhaExaminada &l : linhas) {
        // Unreadable rows are skipped. The first row with this identification is kept as the
        // fallback.
        if (!l || identificacaoLinha(*l) != id)
            continue;
        if (!mesmaIdentificacao)
            mesmaIdentificacao = &*l;
        // The post-decrement counts matches down: with anteriores 1, the first match only lowers
        // it to 0 and the second match is returned.
        if (achadosDaLinha(*l, hoje).contains(texto) && anteriores-- == 0) {
            achado.linha = *l;
            return achado;
        }
    }
    // No row gives this line any more, so the first row with the identification is used; when
    // there is none, camposDoAchado shows only Pedido.
    if (mesmaIdentificacao)
        achado.linha = *mesmaIdentificacao;
    return achado;
}

QList<std::pair<QString, QString>> camposDoAchado(const AchadoNoLivro &achado)
{
    QList<std::pair<QString, QString>> campos;
    if (const std::optional<LinhaLivro> &l = achado.linha) {
        // Example: DCB "01234" and DESCRICAO "ABC" give "01234 – ABC". The blanks around each part
        // are dropped, and a blank DCB leaves the description alone.
        QString substancia = l->dcb.trimmed();
        if (!l->descricao.trimmed().isEmpty())
            substancia += (substancia.isEmpty() ? QString() : QStringLiteral(" – ")) + l->descricao.trimmed();
        campos = {
            {QStringLiteral("Nº Notificação"), l->numeroNotificacao},
            {QStringLiteral("Data Prescrição"),
             l->data.isValid() ? l->data.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            {QStringLiteral("Médico"), l->medico},
            {QStringLiteral("CRM"), l->crm},
            {QStringLiteral("Substância"), substancia},
            {QStringLiteral("Apresentação"), l->apresentacao},
            {QStringLiteral("Qde. Prescrita"), l->qdePrescricao},
            {QStringLiteral("Qde. Dispensada"), l->qdeDispensada},
        };
    }
    // Pedido comes last in both cases and is taken from the report's text, so it shows even when
    // no row was found.
    campos.append({QStringLiteral("Pedido"), achado.identificacao});
    return campos;
}

std::vector<LinhaExaminada> leLinhasLivro(ClientDataSet &livro)
{
    std::vector<LinhaExaminada> linhas;
    for (livro.first(); !livro.eof(); livro.next()) {
        try {
            // An empty entry, rather than none, keeps one entry per dataset row, so the progress
            // count in Verifica_Inconsistencias counts every row.
            linhas.emplace_back(leLinhaLivro(livro));
        } catch (const Error &) {
            // A row that cannot be identified is left out of the report.
            linhas.emplace_back();
        }
    }
    return linhas;
}

QStringList examinaLinhaLivro(const LinhaExaminada &linha, const QDate &hoje)
{
    return linha ? achadosDaLinha(*linha, hoje) : QStringList();
}

QString arquivoInconsistencias()
{
    return rootPath(QStringLiteral("DM.VELIX6.TXT"));
}

void gravaInconsistencias(const QStringList &linhas)
{
    QString conteudo;
    for (const QString &linha : linhas)
        conteudo += linha + QStringLiteral("\r\n");
    gravaArquivoInteiro(arquivoInconsistencias(), toCp1252(conteudo));
}

QString leArquivoInconsistencias()
{
    return textoDoArquivo(readCp1252File(arquivoInconsistencias()));
}

bool abreAchado(const LivroView &livro, AchadoView &view, const QStringList &relatorio, int indice)
{
    // This first call only tests whether the line is a finding, which depends on neither rows nor
    // date. Abre_Livro and the read of all rows therefore run only for real findings, and the
    // second call on the same line always returns a value, so the dereference below holds.
    if (!achadoNoLivro(relatorio, indice, {}, QDate::currentDate()))
        return false;
    Abre_Livro(livro.ordemVelix6());
    const std::optional<AchadoNoLivro> achado =
        achadoNoLivro(relatorio, indice, leLinhasLivro(DM().VELIX6), QDate::currentDate());
    view.mostraAchado(*achado);
    return true;
}

bool mostraArquivoInconsistencias(InconsistenciasView &janela)
{
    if (!QFileInfo::exists(arquivoInconsistencias()))
        return false;
    janela.mostraInconsistencias(leArquivoInconsistencias());
    return true;
}

void Verifica_Inconsistencias(LivroView &janela, int MaximoProgresso)
{
    Verifica_Inconsistencias(janela, MaximoProgresso, leLinhasLivro(DM().VELIX6));
}

void Verifica_Inconsistencias(LivroView &janela, int MaximoProgresso, const std::vector<LinhaExaminada> &linhas,
                              bool processaMensagens)
{
    janela.setMaximoTermometro(MaximoProgresso);
    janela.repintaTermometro();
    janela.setLegendaTermometro(QStringLiteral("Verificando Inconsistência"));
    janela.repintaTermometro();
    janela.setProgressoTermometro(0);
    int examinadas = 0;
    int erros = 0;

    QStringList relatorio = cabecalhoInconsistencias();
    // Memo1 shows the header before the first row is examined.
    janela.setMemo1(textoDoMemo(relatorio));

    // Memo1 receives the findings also when the walk ends by an error.
    const auto memo = qScopeGuard([&] { janela.setMemo1(textoDoMemo(relatorio)); });

    // One date for the whole walk, so check 6 compares every row with the same day.
    const QDate hoje = QDate::currentDate();
    Ritmo ritmo;
    for (const LinhaExaminada &linha : linhas) {
        // The count includes unreadable rows, which give no lines.
        janela.setProgressoTermometro(++examinadas);
        const QStringList achados = examinaLinhaLivro(linha, hoje);
        relatorio += achados;
        // erros counts finding lines, not rows: a row with three findings adds 3.
        erros += int(achados.size());
        // Repainting, message processing and the cancellation check run only at the moments Ritmo
        // allows, not on every row.
        if (ritmo.hora()) {
            janela.repintaTermometro();
            if (processaMensagens)
                janela.processaMensagens();
            ComandoExclusivo::verificaCancelamento();
        }
    }
    janela.repintaTermometro();

    // Only a report with findings touches the file. With none, an older report file stays as it
    // was and Memo1 holds only the header.
    if (erros > 0) {
        gravaInconsistencias(relatorio);
        mostraArquivoInconsistencias(janela);
    }
}

} // namespace velix
