/*
 * Records each month's official book as handed in, and later lists, reopens and dates those
 * records. A registration runs through CapturaDoPreview: while RegistrarEntrega1Click runs
 * LivroOficial1Click, the book's preview goes to registraDoPreview instead of the screen.
 * registraDoPreview checks that the prepared rows belong to the month in DadosGer, serialises
 * them, renders the PDF and inserts one row with a SHA-256 of the PDF. Reading goes through the
 * summary columns, and pdfEntregue checks the stored PDF against its hash. Every query needs the
 * registration table and is filtered by the store's CNPJ. The session globals CNPJLoja,
 * NomeUsuario and EstacaoAtual supply who and where.
 */
#include "book/entrega.h"

#include "book/impressao.h"
#include "book/periodo.h"
#include "book/pdfregistrado.h"
#include "data/columnvalue.h"
#include "data/dataset.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "platform/cp1252.h"
#include "platform/modal.h"
#include "platform/programa.h"
#include "report/uRM.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <map>
#include <utility>

namespace velix {
namespace {

// Indexed by month minus one; MARÇO needs fromUtf8 because of its non-ASCII letter.
const char *const kMeses[12] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                                "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};

// resumo reads these nine columns by position, 0 to 8, and pdfEntregue appends PDF as position 9,
// so their order must stay as listed.
const QString kColunasResumo = QStringLiteral(
    "ID, EXERCICIO, MES, RELATORIO, REGISTRADO_EM, USUARIO, ESTACAO, LINHAS, SHA256");

QString dataTexto(const QDate &d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString mesAno(int ano, int mes)
{
    return nomeDoMes(mes) + QLatin1Char('/') + QString::number(ano);
}

EntregaRegistrada resumo(const std::vector<Value> &linha)
{
    EntregaRegistrada e;
    e.id = columnInteger(linha[0], 0);
    e.ano = columnInteger(linha[1], 0);
    e.mes = columnInteger(linha[2], 0);
    e.relatorio = columnText(linha[3]).trimmed();
    // A REGISTRADO_EM of any other kind leaves registradoEm default-constructed.
    if (linha[4].kind() == Value::Kind::Timestamp)
        e.registradoEm = linha[4].timestampValue();
    e.usuario = columnText(linha[5]).trimmed();
    e.estacao = columnText(linha[6]).trimmed();
    e.linhas = columnInteger(linha[7], 0);
    e.sha256 = columnText(linha[8]).trimmed();
    return e;
}

void exigeTabela(SQLConnection &con)
{
    if (!existeTabelaEntrega(con))
        throw EntregaSemTabela();
}

// The month of the registration data open in `dadosGer` (EXERCICIO, MES as
// "Preparar Livro" reads them); nullopt when it is not set or not a month.
std::optional<std::pair<int, int>> periodoDe(ClientDataSet &dadosGer)
{
    if (!dadosGer.isOpen() || dadosGer.isEmpty())
        return std::nullopt;
    // The year is cut to 4 characters and the month name to 10, as in the book preparation.
    const QString ano = cut(dadosGer.fieldByName(QStringLiteral("EXERCICIO")).asString(), 4);
    const QString mes = cut(dadosGer.fieldByName(QStringLiteral("MES")).asString(), 10);
    if (ano.isEmpty() || mes.isEmpty())
        return std::nullopt;
    // diasDoMes is called with its default February rule; only the first day is used here, to get
    // the year and the month.
    const DiasDoMes dias = diasDoMes(mes, ano);
    try {
        const QDate primeiro = converteData(dias.primeiro);
        return std::make_pair(primeiro.year(), primeiro.month());
    } catch (const ConvertError &) {
        return std::nullopt;
    }
}

// The pharmacy's period: from the registration data when they are open (the
// login leaves them open, the registration panel shows them), else read on
// their own and closed again.
std::optional<std::pair<int, int>> periodoDaFarmacia()
{
    TDM &dm = DM();
    // An open dataset is read at its current record and left open.
    if (dm.DadosGer.isOpen())
        return periodoDe(dm.DadosGer);
    dm.AbreDadosGer();
    const auto fecha = qScopeGuard([&dm] { dm.DadosGer.close(); });
    return periodoDe(dm.DadosGer);
}

const QString kSemPeriodo = QStringLiteral("Favor configurar o período do livro antes de continuar.");

// A seam that takes the preview of the official book for the registration
// and hands everything else on to the seam in force.
class CapturaDoPreview final : public ModalSeam {
public:
    // Saves the seam in force before installing itself; setModal returns the pointer that the
    // destructor puts back, so the previous seam returns on any exit from the scope, including a
    // throw.
    explicit CapturaDoPreview(std::function<void(const ReportDocument &)> registra)
        : m_registra(std::move(registra)), m_anterior(modal())
    {
        m_restaura = setModal(this);
    }
    ~CapturaDoPreview() override { setModal(m_restaura); }

    bool capturado = false;

    // Everything except the preview goes on to the seam that was in force when this one was
    // installed, which must outlive it.
    void showMessage(const QString &text, MessageIcon icon) override { m_anterior.showMessage(text, icon); }
    void showNotice(const QString &text) override { m_anterior.showNotice(text); }
    void showError(const ErrorReport &report) override { m_anterior.showError(report); }
    void showPreview(const ReportDocument &document, const PrinterChoice &) override
    {
        capturado = true;
        m_registra(document);
    }
    bool printerSetup(PrinterChoice &printer) override { return m_anterior.printerSetup(printer); }
    void showStatus(const QString &title, const QString &text) override { m_anterior.showStatus(title, text); }
    void updateStatus(const QString &text) override { m_anterior.updateStatus(text); }
    void hideStatus() override { m_anterior.hideStatus(); }
    bool statusCancelled() override { return m_anterior.statusCancelled(); }

private:
    std::function<void(const ReportDocument &)> m_registra;
    ModalSeam &m_anterior;
    ModalSeam *m_restaura = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------
// The deadline

QDate prazoEntrega(int ano, int mes)
{
    // The 15th of the following month, moved to Monday when it falls on a weekend; e.g. if that
    // 15th is a Saturday, the deadline is the 17th.
    QDate prazo = QDate(ano, mes, 1).addMonths(1).addDays(14);
    if (prazo.dayOfWeek() == Qt::Saturday)
        prazo = prazo.addDays(2);
    else if (prazo.dayOfWeek() == Qt::Sunday)
        prazo = prazo.addDays(1);
    return prazo;
}

QString nomeDoMes(int mes)
{
    // A month outside 1 to 12 gives an empty name.
    return mes >= 1 && mes <= 12 ? QString::fromUtf8(kMeses[mes - 1]) : QString();
}

QString textoPrazo(int ano, int mes, const std::optional<EntregaRegistrada> &ultima)
{
    QString t = QStringLiteral("Livro de %1: entrega até %2 — ").arg(mesAno(ano, mes), dataTexto(prazoEntrega(ano, mes)));
    if (!ultima)
        return t + QStringLiteral("não registrado");
    // The date and user shown are those of the latest registration that is passed in.
    return t + QStringLiteral("registrado em %1 por %2").arg(dataTexto(ultima->registradoEm.date()), ultima->usuario);
}

// ---------------------------------------------------------------------------
// Errors

EntregaSemTabela::EntregaSemTabela()
    : DatabaseError(QStringLiteral(
          "Este banco de dados ainda não tem a tabela VELIX6_ENTREGA, que guarda os livros entregues.\n"
          "Peça ao técnico que execute de novo a configuração do servidor (server/entrega.sql e "
          "server/grants.sql).\nOs demais comandos do programa funcionam como antes."))
{
}

// Both hashes go into the message so that the mismatch can be compared by eye.
LivroEntregueDanificado::LivroEntregueDanificado(const EntregaRegistrada &livro, const QString &calculado)
    : DatabaseError(QStringLiteral(
                        "O livro de %1 registrado em %2 por %3 está danificado no banco de dados: o PDF guardado "
                        "não confere com o SHA-256 registrado com ele, e por isso não é mostrado.\n"
                        "SHA-256 registrado: %4\nSHA-256 do PDF guardado: %5\n"
                        "Peça ao técnico que recupere o banco de dados de uma cópia de segurança.")
                        .arg(mesAno(livro.ano, livro.mes),
                             livro.registradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")), livro.usuario,
                             livro.sha256, calculado))
{
}

// ---------------------------------------------------------------------------
// The data

QByteArray textoDasLinhas(ClientDataSet &livro, int *linhas)
{
    // The output is tab-separated text: a header line of field names in CP1252, then one line per
    // record.
    QByteArray texto;
    int n = 0;
    const int colunas = livro.fieldCount();
    for (int c = 0; c < colunas; ++c) {
        if (c > 0)
            texto += '\t';
        texto += toCp1252(livro.field(c).fieldName());
    }
    texto += '\n';
    for (livro.first(); !livro.eof(); livro.next()) {
        for (int c = 0; c < colunas; ++c) {
            if (c > 0)
                texto += '\t';
            Field &f = livro.field(c);
            // A null field leaves its cell empty but keeps the tab, so the columns stay aligned.
            if (f.isNull())
                continue;
            if (f.dataType() == FieldType::Date) {
                // Dates are written as dd/MM/yyyy, not in the field's raw form.
                texto += dataTexto(f.asDate()).toLatin1();
                continue;
            }
            QByteArray v = f.asBytes();
            // Embedded tabs and line breaks become spaces so that each record stays on one line
            // and keeps its columns.
            v.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
            texto += v;
        }
        texto += '\n';
        ++n;
    }
    // Leaves the cursor on the first record; e.g. three records give four lines and set *linhas to
    // 3.
    livro.first();
    if (linhas)
        *linhas = n;
    return texto;
}

QString sha256(const QByteArray &dados)
{
    // Lower-case hex, 64 characters; pdfEntregue compares against it without regard to case.
    return QString::fromLatin1(QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex());
}

bool existeTabelaEntrega(SQLConnection &con)
{
    // Looks the table up in the database's catalogue instead of querying it, so a missing table is
    // detected without an error.
    return !con.select(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'VELIX6_ENTREGA'"))
                .rows.empty();
}

EntregaRegistrada registraEntrega(SQLConnection &con, const LivroParaEntrega &livro, const QString &cnpj,
                                  const QString &usuario, const QString &estacao)
{
    exigeTabela(con);
    // The hash is taken before the insert, so the stored SHA256 is the hash of exactly the bytes
    // stored in PDF.
    const QString hash = sha256(livro.pdf);
    std::vector<Value> gravado;
    {
        // One statement: the row with both blobs, committed together.
        TransactionScope transacao(con);
        // The server assigns the ID from the generator and the timestamp; the user is cut to 60
        // characters and the station to 2. The returned summary columns describe the row exactly
        // as stored.
        gravado = con.executeReturning(
            QStringLiteral("insert into VELIX6_ENTREGA (ID, CNPJ, EXERCICIO, MES, RELATORIO, REGISTRADO_EM, USUARIO, "
                           "ESTACAO, LINHAS, SHA256, PDF, TEXTO_LINHAS) values (next value for GEN_VELIX6_ENTREGA, "
                           "?, ?, ?, ?, current_timestamp, ?, ?, ?, ?, ?, ?) returning ")
                + kColunasResumo,
            {Value::text(cnpj), Value::integer(livro.ano), Value::integer(livro.mes), Value::text(livro.relatorio),
             Value::text(cut(usuario, 60)), Value::text(cut(estacao, 2)), Value::integer(livro.linhas),
             Value::text(hash), Value::blob(livro.pdf), Value::blob(livro.textoLinhas)});
        transacao.commit();
    }
    EntregaRegistrada e = resumo(gravado);
    // Whether the month had been registered before.
    const QueryResult antes = con.select(
        QStringLiteral("select first 1 ID from VELIX6_ENTREGA where CNPJ = ? and EXERCICIO = ? and MES = ? and ID < ?"),
        {Value::text(cnpj), Value::integer(e.ano), Value::integer(e.mes), Value::integer(e.id)});
    e.substitui = !antes.rows.empty();
    return e;
}

std::vector<EntregaRegistrada> livrosEntregues(SQLConnection &con, const QString &cnpj)
{
    exigeTabela(con);
    const QueryResult r = con.select(QStringLiteral("select ") + kColunasResumo
                                         + QStringLiteral(" from VELIX6_ENTREGA where CNPJ = ? "
                                                          "order by EXERCICIO desc, MES desc, ID desc"),
                                     {Value::text(cnpj)});
    std::vector<EntregaRegistrada> livros;
    livros.reserve(r.rows.size());
    for (const auto &linha : r.rows)
        livros.push_back(resumo(linha));
    // Within a month the rows come newest first: all but the last replace an
    // earlier one, all but the first were replaced.
    for (size_t i = 0; i < livros.size(); ++i) {
        const bool mesmoMesAntes = i > 0 && livros[i - 1].ano == livros[i].ano && livros[i - 1].mes == livros[i].mes;
        const bool mesmoMesDepois = i + 1 < livros.size() && livros[i + 1].ano == livros[i].ano
                                    && livros[i + 1].mes == livros[i].mes;
        livros[i].substituido = mesmoMesAntes;
        livros[i].substitui = mesmoMesDepois;
    }
    return livros;
}

std::optional<EntregaRegistrada> ultimaEntrega(SQLConnection &con, const QString &cnpj, int ano, int mes)
{
    exigeTabela(con);
    // Two rows are enough to know whether the latest replaces an earlier one, without reading the
    // whole month.
    const QueryResult r = con.select(QStringLiteral("select first 2 ") + kColunasResumo
                                         + QStringLiteral(" from VELIX6_ENTREGA where CNPJ = ? and EXERCICIO = ? "
                                                          "and MES = ? order by ID desc"),
                                     {Value::text(cnpj), Value::integer(ano), Value::integer(mes)});
    if (r.rows.empty())
        return std::nullopt;
    EntregaRegistrada e = resumo(r.rows.front());
    e.substitui = r.rows.size() > 1;
    return e;
}

QByteArray pdfEntregue(SQLConnection &con, const QString &cnpj, qint32 id, EntregaRegistrada *livro)
{
    exigeTabela(con);
    // Filtered by CNPJ as well, so an ID of another store reads as not existing.
    const QueryResult r = con.select(QStringLiteral("select ") + kColunasResumo
                                         + QStringLiteral(", PDF from VELIX6_ENTREGA where CNPJ = ? and ID = ?"),
                                     {Value::text(cnpj), Value::integer(id)});
    if (r.rows.empty())
        throw Error(QStringLiteral("O livro registrado nº %1 não existe nesta farmácia.").arg(id));
    const auto &linha = r.rows.front();
    const EntregaRegistrada e = resumo(linha);
    // A PDF column that is not a blob is treated as empty, and its hash then has to match like any
    // other.
    const QByteArray pdf = linha[9].kind() == Value::Kind::Blob ? linha[9].blobValue() : QByteArray();
    const QString calculado = sha256(pdf);
    if (calculado.compare(e.sha256, Qt::CaseInsensitive) != 0)
        throw LivroEntregueDanificado(e, calculado);
    // The summary is handed out only after the hash has matched.
    if (livro)
        *livro = e;
    return pdf;
}

QByteArray pdfDoRelatorio(const ReportDocument &documento)
{
    // The engine writes the PDF the preview's "Salvar" writes; it is read
    // back whole, once, and handed to the statement without another copy.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw FileError(QStringLiteral("Não foi possível criar uma pasta temporária para o PDF do livro."));
    const QString arquivo = pasta.filePath(QStringLiteral("livro.pdf"));
    // The temporary folder is removed when pasta goes out of scope; the file is declared after it,
    // so it is closed and read whole before that happens.
    documento.saveAs(arquivo);
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Não foi possível ler o PDF do livro (\"%1\").").arg(arquivo));
    return f.readAll();
}

// ---------------------------------------------------------------------------
// The commands

void registraDoPreview(const ReportDocument &documento, const QString &relatorio, EntregaView *janela)
{
    TDM &dm = DM();
    // Reads DadosGer only as it stands; when it is closed or has no valid month, nothing is
    // registered.
    const auto periodo = periodoDe(dm.DadosGer);
    if (!periodo) {
        ShowMessage(kSemPeriodo);
        return;
    }
    LivroParaEntrega livro;
    livro.ano = periodo->first;
    livro.mes = periodo->second;
    livro.relatorio = relatorio;
    // The rows the pages were laid out from; the cursor goes back where it was.
    ClientDataSet &linhas = dm.VELIX6;
    // The current record is remembered so the caller's cursor is put back after the scan.
    const int posicao = linhas.isOpen() ? linhas.recNo() : 0;
    if (linhas.isOpen()) {
        // A book prepared for another month than the registration data's
        // (the month changed since) is not registered as this month's.
        QDate outroMes;
        // The scan stops at the first row dated outside the month; rows without a valid date are
        // ignored.
        for (linhas.first(); !linhas.eof() && !outroMes.isValid(); linhas.next()) {
            const QDate dia = linhas.fieldByName(QStringLiteral("DATA")).asDate();
            if (dia.isValid() && (dia.year() != livro.ano || dia.month() != livro.mes))
                outroMes = dia;
        }
        // When the rows dataset is closed, the registration goes ahead with the PDF only, no row
        // text and a count of 0.
        if (!outroMes.isValid())
            livro.textoLinhas = textoDasLinhas(linhas, &livro.linhas);
        if (posicao > 0)
            linhas.setRecNo(posicao);
        if (outroMes.isValid()) {
            ShowMessage(QStringLiteral("O livro não foi registrado: ele tem linhas de %1, e o mês do livro nos Dados "
                                       "Cadastrais é %2.\nPrepare o livro desse mês antes de registrá-lo.")
                            .arg(outroMes.toString(QStringLiteral("MM/yyyy")), mesAno(livro.ano, livro.mes)));
            return;
        }
    }
    // The PDF is rendered only after the month check, so a refused book writes no file.
    livro.pdf = pdfDoRelatorio(documento);
    const EntregaRegistrada e = registraEntrega(dm.sqlcon1, livro, CNPJLoja, NomeUsuario, EstacaoAtual);
    // The PDF and the row text are released before the message, which may stay open for long.
    livro.pdf.clear();
    livro.textoLinhas.clear();
    QString texto = QStringLiteral("Livro de %1 registrado em %2 por %3 (estação %4): %5 %6.\nSHA-256 do PDF: %7")
                        .arg(mesAno(e.ano, e.mes), e.registradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                             e.usuario, e.estacao, QString::number(e.linhas),
                             e.linhas == 1 ? QStringLiteral("linha") : QStringLiteral("linhas"), e.sha256);
    // substitui comes from registraEntrega's look for an earlier row of the same month.
    if (e.substitui)
        texto += QStringLiteral("\nEste registro substitui o anterior do mesmo mês, que continua guardado.");
    ShowMessage(texto);
    if (janela)
        janela->mostraPrazoEntrega(textoPrazo(e.ano, e.mes, e));
}

void RegistrarEntrega1Click(LivroView &livro, EntregaView &janela)
{
    // The table is checked first, so a missing table stops the command before the book is built.
    exigeTabela(DM().sqlcon1);
    if (!periodoDaFarmacia()) {
        ShowMessage(kSemPeriodo);
        return;
    }
    // The official book goes through the engine as for its preview; the
    // pages it would show are registered instead of shown.
    CapturaDoPreview captura(
        [&janela](const ReportDocument &documento) { registraDoPreview(documento, documento.title(), &janela); });
    LivroOficial1Click(livro);
}

void LivrosEntregues1Click(EntregaView &janela)
{
    janela.mostraLivrosEntregues(livrosEntregues(DM().sqlcon1, CNPJLoja));
}

void AbreLivroEntregue(qint32 id)
{
    // An ID of 0 or below means no row was chosen in the list.
    if (id <= 0) {
        ShowMessage(QStringLiteral("Escolha na lista o livro registrado a abrir."));
        return;
    }
    EntregaRegistrada e;
    QByteArray pdf = pdfEntregue(DM().sqlcon1, CNPJLoja, id, &e);
    const QString titulo = QStringLiteral("Livro de %1 registrado em %2 por %3 — SHA-256 %4")
                               .arg(mesAno(e.ano, e.mes), e.registradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                    e.usuario, e.sha256);
    // The PDF bytes are moved into the document, not copied.
    const PdfRegistrado documento(std::move(pdf), titulo);
    // The official book: two copies, collated, unless more were chosen.
    PrinterChoice impressora = RM ? RM->rvsystm1.Printer : PrinterChoice();
    // At least two copies: e.g. 1 becomes 2, and 3 stays 3; collation is always on.
    impressora.copies = std::max(2, impressora.copies);
    impressora.collate = true;
    modal().showPreview(documento, impressora);
}

void mostraPrazoDoLivro(EntregaView &janela)
{
    const auto periodo = periodoDaFarmacia();
    if (!periodo) {
        janela.mostraPrazoEntrega(QStringLiteral("Período do livro não configurado (Dados Cadastrais)."));
        return;
    }
    const auto [ano, mes] = *periodo;
    SQLConnection &con = DM().sqlcon1;
    const QString antes =
        QStringLiteral("Livro de %1: entrega até %2").arg(mesAno(ano, mes), dataTexto(prazoEntrega(ano, mes)));
    if (!existeTabelaEntrega(con)) {
        janela.mostraPrazoEntrega(antes + QStringLiteral(" — registro de entrega indisponível (falta a tabela "
                                                         "VELIX6_ENTREGA)"));
        return;
    }
    try {
        // Only AcessoNegado is caught here; any other error from the query reaches the caller.
        janela.mostraPrazoEntrega(textoPrazo(ano, mes, ultimaEntrega(con, CNPJLoja, ano, mes)));
    } catch (const AcessoNegado &) {
        // An account without the right to read the books handed in: the
        // deadline all the same; the command itself says what is missing.
        janela.mostraPrazoEntrega(antes + QStringLiteral(" — registro de entrega indisponível (sem permissão)"));
    }
}

} // namespace velix
