// The books handed in, on the demo pharmacy's real (embedded Firebird)
// database: the deadline, registering the official book from its preview and
// from the menu, the list, reopening a registered book whatever happened to
// the rows since, a damaged one refused, a database without the table.

#include "book/entrega.h"
#include "book/impressao.h"
#include "book/pdfregistrado.h"
#include "data/udm.h"
#include "fakeentregaview.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfDocument>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

using namespace velix;

namespace {

const QString demoCnpj = QStringLiteral("12345678000195");

// The creation of VELIX6_ENTREGA as the server's set-up runs it: the block
// of server/entrega.sql.
void criaTabelaEntrega(const QString &banco)
{
    QFile f(test::sourceDir() + QStringLiteral("/server/entrega.sql"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(f.readAll());
    const qsizetype inicio = script.indexOf(QStringLiteral("EXECUTE BLOCK"));
    const qsizetype fim = script.indexOf(QStringLiteral("END^"), inicio);
    QVERIFY(inicio > 0 && fim > inicio);
    SQLConnection con(QStringLiteral("setup"));
    con.setDatabase(banco);
    con.executeDirect(script.mid(inicio, fim + 3 - inicio));
}

QByteArray lePdf(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The window as both the book commands and the registered books see it.
struct JanelaCompleta : test::FakeLivroView, test::FakeEntregaView {};

struct Pharmacy : test::EmbeddedPharmacy {
    JanelaCompleta janela;

    explicit Pharmacy(bool comTabela = true)
        : EmbeddedPharmacy({.contents = test::FbFixture::Demo, .report = true})
    {
        CNPJLoja = demoCnpj;
        NomeUsuario = QStringLiteral("JOAO");
        EstacaoAtual = QStringLiteral("01");
        if (comTabela)
            criaTabelaEntrega(db.pharmacyDb());
    }

    // Each preview: its pages as images, and (when asked) a click on
    // "Registrar entrega do livro".
    QList<QList<QImage>> paginas;
    bool registrarNoPreview = false;
    void gravaPreviews()
    {
        modal.onPreview = [this](const ReportDocument &documento) {
            paginas << imagens(documento);
            if (registrarNoPreview) {
                QVERIFY(previewAction());
                QCOMPARE(previewAction()->text, QStringLiteral("Registrar entrega do livro"));
                previewAction()->run(documento);
            }
        };
    }

    static QList<QImage> imagens(const ReportDocument &documento)
    {
        QList<QImage> l;
        const QSizeF pontos = documento.pageLayout().fullRect(QPageLayout::Point).size();
        for (int i = 0; i < documento.pageCount(); ++i) {
            QImage img((pontos * 100 / 72).toSize(), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            p.scale(100.0 / 72, 100.0 / 72);
            documento.paintPage(i, p);
            p.end();
            l << img;
        }
        return l;
    }

    // The pages of a PDF as images, drawn by Qt PDF.
    static QList<QImage> paginasDoPdf(const QByteArray &pdf)
    {
        QList<QImage> l;
        PdfRegistrado doc(pdf, QString());
        for (int i = 0; i < doc.pageCount(); ++i) {
            QImage img(QSize(595, 842), QImage::Format_RGB32);
            img.fill(Qt::white);
            QPainter p(&img);
            doc.paintPage(i, p);
            p.end();
            l << img;
        }
        return l;
    }

    QByteArray pdfGuardado(qint32 id) const
    {
        const QueryResult r = db.pharmacyQuery(QStringLiteral("select PDF from VELIX6_ENTREGA where ID = %1").arg(id));
        return r.rows.empty() ? QByteArray() : r.rows.front().front().blobValue();
    }
    QString registros() const
    {
        return test::cell(db, QStringLiteral("select count(*) from VELIX6_ENTREGA"));
    }
};

} // namespace

class TestEntrega : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AssignColumnLists(); }
    void cleanup()
    {
        CNPJLoja.clear();
        NomeUsuario.clear();
        EstacaoAtual.clear();
    }

    void prazo_data()
    {
        QTest::addColumn<int>("ano");
        QTest::addColumn<int>("mes");
        QTest::addColumn<QDate>("prazo");
        QTest::newRow("15th on a Tuesday") << 2026 << 11 << QDate(2026, 12, 15);
        QTest::newRow("December: January of the next year") << 2026 << 12 << QDate(2027, 1, 15);
        QTest::newRow("15th on a Saturday: Monday 17th") << 2026 << 7 << QDate(2026, 8, 17);
        QTest::newRow("15th on a Sunday: Monday 16th") << 2026 << 10 << QDate(2026, 11, 16);
        QTest::newRow("February's book, 15th of March a Sunday") << 2026 << 2 << QDate(2026, 3, 16);
        QTest::newRow("15th on a Saturday, next year") << 2027 << 4 << QDate(2027, 5, 17);
        QTest::newRow("15th on a Friday") << 2027 << 9 << QDate(2027, 10, 15);
    }
    void prazo()
    {
        QFETCH(int, ano);
        QFETCH(int, mes);
        QFETCH(QDate, prazo);
        QCOMPARE(prazoEntrega(ano, mes), prazo);
        QVERIFY(prazoEntrega(ano, mes).dayOfWeek() <= 5);
    }

    void textoDoPrazo()
    {
        QCOMPARE(textoPrazo(2026, 11, std::nullopt),
                 QStringLiteral("Livro de NOVEMBRO/2026: entrega até 15/12/2026 — não registrado"));
        EntregaRegistrada e;
        e.registradoEm = QDateTime(QDate(2026, 12, 3), QTime(9, 41));
        e.usuario = QStringLiteral("JOAO");
        QCOMPARE(textoPrazo(2026, 11, e),
                 QStringLiteral("Livro de NOVEMBRO/2026: entrega até 15/12/2026 — registrado em 03/12/2026 por JOAO"));
        QCOMPARE(textoPrazo(2026, 3, std::nullopt).left(20), QStringLiteral("Livro de MARÇO/2026:"));
    }

    // The official book proposes two copies, collated; the detailed one what
    // was chosen.
    void duasVias()
    {
        Pharmacy p;
        LivroOficial1Click(p.janela);
        LivroNsdosPedidos1Click(p.janela);
        QCOMPARE(p.modal.previewPrinters.size(), 2);
        QCOMPARE(p.modal.previewPrinters[0].copies, 2);
        QVERIFY(p.modal.previewPrinters[0].collate);
        QCOMPARE(p.modal.previewPrinters[1].copies, 1);
        QCOMPARE(reportModule().rvsystm1.Printer.copies, 1);
        // No registration offered outside the official book's preview.
        QVERIFY(!previewAction());
    }

    // Registered from the preview, the month changed and prepared again, the
    // registered book still shows the pages first previewed; a second
    // registration keeps the first and both are listed.
    void registraMudaEReabre()
    {
        Pharmacy p;
        p.gravaPreviews();
        p.registrarNoPreview = true;
        p.modal.saveEachPreviewTo = p.folders.base() + QStringLiteral("/preview.pdf");
        LivroOficial1Click(p.janela);
        QCOMPARE(p.registros(), QStringLiteral("1"));
        QCOMPARE(p.modal.messages.size(), 1);
        QVERIFY2(p.modal.messages[0].startsWith(QStringLiteral("Livro de NOVEMBRO/2026 registrado em ")),
                 qPrintable(p.modal.messages[0]));
        QVERIFY2(p.modal.messages[0].contains(QStringLiteral("por JOAO (estação 01): 4 linhas.")), qPrintable(p.modal.messages[0]));
        QVERIFY(p.janela.prazo.startsWith(
            QStringLiteral("Livro de NOVEMBRO/2026: entrega até 15/12/2026 — registrado em ")));
        QVERIFY(p.janela.prazo.endsWith(QStringLiteral(" por JOAO")));

        // What is stored: the month, who, where, the rows, the hash.
        const QueryResult r = p.db.pharmacyQuery(QStringLiteral(
            "select ID, CNPJ, EXERCICIO, MES, RELATORIO, USUARIO, ESTACAO, LINHAS, SHA256, TEXTO_LINHAS from VELIX6_ENTREGA"));
        QCOMPARE(r.rows.size(), size_t(1));
        const auto &row = r.rows.front();
        const qint32 primeiro = row[0].integerValue();
        QCOMPARE(row[1].textValue(), demoCnpj);
        QCOMPARE(row[2].integerValue(), 2026);
        QCOMPARE(row[3].integerValue(), 11);
        QCOMPARE(row[4].textValue(), QStringLiteral("rptOficial"));
        QCOMPARE(row[5].textValue(), QStringLiteral("JOAO"));
        QCOMPARE(row[6].textValue(), QStringLiteral("01"));
        QCOMPARE(row[7].integerValue(), 4);
        const QByteArray pdf = p.pdfGuardado(primeiro);
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(row[8].textValue(), sha256(pdf));
        const QList<QByteArray> linhas = row[9].blobValue().split('\n');
        QCOMPARE(linhas.size(), 6);  // the heading, four rows, the empty end
        QVERIFY(linhas[0].startsWith("DCB\tDESCRICAO\t"));
        // The stored PDF's pages are the ones the preview showed (the
        // preview as its "Salvar" writes it).
        const QByteArray primeiraVista = lePdf(p.modal.saveEachPreviewTo);
        QVERIFY(!Pharmacy::paginasDoPdf(pdf).isEmpty());
        QCOMPARE(Pharmacy::paginasDoPdf(pdf), Pharmacy::paginasDoPdf(primeiraVista));

        // An order of the month goes and the book is prepared again.
        p.db.pharmacySql(QStringLiteral("DELETE FROM VELIX6 WHERE DCB = '00733'"));
        p.registrarNoPreview = false;
        LivroOficial1Click(p.janela);
        QCOMPARE(p.registros(), QStringLiteral("1"));
        const QByteArray novaVista = lePdf(p.modal.saveEachPreviewTo);

        // Opened from the list: the stored PDF, byte for byte, whatever the
        // rows say now.
        LivrosEntregues1Click(p.janela);
        QCOMPARE(p.janela.lista.size(), size_t(1));
        QCOMPARE(p.janela.lista[0].id, primeiro);
        QCOMPARE(p.janela.lista[0].linhas, 4);
        QCOMPARE(p.janela.lista[0].sha256, sha256(pdf));
        QVERIFY(!p.janela.lista[0].substitui && !p.janela.lista[0].substituido);
        AbreLivroEntregue(primeiro);
        QCOMPARE(p.paginas.size(), 3);
        QCOMPARE(p.modal.previewPrinters.last().copies, 2);
        const QByteArray reaberto = lePdf(p.modal.saveEachPreviewTo);
        QCOMPARE(reaberto, pdf);
        QCOMPARE(Pharmacy::paginasDoPdf(reaberto), Pharmacy::paginasDoPdf(primeiraVista));
        QVERIFY(Pharmacy::paginasDoPdf(reaberto) != Pharmacy::paginasDoPdf(novaVista));
        // The preview draws the stored pages.
        QCOMPARE(p.paginas[2].size(), Pharmacy::paginasDoPdf(pdf).size());

        // Registered again from the menu: both kept, the later a replacement.
        p.modal.clear();
        RegistrarEntrega1Click(p.janela, p.janela);
        QCOMPARE(p.registros(), QStringLiteral("2"));
        QVERIFY(p.modal.previews.isEmpty());  // registered, not shown
        QVERIFY(p.modal.messages.last().contains(QStringLiteral("substitui o anterior")));
        LivrosEntregues1Click(p.janela);
        QCOMPARE(p.janela.lista.size(), size_t(2));
        QVERIFY(p.janela.lista[0].id > primeiro);
        QVERIFY(p.janela.lista[0].substitui && !p.janela.lista[0].substituido);
        QCOMPARE(p.janela.lista[1].id, primeiro);
        QVERIFY(!p.janela.lista[1].substitui && p.janela.lista[1].substituido);
        QCOMPARE(p.pdfGuardado(primeiro), pdf);
        QVERIFY(p.pdfGuardado(p.janela.lista[0].id) != pdf);
    }

    // The empty book is registered the same way, as "vazio" with its one row.
    void livroVazio()
    {
        Pharmacy p;
        p.db.pharmacySql(QStringLiteral("DELETE FROM VELIX6"));
        p.db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 (DCB, DESCRICAO, NUMERONOTIFICACAO, CNPJ) VALUES (' ', ' ', ' ', '")
                         + demoCnpj + QStringLiteral("')"));
        RegistrarEntrega1Click(p.janela, p.janela);
        QCOMPARE(p.modal.errors.size(), 0);
        QCOMPARE(test::cell(p.db, QStringLiteral("select RELATORIO from VELIX6_ENTREGA")), QStringLiteral("vazio"));
        QCOMPARE(test::cell(p.db, QStringLiteral("select LINHAS from VELIX6_ENTREGA")), QStringLiteral("1"));
        QVERIFY(p.modal.messages.last().contains(QStringLiteral(": 1 linha.")));
    }

    // The registration data moved to another month since the book was
    // prepared: the book is not registered as that month's.
    void livroDeOutroMes()
    {
        Pharmacy p;
        p.db.pharmacySql(QStringLiteral("UPDATE DADOSGER SET MES = 'OUTUBRO'"));
        RegistrarEntrega1Click(p.janela, p.janela);
        QCOMPARE(p.registros(), QStringLiteral("0"));
        QVERIFY2(p.modal.messages.last().startsWith(QStringLiteral("O livro não foi registrado: ele tem linhas de 11/2026, "
                                                                   "e o mês do livro nos Dados Cadastrais é OUTUBRO/2026.")),
                 qPrintable(p.modal.messages.last()));
    }

    // A stored PDF changed in the database is refused by its hash, never shown.
    void pdfDanificado()
    {
        Pharmacy p;
        RegistrarEntrega1Click(p.janela, p.janela);
        const qint32 id = test::cell(p.db, QStringLiteral("select ID from VELIX6_ENTREGA")).toInt();
        QByteArray pdf = p.pdfGuardado(id);
        pdf[pdf.size() / 2] = char(pdf[pdf.size() / 2] ^ 0x20);
        SQLConnection adm(QStringLiteral("adm"));
        adm.setDatabase(p.db.pharmacyDb());
        adm.execute(QStringLiteral("update VELIX6_ENTREGA set PDF = ? where ID = ?"), {Value::blob(pdf), Value::integer(id)});
        adm.close();
        p.modal.clear();
        try {
            AbreLivroEntregue(id);
            QFAIL("a damaged book was opened");
        } catch (const LivroEntregueDanificado &e) {
            QVERIFY(e.message().contains(QStringLiteral("está danificado no banco de dados")));
        }
        QVERIFY(p.modal.previews.isEmpty());
    }

    // A database set up before the table: the commands say what to do, the
    // books print as before.
    void semTabela()
    {
        Pharmacy p(false);
        QVERIFY_THROWS_EXCEPTION(EntregaSemTabela, RegistrarEntrega1Click(p.janela, p.janela));
        QVERIFY_THROWS_EXCEPTION(EntregaSemTabela, LivrosEntregues1Click(p.janela));
        try {
            LivrosEntregues1Click(p.janela);
        } catch (const EntregaSemTabela &e) {
            QVERIFY(e.message().contains(QStringLiteral("execute de novo a configuração do servidor")));
        }
        LivroOficial1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("rptOficial")});
        mostraPrazoDoLivro(p.janela);
        QVERIFY2(p.janela.prazo.startsWith(QStringLiteral("Livro de NOVEMBRO/2026: entrega até 15/12/2026 — ")),
                 qPrintable(p.janela.prazo));
        QVERIFY(p.janela.prazo.contains(QStringLiteral("VELIX6_ENTREGA")));
    }

