// The book commands on the demo pharmacy's real (embedded Firebird) database.

#include "fakelivroview.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "recordingmodal.h"
#include "reportfixtures.h"
#include "data/udm.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "book/impressao.h"
#include "book/ordemlivro.h"
#include "utilities/configuraimpressora.h"
#include "report/uRM.h"
#include "tempfolders.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace velix;

namespace {

// Runs the book commands and the name builder nomeDoLivro against a fresh embedded demo pharmacy
// in each test. Each Pharmacy sets the global CNPJLoja, which cleanup clears; the recording modal
// saves each preview to one PDF path, whose extracted text the tests search for headings, rows,
// totals and page counts. The fake window carries the requested order and counts the window's
// enabling calls, which tells a menu command (one call) from the end of a preparation (none).
const QString demoCnpj = QStringLiteral("12345678000195");

// The demo pharmacy with its report definition installed, the modules
// created and the window's side recorded.
struct Pharmacy : test::EmbeddedPharmacy {
    // The fake book window: tests set its ordem and read habilitaCalls.
    test::FakeLivroView janela;

    Pharmacy() : EmbeddedPharmacy({.contents = test::FbFixture::Demo, .report = true})
    {
        CNPJLoja = demoCnpj;
        // Every preview is written to this single path; pdf() reads the file there after the
        // latest preview.
        modal.saveEachPreviewTo = folders.base() + QStringLiteral("/livro.pdf");
    }

    // Empties VELIX6 for every pharmacy, then inserts each entry as the raw VALUES list for DCB,
    // DESCRICAO, NUMERONOTIFICACAO and CNPJ, so entries must be quoted SQL literals, e.g. "' ', '
    // ', ' ', '12345678000195'".
    void replaceBook(const QStringList &rows) const
    {
        db.pharmacySql(QStringLiteral("DELETE FROM VELIX6"));
        for (const QString &row : rows)
            db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 (DCB, DESCRICAO, NUMERONOTIFICACAO, CNPJ) VALUES (")
                           + row + QStringLiteral(")"));
    }

    // Walks the module's open VELIX6 dataset from its first record, collecting one field as text;
    // the cursor is left at the end.
    QStringList bookColumn(const char *field)
    {
        QStringList values;
        for (dm.VELIX6.first(); !dm.VELIX6.eof(); dm.VELIX6.next())
            values << dm.VELIX6.fieldByName(QLatin1String(field)).asString();
        return values;
    }

    QString pdf() const { return test::pdfText(modal.saveEachPreviewTo); }
};

} // namespace