    // Two stations registering the same month at once: neither waits for the
    // other, both entries are kept whole.
    void duasEstacoes()
    {
        Pharmacy p;
        LivroParaEntrega livro;
        livro.ano = 2026;
        livro.mes = 11;
        livro.relatorio = QStringLiteral("rptOficial");
        livro.pdf = QByteArray("%PDF-1.4 um") + QByteArray(200000, 'a');
        livro.textoLinhas = "DCB\n1\n";
        livro.linhas = 1;
        SQLConnection a(QStringLiteral("estacao01"));
        a.setDatabase(p.db.pharmacyDb());
        SQLConnection b(QStringLiteral("estacao02"));
        b.setDatabase(p.db.pharmacyDb());
        {
            TransactionScope emCurso(a);
            a.execute(QStringLiteral("insert into VELIX6_ENTREGA (ID, CNPJ, EXERCICIO, MES, RELATORIO, LINHAS, SHA256, PDF, "
                                     "TEXTO_LINHAS) values (next value for GEN_VELIX6_ENTREGA, ?, 2026, 11, 'rptOficial', "
                                     "1, ?, ?, ?)"),
                      {Value::text(demoCnpj), Value::text(sha256(livro.pdf)), Value::blob(livro.pdf),
                       Value::blob(livro.textoLinhas)});
            QElapsedTimer relogio;
            relogio.start();
            const EntregaRegistrada e = registraEntrega(b, livro, demoCnpj, QStringLiteral("MARIA"), QStringLiteral("02"));
            QVERIFY(relogio.elapsed() < 900);
            QVERIFY(e.id > 0);
            emCurso.commit();
        }
        const QueryResult r = p.db.pharmacyQuery(QStringLiteral("select SHA256, PDF from VELIX6_ENTREGA"));
        QCOMPARE(r.rows.size(), size_t(2));
        for (const auto &row : r.rows)
            QCOMPARE(sha256(row[1].blobValue()), row[0].textValue());
    }

    // A registration refused after its blobs were sent stores nothing.
    void tudoOuNada()
    {
        Pharmacy p;
        p.db.pharmacySql(QStringLiteral("create exception RECUSA 'recusado no meio'"));
        {
            SQLConnection adm(QStringLiteral("adm"));
            adm.setDatabase(p.db.pharmacyDb());
            adm.executeDirect(QStringLiteral("create trigger VELIX6_ENTREGA_RECUSA for VELIX6_ENTREGA before insert as "
                                             "begin exception RECUSA; end"));
        }
        QVERIFY_THROWS_EXCEPTION(DatabaseError, RegistrarEntrega1Click(p.janela, p.janela));
        QCOMPARE(p.registros(), QStringLiteral("0"));
    }

    // A registration killed (kill -9) while it sends its blobs leaves
    // nothing, or everything when it had committed; the database opens
    // as before.
    void interrompido()
    {
        Pharmacy p;
        const QString banco = p.db.pharmacyDb();
        int gravados = 0;
        for (int atraso : {0, 40, 150, -1}) {   // -1: not killed
            QProcess filho;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VELIX6_TESTE_REGISTRO_FILHO"), banco);
            filho.setProcessEnvironment(env);
            filho.start(QCoreApplication::applicationFilePath(), {});
            QVERIFY(filho.waitForStarted());
            while (!filho.canReadLine() && filho.state() == QProcess::Running)
                filho.waitForReadyRead(100);
            QCOMPARE(filho.readLine().trimmed(), QByteArray("pronto"));
            if (atraso >= 0) {
                QThread::msleep(atraso);
                ::kill(pid_t(filho.processId()), SIGKILL);
            }
            QVERIFY(filho.waitForFinished(120000));
            if (filho.readAllStandardOutput().contains("gravado"))
                ++gravados;
            const QueryResult r = p.db.pharmacyQuery(
                QStringLiteral("select SHA256, PDF, octet_length(TEXTO_LINHAS) from VELIX6_ENTREGA"));
            QVERIFY(int(r.rows.size()) <= gravados + (atraso >= 0 ? 1 : 0));
            for (const auto &row : r.rows) {
                QCOMPARE(row[1].blobValue().size(), qsizetype(9 + 48 * 1024 * 1024));
                QCOMPARE(sha256(row[1].blobValue()), row[0].textValue());
            }
            gravados = int(r.rows.size());
        }
        QVERIFY(gravados >= 1);   // the run not killed
    }