class TestImpressao : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AssignColumnLists(); }
    void cleanup() { CNPJLoja.clear(); }

    // "Data" in any case orders by DATA alone; any other word, a list of words or no setting falls
    // back to DCB, DATA, NUMERONOTIFICACAO. The demo's four DCBs differ between the two orders,
    // e.g. 02317 is last by date but second by DCB.
    void bookOrder_data()
    {
        QTest::addColumn<QString>("ordem");
        QTest::addColumn<QStringList>("dcbs");
        const QStringList byDate{QStringLiteral("00733"), QStringLiteral("03853"), QStringLiteral("05635"),
                                 QStringLiteral("02317")};
        const QStringList byDcb{QStringLiteral("00733"), QStringLiteral("02317"), QStringLiteral("03853"),
                                QStringLiteral("05635")};
        QTest::newRow("Data") << QStringLiteral("Data") << byDate;
        QTest::newRow("DATA") << QStringLiteral("DATA") << byDate;
        QTest::newRow("data") << QStringLiteral("data") << byDate;
        QTest::newRow("DCB") << QStringLiteral("DCB") << byDcb;
        QTest::newRow("DATA and more words") << QStringLiteral("DATA, DCB") << byDcb;
        QTest::newRow("not set") << QString() << byDcb;
    }

    void bookOrder()
    {
        QFETCH(QString, ordem);
        QFETCH(QStringList, dcbs);
        Pharmacy p;
        p.janela.ordem = ordem;
        Abre_Livro(p.janela.ordemVelix6());
        // Only the by-date list has 03853 second, which picks the expected ORDER BY clause.
        QCOMPARE(p.dm.SQLDS_VELIX6.commandText(),
                 QStringLiteral("SELECT ") + Campos_VELIX6 + QStringLiteral(" FROM VELIX6 WHERE CNPJ = '12345678000195")
                     + (dcbs.at(1) == QStringLiteral("03853") ? QStringLiteral("' ORDER BY DATA")
                                                               : QStringLiteral("' ORDER BY DCB,DATA,NUMERONOTIFICACAO")));
        QCOMPARE(p.bookColumn("DCB"), dcbs);
        // The printed book follows the same order.
        LivroOficial1Click(p.janela);
        const QString text = p.pdf();
        // Each DCB must appear strictly after the previous one in the PDF text; starting from zero
        // also requires the first one to sit past the very start.
        qsizetype at = 0;
        for (const QString &dcb : dcbs) {
            const qsizetype next = text.indexOf(dcb, at);
            QVERIFY2(next > at, qPrintable(dcb + QStringLiteral(" out of order\n") + text));
            at = next;
        }
    }

    // Spliced into the SQL unescaped, the OR '1'='1' would match every row; zero records shows the
    // apostrophe stays part of the compared value.
    void apostropheInTheCnpjStaysAValue()
    {
        Pharmacy p;
        CNPJLoja = QStringLiteral("1' OR '1'='1");
        Abre_Livro(p.janela.ordemVelix6());
        QCOMPARE(p.dm.VELIX6.recordCount(), 0);
    }

    // The official book of the demo pharmacy: heading and rows on paper, only
    // the pharmacy's own rows.
    void demoOfficialBook()
    {
        Pharmacy p;
        // A row of another CNPJ whose description and notification number must not reach the
        // paper.
        p.db.pharmacySql(QStringLiteral(
            "INSERT INTO VELIX6 VALUES ('09999', 'Outra farmácia', '-', 'CAP', 'RJ0000001', '2026-11-03', 'Dr. Fulano', "
            "'11111', '10 CAP', '10 CAP', '02', '99', '1', '99999999000199')"));
        LivroOficial1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("rptOficial")});
        // The menu command calls the enabling once, closes DadosGer and leaves VELIX6 open with
        // the pharmacy's four rows, the foreign row left out.
        QCOMPARE(p.janela.habilitaCalls, 1);
        QVERIFY(!p.dm.DadosGer.isOpen());
        QVERIFY(p.dm.VELIX6.isOpen());
        QCOMPARE(p.dm.VELIX6.recordCount(), 4);
        // With VELIX6_REPORT_OUTPUT set, a copy of the PDF is kept there for reading by eye; an
        // older copy is removed first because QFile::copy does not overwrite.
        if (const QString folder = qEnvironmentVariable("VELIX6_REPORT_OUTPUT"); !folder.isEmpty()) {
            QFile::remove(folder + QStringLiteral("/demo-oficial.pdf"));
            QFile::copy(p.modal.saveEachPreviewTo, folder + QStringLiteral("/demo-oficial.pdf"));
        }
        const QString text = p.pdf();
        for (const QString &expected :
             {QStringLiteral("Secretaria Municipal de Saúde de São Paulo"), QStringLiteral("Farmácia Modelo de Manipulação Ltda"),
              QStringLiteral("12.345.678/0001-95"), QStringLiteral("NOVEMBRO / 2026"), QStringLiteral("Ana Luíza Conceição"),
              QStringLiteral("Página 1 de 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        // One printed row, on one line: DCB and substance, then the date, the doctor, a number and
        // both quantities.
        QVERIFY2(QRegularExpression(QStringLiteral("05635 +Mazindol .*10/11/2026 +Dr. João Araújo +45678 +90 CAP +90 CAP"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("Outra farmácia")));
        QVERIFY(!text.contains(QStringLiteral("RJ0000001")));
    }

    // Of the cases shown, only the first two choose the empty-book report "vazio": a single row of
    // this pharmacy whose DCB and DESCRICAO are blank or null. A letter in the DCB, two blank
    // rows, no row at all, or a blank row of another pharmacy each print rptOficial.
    void officialBookChoosesTheReport_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("report");
        const QString cnpj = QStringLiteral(", '12345678000195'");
        QTest::newRow("blank DESCRICAO, empty DCB") << QStringList{QStringLiteral("NULL, '   ', ' '") + cnpj}
                                                    << QStringLiteral("vazio");
        QTest::newRow("the empty-book row") << QStringList{QStringLiteral("' ', ' ', ' '") + cnpj} << QStringLiteral("vazio");
        QTest::newRow("empty DESCRICAO, DCB with a letter") << QStringList{QStringLiteral("'A', '', ' '") + cnpj}
                                                            << QStringLiteral("rptOficial");
        QTest::newRow("two blank rows") << QStringList{QStringLiteral("' ', ' ', ' '") + cnpj,
                                                       QStringLiteral("' ', ' ', ' '") + cnpj}
                                        << QStringLiteral("rptOficial");
        QTest::newRow("no row") << QStringList() << QStringLiteral("rptOficial");
        QTest::newRow("one blank row of another pharmacy only")
            << QStringList{QStringLiteral("' ', ' ', ' ', '99999999000199'")} << QStringLiteral("rptOficial");
    }

    void officialBookChoosesTheReport()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, report);
        Pharmacy p;
        p.replaceBook(rows);
        LivroOficial1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{report});
        QCOMPARE(p.janela.habilitaCalls, 1);
        // The menu command adds no placeholder row.
        QCOMPARE(p.db.pharmacyQuery(QStringLiteral("SELECT CAST(COUNT(*) AS INTEGER) FROM VELIX6"))
                     .rows.front().front().integerValue(),
                 int(rows.size()));
        // The empty report prints the no-activity line.
        if (report == QLatin1String("vazio"))
            QVERIFY(p.pdf().contains(QStringLiteral("SEM MOVIMENTO NO MÊS")));
    }

    // MostrarLivro1Click chooses the report as the official book does, "vazio" included for the
    // single blank row.
    void mostrarLivroIsTheOfficialBook()
    {
        Pharmacy p;
        p.replaceBook({QStringLiteral("' ', ' ', ' ', '12345678000195'")});
        MostrarLivro1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("vazio")});
        QCOMPARE(p.janela.habilitaCalls, 1);
    }

    // What each printed book is called: print job, PDF title, file proposed.
    void bookNames_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("exercicio");
        QTest::addColumn<QString>("farmacia");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("arquivo");
        // The book type travels through the data table as an int and is cast back to TipoLivro.
        const int oficial = int(TipoLivro::Oficial), detalhe = int(TipoLivro::Detalhamento);
        // The title joins "Livro B2", month, year and pharmacy with en dashes, plus " –
        // Detalhamento" for the detailed book; the file name uses year and month number, plus
        // "-detalhamento". Blanks are trimmed. A month outside the upper-case table keeps its text
        // in the title but leaves the month out of the file name; a year that is not digits leaves
        // out the whole period; with nothing given only "Livro B2" remains.
        QTest::newRow("official") << oficial << "NOVEMBRO" << "2026" << "Farmácia Modelo de Manipulação Ltda"
                                  << "Livro B2 – NOVEMBRO 2026 – Farmácia Modelo de Manipulação Ltda"
                                  << "livro-b2-2026-11.pdf";
        QTest::newRow("detailed") << detalhe << "NOVEMBRO" << "2026" << "Farmácia Modelo"
                                  << "Livro B2 – NOVEMBRO 2026 – Farmácia Modelo – Detalhamento"
                                  << "livro-b2-2026-11-detalhamento.pdf";
        QTest::newRow("blanks around") << oficial << "MARÇO    " << "2027" << "  Drogaria X  "
                                       << "Livro B2 – MARÇO 2027 – Drogaria X" << "livro-b2-2027-03.pdf";
        QTest::newRow("month not in the table") << oficial << "Novembro" << "2026" << "F"
                                                << "Livro B2 – Novembro 2026 – F" << "livro-b2-2026.pdf";
        QTest::newRow("no period, no pharmacy") << oficial << "" << "" << "" << "Livro B2" << "livro-b2.pdf";
        QTest::newRow("year not digits") << oficial << "MAIO" << "20/6" << "F" << "Livro B2 – MAIO 20/6 – F"
                                         << "livro-b2.pdf";
    }

    void bookNames()
    {
        QFETCH(int, tipo);
        QFETCH(QString, mes);
        QFETCH(QString, exercicio);
        QFETCH(QString, farmacia);
        QFETCH(QString, titulo);
        QFETCH(QString, arquivo);
        const DocumentName nome = nomeDoLivro(TipoLivro(tipo), mes, exercicio, farmacia);
        QCOMPARE(nome.title, titulo);
        QCOMPARE(nome.fileName, arquivo);
    }

    // The three books of the demo pharmacy carry their names to the preview
    // and into the PDF.
    void booksAreNamed()
    {
        Pharmacy p;
        const QString titulo = QStringLiteral("Livro B2 – NOVEMBRO 2026 – Farmácia Modelo de Manipulação Ltda");
        LivroOficial1Click(p.janela);
        LivroNsdosPedidos1Click(p.janela);
        p.replaceBook({QStringLiteral("' ', ' ', ' ', '12345678000195'")});
        LivroOficial1Click(p.janela);
        // The third book is the single blank row, so the official command previews "vazio" under
        // the same name as the first.
        QCOMPARE(p.modal.previews, (QStringList{"rptOficial", "rptDetalha", "vazio"}));
        QCOMPARE(p.modal.previewJobTitles, (QStringList{titulo, titulo + QStringLiteral(" – Detalhamento"), titulo}));
        QCOMPARE(p.modal.previewFileNames,
                 (QStringList{"livro-b2-2026-11.pdf", "livro-b2-2026-11-detalhamento.pdf", "livro-b2-2026-11.pdf"}));
        // The PDF's title (UTF-16, as the PDF writer stores text).
        QFile pdf(p.modal.saveEachPreviewTo);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        QByteArray utf16;
        // Each UTF-16 code unit becomes two bytes, high byte first, e.g. "L" (0x004C) gives 0x00
        // then 0x4C; every character of titulo is one code unit.
        for (QChar c : titulo)
            utf16 += char(c.unicode() >> 8), utf16 += char(c.unicode() & 0xFF);
        // The title of the third book equals the first's, so either one found in the file
        // satisfies the check.
        QVERIFY(pdf.readAll().contains(utf16));
    }

    void detailedBook()
    {
        Pharmacy p;
        LivroNsdosPedidos1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("rptDetalha")});
        // A row of the detailed book: substance, date, both quantities and three further columns.
        QVERIFY2(QRegularExpression(QStringLiteral("Femproporex .*04/11/2026 .*30 CAP +30 CAP +01 +1202 +1"))
                     .match(p.pdf())
                     .hasMatch(),
                 qPrintable(p.pdf()));
        // As with the official book, the menu command closes DadosGer and calls the enabling once.
        QVERIFY(!p.dm.DadosGer.isOpen());
        QCOMPARE(p.janela.habilitaCalls, 1);

        // Only the empty-book row: the detailed book with that one blank row.
        p.replaceBook({QStringLiteral("' ', ' ', ' ', '12345678000195'")});
        p.modal.clear();
        LivroNsdosPedidos1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("rptDetalha")});
        // The detailed book has no empty report: it prints the blank row and counts it.
        QVERIFY(p.pdf().contains(QStringLiteral("Total de linhas: 1")));
    }

    void endOfPreparation_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("report");
        QTest::newRow("month with rows") << false << QStringLiteral("rptOficial");
        QTest::newRow("month without rows") << true << QStringLiteral("vazio");
    }

    // ImprimeLivroPreparado prints at the end of "Preparar Livro": it leaves DadosGer open and
    // never calls the window's enabling. For an empty month it stores one placeholder row, with
    // DCB, DESCRICAO and NUMERONOTIFICACAO a single space, this CNPJ, and no MEDICO or DATA, which
    // then selects "vazio".
    void endOfPreparation()
    {
        QFETCH(bool, empty);
        QFETCH(QString, report);
        Pharmacy p;
        if (empty)
            p.replaceBook({});
        ImprimeLivroPreparado(p.janela);
        QCOMPARE(p.modal.previews, QStringList{report});
        QVERIFY(p.dm.DadosGer.isOpen());
        QCOMPARE(p.janela.habilitaCalls, 0);
        if (empty) {
            const QueryResult stored = p.db.pharmacyQuery(
                QStringLiteral("SELECT DCB, DESCRICAO, NUMERONOTIFICACAO, CNPJ, MEDICO, DATA FROM VELIX6"));
            QCOMPARE(int(stored.rows.size()), 1);
            const auto &row = stored.rows.front();
            QCOMPARE(row.at(0).textValue(), QStringLiteral(" "));
            QCOMPARE(row.at(1).textValue(), QStringLiteral(" "));
            QCOMPARE(row.at(2).textValue(), QStringLiteral(" "));
            QCOMPARE(row.at(3).textValue(), demoCnpj);
            QVERIFY(row.at(4).isNull() && row.at(5).isNull());
            // Printed later from the menu, the same month is "vazio" again.
            p.modal.clear();
            LivroOficial1Click(p.janela);
            QCOMPARE(p.modal.previews, QStringList{QStringLiteral("vazio")});
        }
    }

    // A long book stopped half-way, by "Cancelar" in its status window or by
    // the program ending: no preview, no message, the command ends as it
    // always does, and the next book is whole.
    void bookStoppedHalfWay_data()
    {
        QTest::addColumn<bool>("programEnding");
        QTest::newRow("Cancelar") << false;
        QTest::newRow("program ending") << true;
    }

    void bookStoppedHalfWay()
    {
        QFETCH(bool, programEnding);
        Pharmacy p;
        // Six doublings of the four demo rows give 4 × 2^6 = 256 rows, enough for several pages.
        for (int i = 0; i < 6; ++i)
            p.db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 SELECT * FROM VELIX6 WHERE CNPJ = '12345678000195'"));
        TRvSystem &system = RM->rvsystm1;
        // With no delay or interval, every page reports its status text as soon as it starts.
        system.StatusDelayMs = 0;
        system.StatusIntervalMs = 0;
        // The preparation holds its long command while it prints the book.
        std::optional<ComandoExclusivo> preparation;
        // The program ending is a held ComandoExclusivo whose cancellation is requested from the
        // second page's status; "Cancelar" is the modal cancelling after its second status text.
        if (programEnding) {
            preparation.emplace(QStringLiteral("a preparação do livro"));
            system.onStatus = [](const QString &status) {
                if (status == QLatin1String("Generating page 2"))
                    ComandoExclusivo::pedeCancelamento();
            };
        } else {
            p.modal.cancelAfterStatusTexts = 2;
        }
        // guarded returns true: a stopped book is not an error.
        QVERIFY(guarded(QStringLiteral("LivroOficial1Click"), [&p] { LivroOficial1Click(p.janela); }));
        QVERIFY(p.modal.previews.isEmpty());
        QVERIFY(p.modal.errors.isEmpty() && p.modal.messages.isEmpty());
        // Exactly two pages were started, the status window is closed and the engine is no longer
        // generating.
        QCOMPARE(p.modal.statusTexts, (QStringList{QStringLiteral("Generating page 1"), QStringLiteral("Generating page 2")}));
        QVERIFY(!p.modal.statusOpen);
        QVERIFY(!system.generating());
        QCOMPARE(p.janela.habilitaCalls, 1);
        QVERIFY(!p.dm.DadosGer.isOpen());
        // VELIX6 stays open on its first record by DCB order, with all 256 rows.
        QCOMPARE(p.dm.VELIX6.recordCount(), 256);
        QCOMPARE(p.dm.VELIX6.fieldByName(QStringLiteral("DCB")).asString(), QStringLiteral("00733"));

        // The hooks are removed so the second run prints every page.
        preparation.reset();
        system.onStatus = nullptr;
        p.modal.cancelAfterStatusTexts.reset();
        p.modal.clear();
        LivroOficial1Click(p.janela);
        QCOMPARE(p.modal.previews, QStringList{QStringLiteral("rptOficial")});
        QVERIFY(p.modal.errors.isEmpty());
        const int pages = p.modal.previewPages.first();
        QVERIFY(pages > 2);
        // One status text per page, and the footer of the last page counts the same pages.
        QCOMPARE(p.modal.statusTexts.size(), pages);
        QVERIFY(p.pdf().contains(QStringLiteral("Página %1 de %1").arg(pages)));
    }

    // The definition file is read again by every official book; a missing
    // file stops the command with the engine's error.
    void missingDefinitionFileStopsTheCommand()
    {
        // The first print succeeds, so the failure that follows comes only from removing the
        // definition file.
        Pharmacy p;
        LivroOficial1Click(p.janela);
        QFile::remove(RM->rvprjct1.ProjectFile);
        p.modal.clear();
        p.janela.habilitaCalls = 0;
        // guarded reports failure; the engine's error names the project path under the root's RPT
        // folder.
        QVERIFY(!guarded(QStringLiteral("LivroOficial1Click"), [&p] { LivroOficial1Click(p.janela); }));
        QCOMPARE(p.modal.errors.size(), 1);
        QCOMPARE(p.modal.errors.first().message, QStringLiteral("The following reporting project does not exist:\n\"")
                                                     + p.folders.root() + QStringLiteral("/RPT/VELIX6.rav\""));
        QVERIFY(p.modal.previews.isEmpty());
        // On failure the enabling is not called and DadosGer stays open, unlike a completed
        // command.
        QCOMPARE(p.janela.habilitaCalls, 0);
        QVERIFY(p.dm.DadosGer.isOpen());
    }

    void printerSetup()
    {
        Pharmacy p;
        PrinterChoice choice;
        choice.printerName = QStringLiteral("Laser-Balcao");
        // The first setup answers with a printer; the second gets no answer, and the book still
        // goes to the printer chosen first.
        p.modal.printerAnswer = choice;
        actConfImpressoraExecute();
        p.modal.printerAnswer.reset();
        actConfImpressoraExecute();
        LivroOficial1Click(p.janela);
        QCOMPARE(p.modal.previewPrinters.first().printerName, QStringLiteral("Laser-Balcao"));
    }
};

QTEST_MAIN(TestImpressao)
#include "test_impressao.moc"