    // The set-up script runs twice without harm and keeps what is stored.
    void scriptDuasVezes()
    {
        Pharmacy p;
        RegistrarEntrega1Click(p.janela, p.janela);
        criaTabelaEntrega(p.db.pharmacyDb());
        QCOMPARE(p.registros(), QStringLiteral("1"));
        mostraPrazoDoLivro(p.janela);
        QVERIFY2(p.janela.prazo.contains(QStringLiteral("registrado em ")), qPrintable(p.janela.prazo));
    }
};

// The child of interrompido(): registers a large book on the database named
// by VELIX6_TESTE_REGISTRO_FILHO, saying "pronto" just before.
int registroFilho()
{
    SQLConnection con(QStringLiteral("filho"));
    con.setDatabase(qEnvironmentVariable("VELIX6_TESTE_REGISTRO_FILHO"));
    con.open();
    LivroParaEntrega livro;
    livro.ano = 2026;
    livro.mes = 11;
    livro.relatorio = QStringLiteral("rptOficial");
    livro.pdf = "%PDF-1.4 " + QByteArray(48 * 1024 * 1024, 'p');
    livro.textoLinhas = "DCB\n" + QByteArray(16 * 1024 * 1024, 'l');
    livro.linhas = 1;
    std::printf("pronto\n");
    std::fflush(stdout);
    registraEntrega(con, livro, demoCnpj, QStringLiteral("FILHO"), QStringLiteral("09"));
    std::printf("gravado\n");
    std::fflush(stdout);
    return 0;
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet("VELIX6_TESTE_REGISTRO_FILHO")) {
        QCoreApplication app(argc, argv);
        return registroFilho();
    }
    QGuiApplication app(argc, argv);
    TestEntrega teste;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&teste, argc, argv);
}

#include "test_entrega.moc"
