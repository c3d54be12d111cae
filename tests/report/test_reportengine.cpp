// The report engine without a window: definition files, layout, PDF and HTML.

#include "reportfixtures.h"
#include "report/reportlayout.h"
#include "report/reportrender.h"
#include "tempfolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

#include <sys/resource.h>

using namespace velix;
using namespace velix::report;

namespace {

// A one-report definition around the given bands.
QByteArray withBands(const QByteArray &bands)
{
    // Wraps the given band objects, pasted in raw, into a definition with one landscape report
    // named "r", so error locations read like report "r", band 1; several bands must therefore be
    // joined with commas.
    return "{\"format\": \"VELIX6 report definition\", \"version\": 1, \"reports\": [{\"name\": \"r\", \"page\": {\"orientation\": \"landscape\"}, \"bands\": ["
           + bands + "]}]}";
}

// Loads the definition shipped with the program against the book schema; each caller gets its own
// freshly parsed copy.
ReportProjectDef shipped()
{
    return loadReportProject(test::shippedDefinition(), test::bookSchema());
}

// Two in-memory connections with the columns of DADOSGER and VELIX6; map hands out pointers to
// them under the names the definitions refer to, so a Book must outlive any layout run on its map.
struct Book {
    MemoryConnection dadosGer{test::columnsOf("DADOSGER")};
    MemoryConnection velix6{test::columnsOf("VELIX6")};
    ConnectionMap map() { return {{QStringLiteral("rvdsDadosGer"), &dadosGer}, {QStringLiteral("rvdsVELIX6"), &velix6}}; }
};

// A book with one registration row and the demo rows, the data most report tests start from.
Book demoBook()
{
    Book b;
    b.dadosGer.append(test::demoDadosGer());
    for (const QVariantList &row : test::demoBookRows())
        b.velix6.append(row);
    return b;
}

// Looks a report up by its exact name and ends the whole test run with qFatal if it is missing;
// the layout reads the book through the map built here.
LaidOutReport run(const QString &name, Book &book)
{
    const ReportProjectDef project = shipped();
    const ReportDef *def = project.find(name);
    if (!def)
        qFatal("no report %s", qPrintable(name));
    return layoutReport(*def, book.map());
}

// With VELIX6_REPORT_OUTPUT set to a folder, the rendered files are copied
// there, to be looked at as images (pdftoppm).
void keepForLooking(const QString &file)
{
    // Without VELIX6_REPORT_OUTPUT this does nothing; any older copy is removed first because
    // QFile::copy does not overwrite an existing file.
    const QString folder = qEnvironmentVariable("VELIX6_REPORT_OUTPUT");
    if (folder.isEmpty())
        return;
    const QString target = folder + QLatin1Char('/') + QFileInfo(file).fileName();
    QFile::remove(target);
    QFile::copy(file, target);
}

// The same for a laid-out report, written as a PDF first.
void keepForLooking(const LaidOutReport &report, const QString &name)
{
    // Checks the variable before writing the PDF, so a normal run skips the PDF output entirely;
    // name is appended to the temporary base and so starts with a slash.
    if (!qEnvironmentVariableIsSet("VELIX6_REPORT_OUTPUT"))
        return;
    test::TempFolders t;
    const QString pdf = t.base() + name;
    writePdf(report, pdf);
    keepForLooking(pdf);
}

QString withoutBlanks(QString s)
{
    // Removes all whitespace, so texts compare equal wherever wrapping placed or dropped blanks.
    return s.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a definition with a fragment its error message must contain; locations count
    // reports, bands, columns and elements from 1.
    void definitionErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("bad JSON") << QByteArray("{\"format\": \"VELIX6 report definition\", \"reports\": [")
                                  << QStringLiteral("not valid JSON at offset 51");
        QTest::newRow("not our format") << QByteArray("{\"format\": \"other\", \"reports\": []}")
                                        << QStringLiteral("\"format\" is not \"VELIX6 report definition\"");
        QTest::newRow("report without name")
            << QByteArray("{\"format\": \"VELIX6 report definition\", \"reports\": [{\"bands\": []}]}")
            << QStringLiteral("report 1 has no name");
        QTest::newRow("unknown band kind") << withBands("{\"kind\": \"header\", \"height\": 1}")
                                           << QStringLiteral("unknown band kind \"header\" in report \"r\", band 1");
        QTest::newRow("unknown field")
            << withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [ {\"type\": \"text\", \"width\": 5, \"height\": 1, \"text\": \"{rvdsDadosGer.FIRMA} {rvdsVELIX6.REMEDIO}\"}]}")
            << QStringLiteral("unknown field \"REMEDIO\" of connection \"rvdsVELIX6\" in report \"r\", band 1 (title), element 1");
        QTest::newRow("unknown connection in a column")
            << withBands("{\"kind\": \"detail\", \"connection\": \"rvdsVELIX6\", \"columns\": [{\"title\": \"x\", \"text\": \"{rvdsPedidos.NPEDIDO}\", \"width\": 2}]}")
            << QStringLiteral("unknown connection \"rvdsPedidos\" in report \"r\", band 1 (detail), column 1");
        QTest::newRow("detail over an unknown connection")
            << withBands("{\"kind\": \"detail\", \"connection\": \"rvds\", \"columns\": []}")
            << QStringLiteral("unknown connection \"rvds\" in report \"r\", band 1 (detail)");
        QTest::newRow("misspelt key") << withBands("{\"kind\": \"title\", \"hieght\": 1}")
                                      << QStringLiteral("unknown key \"hieght\" in report \"r\", band 1 (title)");
        QTest::newRow("unknown element type")
            << withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [{\"type\": \"image\"}]}")
            << QStringLiteral("unknown element type \"image\"");
        QTest::newRow("text as a number")
            << withBands("{\"kind\": \"title\", \"height\": \"1\"}")
            << QStringLiteral("\"height\" in report \"r\", band 1 (title) is not a number");
        QTest::newRow("unclosed reference")
            << withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [ {\"type\": \"text\", \"width\": 5, \"height\": 1, \"text\": \"Página {PAGE\"}]}")
            << QStringLiteral("unclosed \"{\"");
        QTest::newRow("rows kept as a fraction")
            << withBands("{\"kind\": \"summary\", \"height\": 1, \"keepWithRows\": 1.5}")
            << QStringLiteral("\"keepWithRows\" in report \"r\", band 1 (summary) is not a whole number of rows");
        QTest::newRow("unclosed separator")
            << withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [ {\"type\": \"text\", \"width\": 5, \"height\": 1, \"text\": \"{rvdsDadosGer.MES}[ / \"}]}")
            << QStringLiteral("unclosed \"[\"");
        QTest::newRow("reference inside a separator")
            << withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [ {\"type\": \"text\", \"width\": 5, \"height\": 1, \"text\": \"a[ {rvdsDadosGer.MES} ]b\"}]}")
            << QStringLiteral("the separator \"[ {rvdsDadosGer.MES} ]\" in report \"r\", band 1 (title), element 1 holds more than text");
        // Numbers out of their range, as a hand-edited file may hold them.
        const auto rect = [](const QByteArray &extra) {
            // The three builders below put one bad key into an otherwise valid rect, text or
            // detail, so each row tests a single range check.
            return withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [{\"type\": \"rect\", \"width\": 2, \"height\": 1, "
                             + extra + "}]}");
        };
        const auto text = [](const QByteArray &extra) {
            return withBands("{\"kind\": \"title\", \"height\": 1, \"elements\": [{\"type\": \"text\", \"width\": 2, \"height\": 1, \"text\": \"x\", "
                             + extra + "}]}");
        };
        const auto detail = [](const QByteArray &extra) {
            return withBands("{\"kind\": \"detail\", \"connection\": \"rvdsVELIX6\", " + extra
                             + ", \"columns\": [{\"title\": \"x\", \"text\": \"{rvdsVELIX6.DCB}\", \"width\": 2}]}");
        };
        // Shared middle of the element messages: the key comes before it and the value with its
        // range after it.
        const QString element = QStringLiteral(" in report \"r\", band 1 (title), element 1 is ");
        // A value beyond int is reported as written, 3000000000, rather than wrapped, so the range
        // check sees the number before any conversion.
        QTest::newRow("fill beyond an int") << rect("\"fill\": 3e9") << QStringLiteral("\"fill\"") + element + QStringLiteral("3000000000, outside 0 to 255");
        QTest::newRow("fill above 255") << rect("\"fill\": 256") << QStringLiteral("\"fill\"") + element + QStringLiteral("256, outside 0 to 255");
        QTest::newRow("fill negative") << rect("\"fill\": -1") << QStringLiteral("\"fill\"") + element + QStringLiteral("-1, outside 0 to 255");
        // A fraction for a whole-number key is refused as not whole, not rounded.
        QTest::newRow("fill as a fraction") << rect("\"fill\": 12.5") << QStringLiteral("\"fill\" in report \"r\", band 1 (title), element 1 is not a whole number");
        QTest::newRow("line width negative") << rect("\"lineWidth\": -2") << QStringLiteral("\"lineWidth\"") + element + QStringLiteral("-2, outside 0 to 20");
        // Very large values are echoed in exponent form, here 1e+300.
        QTest::newRow("position far off the page") << rect("\"x\": 1e300") << QStringLiteral("\"x\"") + element + QStringLiteral("1e+300, outside 0 to 100");
        // minSize must lie between 1 and 200, so negative, hugely negative and zero sizes are each
        // refused.
        QTest::newRow("minSize negative") << text("\"minSize\": -20000") << QStringLiteral("\"minSize\"") + element + QStringLiteral("-20000, outside 1 to 200");
        QTest::newRow("minSize hugely negative") << text("\"minSize\": -1e9") << QStringLiteral("\"minSize\"") + element + QStringLiteral("-1000000000, outside 1 to 200");
        QTest::newRow("minSize zero") << text("\"minSize\": 0") << QStringLiteral("\"minSize\"") + element + QStringLiteral("0, outside 1 to 200");
        QTest::newRow("headerFill beyond an int")
            << detail("\"headerFill\": 3e9")
            << QStringLiteral("\"headerFill\" in report \"r\", band 1 (detail) is 3000000000, outside 0 to 255");
        QTest::newRow("headerFill above 255")
            << detail("\"headerFill\": 300")
            << QStringLiteral("\"headerFill\" in report \"r\", band 1 (detail) is 300, outside 0 to 255");
        QTest::newRow("rows kept beyond an int")
            << withBands("{\"kind\": \"summary\", \"height\": 1, \"keepWithRows\": 3e9}")
            << QStringLiteral("\"keepWithRows\" in report \"r\", band 1 (summary) is 3000000000, outside 0 to 1000");
        // A band height of 5000 is refused: heights must lie between 0 and 100.
        QTest::newRow("band taller than any page")
            << withBands("{\"kind\": \"title\", \"height\": 5000}")
            << QStringLiteral("\"height\" in report \"r\", band 1 (title) is 5000, outside 0 to 100");
        // Each margin lies within 0 to 20, yet together they leave less than 1 cm of page, which
        // is refused on its own.
        QTest::newRow("margins beyond the page")
            << QByteArray("{\"format\": \"VELIX6 report definition\", \"reports\": [{\"name\": \"r\", \"page\": {\"margins\": [15, 1, 15, 1]}}]}")
            << QStringLiteral("\"margins\" in the page of report \"r\" leave less than 1 cm of the page");
        QTest::newRow("margin out of range")
            << QByteArray("{\"format\": \"VELIX6 report definition\", \"reports\": [{\"name\": \"r\", \"page\": {\"margins\": [1, -3, 1, 1]}}]}")
            << QStringLiteral("\"margins\" in the page of report \"r\" is -3, outside 0 to 20");
        // Report names must be unique within one definition.
        QTest::newRow("two reports of one name")
            << QByteArray("{\"format\": \"VELIX6 report definition\", \"reports\": [{\"name\": \"a\"}, {\"name\": \"a\"}]}")
            << QStringLiteral("report \"a\" is defined twice");
    }

    // Parsing takes the bytes and the file name only for messages, so the path need not exist;
    // every failure is a ReportError whose message starts with the file prefix and whose className
    // is EReportError.
    void definitionErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        const QString file = QStringLiteral("/x/RPT/VELIX6.rav");
        try {
            parseReportProject(json, file, test::bookSchema());
            QFAIL("no error");
        } catch (const ReportError &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Report definition file \"/x/RPT/VELIX6.rav\": ")),
                     qPrintable(e.message()));
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            QCOMPARE(e.className(), QStringLiteral("EReportError"));
        }
    }

    void shrinkingStopsAtTheSmallestFont()
    {
        // A definition built in code is not checked like a file: the layout
        // still bounds the shrinking of a text that never fits its box.
        ReportDef def;
        def.name = QStringLiteral("r");
        def.page = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(30, 30, 30, 30), QPageLayout::Point);
        Band title;
        title.kind = BandKind::Title;
        title.height = 10;
        Element e;
        e.box = QRectF(0, 0, 20, 5);
        e.text.pieces.append(TextPiece{TextPiece::Literal, QString(400, QLatin1Char('W')), {}, {}});
        // Far below the lowest size a definition file may hold: only the layout's own bound on
        // shrinking can stop here.
        e.minSize = -1e9;
        title.elements.append(e);
        def.bands.append(title);
        Book book;
        QElapsedTimer clock;
        clock.start();
        const LaidOutReport out = layoutReport(def, book.map());
        // Layout must end within 5 seconds, so shrinking stops at minFontSize instead of stepping
        // on without end.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // At most 400 distinct fonts come out, and every one is at least minFontSize.
        QVERIFY(out.fonts.size() <= 400);
        for (const FontStyle &f : out.fonts)
            QVERIFY2(f.size >= minFontSize, qPrintable(QString::number(f.size)));
        // Nothing was cut: every character of the text is printed.
        QCOMPARE(withoutBlanks(plainText(out)).count(QLatin1Char('W')), 400);
    }

    // The path points into a fresh temporary root where nothing was created, so loading must fail
    // with exactly this message.
    void missingDefinitionFile()
    {
        test::TempFolders t;
        const QString path = t.root() + QStringLiteral("/RPT/VELIX6.rav");
        try {
            loadReportProject(path, test::bookSchema());
            QFAIL("no error");
        } catch (const ReportError &e) {
            QCOMPARE(e.message(), QStringLiteral("The following reporting project does not exist:\n\"") + path
                                      + QStringLiteral("\""));
        }
    }

    // The three reports must exist, each landscape on A4.
    void shippedDefinitionHoldsTheThreeBooks()
    {
        const ReportProjectDef project = shipped();
        for (const char *name : {"rptOficial", "rptDetalha", "vazio"}) {
            const ReportDef *r = project.find(QLatin1String(name));
            QVERIFY2(r, name);
            QCOMPARE(r->page.orientation(), QPageLayout::Landscape);
            QCOMPARE(r->page.pageSize().id(), QPageSize::A4);
        }
        // Lookup is case sensitive: the upper-case name finds nothing.
        QVERIFY(!project.find(QStringLiteral("RPTOFICIAL")));
    }

    // Null gives an empty text; dates print as dd/MM/yyyy, ISO date text too under "date"; "cnpj"
    // punctuates 14 digits, keeps an already punctuated value and leaves a too-short one as it is;
    // "upper" upper-cases.
    void fieldTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << QVariant(QDate(2026, 11, 2)) << QString() << QStringLiteral("02/11/2026");
        QTest::newRow("null") << QVariant() << QString() << QString();
        QTest::newRow("cnpj digits") << QVariant(QStringLiteral("12345678000195")) << QStringLiteral("cnpj")
                                     << QStringLiteral("12.345.678/0001-95");
        QTest::newRow("cnpj punctuated") << QVariant(QStringLiteral("12.345.678/0001-95")) << QStringLiteral("cnpj")
                                         << QStringLiteral("12.345.678/0001-95");
        QTest::newRow("cnpj too short stays") << QVariant(QStringLiteral("1234")) << QStringLiteral("cnpj")
                                              << QStringLiteral("1234");
        QTest::newRow("ISO date text") << QVariant(QStringLiteral("2026-11-30")) << QStringLiteral("date")
                                       << QStringLiteral("30/11/2026");
        QTest::newRow("upper") << QVariant(QStringLiteral("novembro")) << QStringLiteral("upper")
                               << QStringLiteral("NOVEMBRO");
    }

    void fieldTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(fieldText(value, format), text);
    }

    // A value longer than its column wraps onto more lines of a taller row;
    // a word longer than the column breaks inside the word. Nothing is lost.
    void longTextsWrapAndAreKept()
    {
        Book book = demoBook();
        const QString medico = QStringLiteral("Dr. Bartolomeu Anastácio de Albuquerque Figueiredo Montenegro Neto");
        const QString notificacao = QStringLiteral("NOTIFICACAOXYZWVUTSRQPONMLKJ");
        // Index 4 feeds the notification number column and index 6 the MEDICO column, as the
        // tall-row test also relies on.
        QVariantList row = test::demoBookRows().first();
        row[4] = notificacao;
        row[6] = medico;
        book.velix6.append(row);
        const LaidOutReport r = run(QStringLiteral("rptOficial"), book);

        QStringList medicoLines, notificacaoLines;
        double medicoTop = 1e9;
        for (const DrawItem &item : r.pages.front().items) {
            if (item.kind != DrawItem::Text)
                continue;
            // Text items that are a piece of the long name count as its lines; the length filter
            // drops short pieces such as "de" that other texts on the page also hold.
            if (medico.contains(item.text) && item.text.size() > 3)
                medicoLines << item.text;
            if (notificacao.contains(item.text))
                notificacaoLines << item.text;
            if (item.text == medicoLines.value(0))
                medicoTop = std::min(medicoTop, item.rect.top());
        }
        // At least two lines show the name wrapped; joined without blanks they give the whole
        // name, so nothing was lost.
        QVERIFY2(medicoLines.size() >= 2, qPrintable(medicoLines.join(QLatin1Char('/'))));
        QCOMPARE(withoutBlanks(medicoLines.join(QString())), withoutBlanks(medico));
        QVERIFY2(notificacaoLines.size() >= 2, qPrintable(notificacaoLines.join(QLatin1Char('/'))));
        // The long word is broken inside itself, so its pieces join with nothing in between.
        QCOMPARE(notificacaoLines.join(QString()), notificacao);
    }

    void wrapTextKeepsEveryCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::newRow("words") << QStringLiteral("Cloridrato de sibutramina monoidratada em cápsulas") << 40.0;
        QTest::newRow("one long word") << QStringLiteral("ANFEPRAMONACLORIDRATOFEMPROPOREX") << 30.0;
        // A width of 1 is narrower than any letter, so each line holds a single character; that is
        // why the width check below skips one-character lines.
        QTest::newRow("narrower than a letter") << QStringLiteral("MMM WWW") << 1.0;
        QTest::newRow("line breaks") << QStringLiteral("primeira linha\nsegunda linha") << 500.0;
    }

    void wrapTextKeepsEveryCharacter()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        // Metrics of the default report font, the ones wrapText measures with.
        const QFontMetricsF metrics(reportFont(FontStyle()));
        const QStringList lines = wrapText(text, width, metrics);
        QCOMPARE(withoutBlanks(lines.join(QString())), withoutBlanks(text));
        for (const QString &line : lines)
            if (line.size() > 1)
                QVERIFY2(metrics.horizontalAdvance(line) <= width + 0.01, qPrintable(line));
    }

    // The breaking rule measured the plain way, every candidate line whole:
    // the lines are as long as they can be. wrapText() must break exactly so.
    static QStringList wrapEveryCandidate(const QString &text, double width, const QFontMetricsF &m)
    {
        // Reference algorithm: a paragraph that fits stays whole; otherwise words are added while
        // the candidate fits, and a word that fits nowhere is cut character by character.
        QStringList lines;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            // A paragraph that fits keeps its blanks as typed, so "  dois  blancos " survives
            // whole when the width allows.
            if (m.horizontalAdvance(paragraph) <= width) {
                lines << paragraph;
                continue;
            }
            QString current;
            // Once a paragraph must be broken, SkipEmptyParts drops runs of blanks, and words are
            // rejoined with single blanks.
            for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString candidate = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
                if (m.horizontalAdvance(candidate) <= width) {
                    current = candidate;
                    continue;
                }
                // Flushes the line built so far; the word that did not fit starts again from an
                // empty line.
                if (!current.isEmpty())
                    lines << current;
                current.clear();
                // Characters are added until one more would exceed the width; the emptiness test
                // gives each line at least one character, so even negative widths end, e.g. "ABC"
                // narrower than "A" gives "A", "B", "C".
                for (const QChar c : word) {
                    if (!current.isEmpty() && m.horizontalAdvance(current + c) > width) {
                        lines << current;
                        current.clear();
                    }
                    current += c;
                }
            }
            // The last line of each paragraph is always added, so an empty paragraph from "\n\n"
            // yields one empty line.
            lines << current;
        }
        return lines;
    }

    void wrapTextBreaksAsLongAsItCan_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<double>("size");
        const QString names = QStringLiteral(
            "Dr. Bartolomeu Anastácio de Albuquerque Figueiredo Montenegro Neto prescreveu Cloridrato de sibutramina "
            "monoidratada (CAP e 15 mg) na notificação SP1234567 de 03/11/2026, CRM 45678, 60 CAP prescritas e 60 CAP "
            "dispensadas. AVATAR TÁVOLA WAY Yvonne \"Tëst\" ffi fl — LTDA. To Ty Vá Wo");
        QTest::newRow("words, 9 pt") << names << false << 9.0;
        QTest::newRow("words, 7.5 pt bold") << names << true << 7.5;
        QTest::newRow("words, 31 pt") << names << false << 31.0;
        // With every blank removed, only breaks inside words remain to be tested.
        QTest::newRow("no blank") << QString(names).remove(QLatin1Char(' ')) << false << 9.0;
        // Leading, doubled and trailing blanks plus an empty paragraph exercise the keep-whole and
        // skip-empty rules.
        QTest::newRow("blanks and breaks") << QStringLiteral("  dois  blancos \n\nlinha   AV  \n fim ") << false << 9.0;
    }

    void wrapTextBreaksAsLongAsItCan()
    {
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(double, size);
        FontStyle style;
        style.size = size;
        style.bold = bold;
        const QFontMetricsF metrics(reportFont(style));
        // Widths run from -5 to 900 in steps of 0.83 below 100 and 6.7 above, sampling narrow
        // widths finely; each must give exactly the reference's lines.
        for (double width = -5; width < 900; width += width < 100 ? 0.83 : 6.7)
            QCOMPARE(wrapText(text, width, metrics), wrapEveryCandidate(text, width, metrics));
    }

    // A heading value too long for its box shrinks; when even the smallest
    // font does not fit, the band grows and pushes the table down.
    void longHeadingValuesAreKept_data()
    {
        QTest::addColumn<int>("repeat");
        // Two copies of the name still fit by shrinking; eight are too long even at the smallest
        // font and force the band to grow.
        QTest::newRow("shrinks") << 2;
        QTest::newRow("grows") << 8;
    }

    void longHeadingValuesAreKept()
    {
        QFETCH(int, repeat);
        QString firma;
        for (int i = 0; i < repeat; ++i)
            firma += QStringLiteral("Farmácia de Manipulação Fórmula Certa Medicamentos Especiais %1 ").arg(i);
        firma = firma.trimmed();
        QVariantList row = test::demoDadosGer();
        // FIRMA is replaced by position, looked up in the schema's column list.
        row[test::columnsOf("DADOSGER").indexOf(QStringLiteral("FIRMA"))] = firma;
        Book book;
        book.dadosGer.append(row);
        for (const QVariantList &r : test::demoBookRows())
            book.velix6.append(r);
        const LaidOutReport r = run(QStringLiteral("rptOficial"), book);
        keepForLooking(r, QStringLiteral("/cabecalho-longo-%1.pdf").arg(repeat));
        // The heading's lines hold the whole name, above the table.
        double tableTop = 1e9;
        // The table's header title marks where the table starts on the first page.
        for (const DrawItem &item : r.pages.front().items)
            if (item.kind == DrawItem::Text && item.text == QStringLiteral("Nº da notificação"))
                tableTop = item.rect.top();
        QString heading;
        double headingBottom = 0;
        for (const DrawItem &item : r.pages.front().items) {
            // Texts at or below the table's top are not part of the heading.
            if (item.kind != DrawItem::Text || item.rect.top() >= tableTop)
                continue;
            // Pieces of the name build the heading; the header title "Medicamento" is excluded
            // because the name contains it as a substring.
            if (item.text.size() > 1 && firma.contains(item.text) && item.text != QStringLiteral("Medicamento"))
                heading += item.text;
            headingBottom = std::max(headingBottom, item.rect.bottom());
        }
        QCOMPARE(withoutBlanks(heading), withoutBlanks(firma));
        // The heading ends above the table, so a grown band pushed the table down rather than
        // overlapping it.
        QVERIFY2(headingBottom < tableTop, qPrintable(QStringLiteral("%1 %2").arg(headingBottom).arg(tableTop)));
    }

    void pageNumbersInPortuguese()
    {
        Book book = demoBook();
        // 120 more rows cycling the four demo rows, on top of the demo book's own rows, for 124 in
        // all.
        for (int i = 0; i < 120; ++i)
            book.velix6.append(test::demoBookRows().at(i % 4));
        const LaidOutReport r = run(QStringLiteral("rptOficial"), book);
        const int pages = int(r.pages.size());
        // At least three pages, each showing its own "Página p de n".
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        const QString text = plainText(r);
        for (int p = 1; p <= pages; ++p)
            QVERIFY2(text.contains(QStringLiteral("Página %1 de %2").arg(p).arg(pages)), qPrintable(text));
        // The layout counted every row.
        QCOMPARE(r.rowCount, 124);
        // Every row once: each notification number appears as often as its rows.
        QCOMPARE(text.count(QStringLiteral("SP1234567")), 31);
        // The table header repeats on every page with rows, the signature
        // comes once, on the last page.
        int pagesWithRows = 0;
        // Splits the text at "=== ", the marker the test takes as the start of a page, and counts
        // the pieces holding a notification number.
        for (const QString &page : text.split(QStringLiteral("=== "), Qt::SkipEmptyParts))
            pagesWithRows += page.contains(QStringLiteral("SP12")) ? 1 : 0;
        // The table header appears once on each page with rows and nowhere else.
        QCOMPARE(text.count(QStringLiteral("Nº da notificação")), pagesWithRows);
        QCOMPARE(text.count(QStringLiteral("RECEBIMENTO PELA AUTORIDADE SANITÁRIA")), 1);
        // A report built from the last page alone, so plainText shows that the signature is on
        // that page.
        QVERIFY(plainText(LaidOutReport{r.name, r.title, r.page, r.fonts, {r.pages.back()}, 0})
                    .contains(QStringLiteral("RECEBIMENTO PELA AUTORIDADE SANITÁRIA")));
    }

    // However many rows a book has, the block after the table never stands
    // alone on the last page: the last rows of the table go with it (the
    // official book keeps two, as its definition asks).
    void closingBlockKeepsTheLastRows_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("closing");
        QTest::addColumn<int>("keep");
        // The official book keeps two rows with its closing block, the detailed book one.
        QTest::newRow("official") << QStringLiteral("rptOficial") << QStringLiteral("RECEBIMENTO PELA AUTORIDADE SANITÁRIA") << 2;
        QTest::newRow("detailed") << QStringLiteral("rptDetalha") << QStringLiteral("Total de linhas") << 1;
    }

    void closingBlockKeepsTheLastRows()
    {
        QFETCH(QString, report);
        QFETCH(QString, closing);
        QFETCH(int, keep);
        // A text item that is only SP12 followed by digits is one row's notification number.
        const QRegularExpression notification(QStringLiteral("^SP12\\d+$"));
        // Every row count from 1 to 90, so the page break falls at each possible place in turn.
        for (int rows = 1; rows <= 90; ++rows) {
            Book book;
            book.dadosGer.append(test::demoDadosGer());
            for (int i = 0; i < rows; ++i)
                book.velix6.append(test::demoBookRows().at(i % 4));
            const LaidOutReport r = run(report, book);
            int onLastPage = 0, total = 0;
            bool closed = false;
            for (size_t p = 0; p < r.pages.size(); ++p)
                for (const DrawItem &item : r.pages[p].items) {
                    if (item.kind != DrawItem::Text)
                        continue;
                    const bool isRow = notification.match(item.text).hasMatch();
                    total += isRow ? 1 : 0;
                    if (p + 1 == r.pages.size()) {
                        onLastPage += isRow ? 1 : 0;
                        closed = closed || item.text.startsWith(closing);
                    }
                }
            // A failing count keeps its PDF for looking before the checks below report it.
            if (onLastPage < std::min(keep, rows))
                keepForLooking(r, QStringLiteral("/sozinho-%1-%2.pdf").arg(report).arg(rows));
            QVERIFY2(closed, qPrintable(QString::number(rows)));
            QCOMPARE(total, rows);
            // The last page holds at least keep rows, or every row when the book has fewer.
            QVERIFY2(onLastPage >= std::min(keep, rows),
                     qPrintable(QStringLiteral("%1 rows: %2 on the last page").arg(rows).arg(onLastPage)));
        }
    }

    // Separators print only between values that are there; a part whose
    // values are all blank is left out with its label.
    void separators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QString>("exercicio");
        QTest::addColumn<QString>("printed");
        // The month is upper-cased and " / " prints only between two values that are there.
        const QString period = QStringLiteral("{rvdsDadosGer.MES|upper}[ / ]{rvdsDadosGer.EXERCICIO}");
        QTest::newRow("both") << period << QStringLiteral("novembro") << QStringLiteral("2026") << QStringLiteral("NOVEMBRO / 2026");
        QTest::newRow("no month") << period << QString() << QStringLiteral("2026") << QStringLiteral("2026");
        QTest::newRow("no year") << period << QStringLiteral("novembro") << QString() << QStringLiteral("NOVEMBRO");
        QTest::newRow("neither") << period << QString() << QString() << QString();
        // A value of blanks alone counts as missing.
        QTest::newRow("blanks only are blank") << period << QStringLiteral("   ") << QStringLiteral("2026") << QStringLiteral("2026");
        const QString heading = QStringLiteral("LIVRO[ — ]{rvdsDadosGer.MES|upper}[ / ]{rvdsDadosGer.EXERCICIO}");
        QTest::newRow("heading, both") << heading << QStringLiteral("maio") << QStringLiteral("2026") << QStringLiteral("LIVRO — MAIO / 2026");
        // With the month missing, the separator before the year is kept and the one after the
        // month dropped, giving "LIVRO — 2026".
        QTest::newRow("heading, no month: the first separator") << heading << QString() << QStringLiteral("2026")
                                                                << QStringLiteral("LIVRO — 2026");
        QTest::newRow("heading, neither") << heading << QString() << QString() << QStringLiteral("LIVRO");
        // "Ano " belongs to the year part, so a missing year drops the label; "[ — ]" then joins
        // the month to the page part.
        const QString labelled = QStringLiteral("{rvdsDadosGer.MES}[ — ]Ano {rvdsDadosGer.EXERCICIO}[ ](página {PAGE})");
        QTest::newRow("label with its value") << labelled << QStringLiteral("maio") << QStringLiteral("2026")
                                              << QStringLiteral("maio — Ano 2026 (página 1)");
        QTest::newRow("label without its value") << labelled << QStringLiteral("maio") << QString()
                                                 << QStringLiteral("maio — (página 1)");
        // The page number always has a value, so that part is never dropped.
        QTest::newRow("page numbers are never blank") << labelled << QString() << QString() << QStringLiteral("(página 1)");
        // Text without any bracket prints whole, blanks and all: a missing year leaves "Ano: .".
        QTest::newRow("no separators: printed whole")
            << QStringLiteral("Ano: {rvdsDadosGer.EXERCICIO}.") << QStringLiteral("maio") << QString() << QStringLiteral("Ano: .");
        // Doubled brackets and braces print as single literal ones.
        QTest::newRow("brackets written twice") << QStringLiteral("[[{rvdsDadosGer.EXERCICIO}]] {{x}}") << QString()
                                                << QStringLiteral("2026") << QStringLiteral("[2026] {x}");
    }

    void separators()
    {
        QFETCH(QString, text);
        QFETCH(QString, mes);
        QFETCH(QString, exercicio);
        QFETCH(QString, printed);
        // Built with QJson so the text is escaped properly inside the definition.
        QJsonObject element{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("width"), 20},
                            {QStringLiteral("height"), 1}, {QStringLiteral("text"), text}};
        const QByteArray band = QJsonDocument(QJsonObject{{QStringLiteral("kind"), QStringLiteral("title")},
                                                          {QStringLiteral("height"), 1},
                                                          {QStringLiteral("elements"), QJsonArray{element}}})
                                    .toJson(QJsonDocument::Compact);
        const ReportProjectDef project = parseReportProject(withBands(band), QStringLiteral("t.rav"), test::bookSchema());
        Book book;
        // A null QString becomes a null QVariant, so "no month" means NULL rather than an empty
        // text.
        book.dadosGer.append(test::dadosGerRow({{QStringLiteral("MES"), mes.isNull() ? QVariant() : QVariant(mes)},
                                                {QStringLiteral("EXERCICIO"), exercicio.isNull() ? QVariant() : QVariant(exercicio)}}));
        const LaidOutReport r = layoutReport(project.reports.first(), book.map());
        QStringList texts;
        for (const DrawItem &item : r.pages.front().items)
            if (item.kind == DrawItem::Text)
                texts << item.text;
        // The title's texts joined by single blanks must match; "neither" expects nothing printed
        // at all.
        QCOMPARE(texts.join(QLatin1Char(' ')), printed);
    }

    // A pharmacy whose registration data are not filled in: no page of any
    // book shows a bare separator or an empty label.
    void blankRegistrationPrintsNoBareSeparators_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("official") << QStringLiteral("rptOficial");
        QTest::newRow("detailed") << QStringLiteral("rptDetalha");
        QTest::newRow("empty book") << QStringLiteral("vazio");
    }

    void blankRegistrationPrintsNoBareSeparators()
    {
        QFETCH(QString, report);
        Book book;
        // MES holds a single blank, which counts as blank like a missing value.
        book.dadosGer.append(test::dadosGerRow({{QStringLiteral("MES"), QStringLiteral(" ")}}));
        // The empty book takes the empty-book row; the other books take 30 demo rows.
        for (int i = 0; i < 30; ++i)
            book.velix6.append(report == QLatin1String("vazio") ? test::emptyBookRow() : test::demoBookRows().at(i % 4));
        const LaidOutReport r = run(report, book);
        keepForLooking(r, QStringLiteral("/sem-cadastro-%1.pdf").arg(report));
        const QString text = plainText(r);
        // The patterns look for a "/" or "—" with nothing on one side, taking a line's start or
        // end, or a " | " next to the text, as its edge; they also catch a bare "CNPJ" line, empty
        // CRF parentheses and phrases left with a gap where a value was.
        for (const char *bare : {"(^|\\| )\\s*/\\s*($| \\|)", "—\\s*($| \\|)", "(^|\\| )\\s*—", "^CNPJ\\s*$", "\\(CRF: \\)",
                                 " de  de ", "mês de +este"}) {
            const QRegularExpressionMatch m = QRegularExpression(QLatin1String(bare), QRegularExpression::MultilineOption).match(text);
            QVERIFY2(!m.hasMatch(), qPrintable(QLatin1String(bare) + QStringLiteral(" in: ") + m.captured(0) + QStringLiteral("\n") + text));
        }
        // The fixed title prints even with no registration data.
        QVERIFY(text.contains(QStringLiteral("RELAÇÃO MENSAL DE NOTIFICAÇÕES DE RECEITA \"B2\"")));
    }

    void booksWithoutRows_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("emptyRow");
        QTest::addColumn<QString>("expected");
        // The official book with no row prints its no-data text; the empty book prints SEM
        // MOVIMENTO NO MÊS; the detailed book counts the empty-book row as one.
        QTest::newRow("official, no row") << QStringLiteral("rptOficial") << false
                                          << QStringLiteral("Nenhuma dispensação de substâncias da lista \"B2\"");
        QTest::newRow("empty book") << QStringLiteral("vazio") << true << QStringLiteral("SEM MOVIMENTO NO MÊS");
        QTest::newRow("detailed, the empty-book row") << QStringLiteral("rptDetalha") << true
                                                      << QStringLiteral("Total de linhas: 1");
    }

    void booksWithoutRows()
    {
        QFETCH(QString, report);
        QFETCH(bool, emptyRow);
        QFETCH(QString, expected);
        Book book;
        book.dadosGer.append(test::demoDadosGer());
        if (emptyRow)
            book.velix6.append(test::emptyBookRow());
        const LaidOutReport r = run(report, book);
        keepForLooking(r, QStringLiteral("/sem-linhas-%1.pdf").arg(report));
        // Each case fits one page, and the CNPJ is shown punctuated.
        QCOMPARE(int(r.pages.size()), 1);
        const QString text = plainText(r);
        QVERIFY2(text.contains(expected), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("12.345.678/0001-95")), qPrintable(text));
    }

    // A row taller than what is left of its page goes on over the next pages
    // below the table's header, never over the footer; with it the bad
    // inputs a definition or a book may bring: nothing cut, nothing lost.
    void tallRowsContinueOnTheNextPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");      // cm
        QTest::addColumn<double>("size");       // pt
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("minPages");
        QString words;
        // About 40000 characters of numbered words, so every piece of the text is distinct.
        for (int i = 0; words.size() < 40000; ++i)
            words += QStringLiteral("Cloridrato de sibutramina %1 monoidratada em cápsulas; ").arg(i);
        QString blank;
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZÁÉÍÓÚÇÃÕ0123456789");
        // One mebibyte with no blank, cycling through letters and digits, so every break falls
        // inside the word.
        blank.reserve(1 << 20);
        for (int i = 0; blank.size() < (1 << 20); ++i)
            blank += alphabet.at(i % alphabet.size());
        // Columns: the text, the text column's width in cm, the table font in points, the row
        // count and the least number of pages expected.
        QTest::newRow("a row taller than ten pages") << words << 20.0 << 9.0 << 3 << 11;
        QTest::newRow("1 MB without a blank") << blank << 25.0 << 9.0 << 1 << 50;
        QTest::newRow("a column 1 mm wide") << words.left(3000) << 0.1 << 9.0 << 1 << 40;
        QTest::newRow("font of 1 pt") << words << 20.0 << 1.0 << 2 << 1;
        QTest::newRow("font of 200 pt") << words.left(600) << 20.0 << 200.0 << 2 << 10;
        QTest::newRow("one row") << QStringLiteral("Mazindol") << 20.0 << 9.0 << 1 << 1;
        QTest::newRow("no row") << QString() << 20.0 << 9.0 << 0 << 1;
    }

    void tallRowsContinueOnTheNextPages()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(double, size);
        QFETCH(int, rows);
        QFETCH(int, minPages);
        // A page header, a two-column table (numbers 2 cm wide, then the text), a summary with the
        // row count and a 0.6 cm footer with a rule and page numbers.
        const QByteArray band =
            "{\"kind\": \"pageHeader\", \"height\": 1, \"elements\": [{\"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 20,"
            " \"height\": 0.6, \"text\": \"Cabeçalho\"}]},"
            "{\"kind\": \"detail\", \"connection\": \"rvdsVELIX6\", \"font\": {\"size\": "
            + QByteArray::number(size) + "}, \"headerFont\": {\"size\": 8, \"bold\": true}, \"padding\": 0.07, \"columns\": ["
            "{\"title\": \"Nº\", \"text\": \"{rvdsVELIX6.NUMERONOTIFICACAO}\", \"width\": 2},"
            "{\"title\": \"Texto\", \"text\": \"{rvdsVELIX6.MEDICO}\", \"width\": " + QByteArray::number(width) + "}]},"
            "{\"kind\": \"summary\", \"height\": 0.8, \"elements\": [{\"type\": \"text\", \"x\": 0, \"y\": 0.1,"
            " \"width\": 20, \"height\": 0.5, \"text\": \"Total: {COUNT}\"}]},"
            "{\"kind\": \"pageFooter\", \"height\": 0.6, \"elements\": [{\"type\": \"line\", \"x1\": 0, \"y1\": 0.1,"
            " \"x2\": 27, \"y2\": 0.1}, {\"type\": \"text\", \"x\": 20, \"y\": 0.2, \"width\": 7, \"height\": 0.4,"
            " \"text\": \"Página {PAGE} de {PAGES}\", \"align\": \"right\"}]}";
        const ReportProjectDef project = parseReportProject(withBands(band), QStringLiteral("t.rav"), test::bookSchema());
        Book book;
        book.dadosGer.append(test::demoDadosGer());
        for (int i = 0; i < rows; ++i) {
            QVariantList row = test::demoBookRows().at(0);
            // Distinct numbers SP0, SP1 and on let the check below see each row once and in order.
            row[4] = QStringLiteral("SP%1").arg(i);
            row[6] = text;
            book.velix6.append(row);
        }
        QElapsedTimer timer;
        timer.start();
        const LaidOutReport r = layoutReport(project.reports.front(), book.map());
        // Logs the page count and layout time for each data row.
        qInfo("%s: %d pages in %lld ms", QTest::currentDataTag(), int(r.pages.size()), timer.elapsed());
        keepForLooking(r, QStringLiteral("/linha-alta-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QVERIFY2(int(r.pages.size()) >= minPages, qPrintable(QString::number(r.pages.size())));

        // Above the footer: everything but the footer's own items.
        const double footerTop = r.page.paintRect(QPageLayout::Point).bottom() - 0.6 / 2.54 * 72;
        // The number column is 2 cm wide, converted to points as cm / 2.54 * 72; texts left of its
        // right edge are numbers, the rest are cells.
        const double textColumn = r.page.paintRect(QPageLayout::Point).left() + 2 / 2.54 * 72;
        QString cells, numbers;
        for (size_t p = 0; p < r.pages.size(); ++p) {
            bool header = false, rowText = false, footer = false;
            for (const DrawItem &item : r.pages[p].items) {
                if (item.kind != DrawItem::Text)
                    continue;
                // The footer text must read exactly page p + 1 of the total and sit at or below
                // the footer's top.
                if (item.text == QStringLiteral("Página %1 de %2").arg(p + 1).arg(r.pages.size())) {
                    footer = true;
                    QVERIFY(item.rect.top() >= footerTop - 0.01);
                    continue;
                }
                // Every other text ends above the footer's top, within 0.01 pt.
                QVERIFY2(item.rect.bottom() <= footerTop + 0.01,
                         qPrintable(QStringLiteral("page %1: \"%2\" at %3, footer at %4")
                                        .arg(p + 1).arg(item.text.left(40)).arg(item.rect.bottom()).arg(footerTop)));
                // The table's header is the one bold font.
                if (r.fonts[item.font].bold)
                    header = header || item.text == QStringLiteral("Nº");
                else if (item.text == QStringLiteral("Cabeçalho") || item.text.startsWith(QStringLiteral("Total:")))
                    continue;
                else if (item.rect.left() < textColumn)
                    numbers += item.text;
                else {
                    // Cells are gathered in page order, so a row continued over several pages
                    // joins up again.
                    cells += item.text;
                    rowText = true;
                }
            }
            // Every page has its footer.
            QVERIFY2(footer, qPrintable(QString::number(p + 1)));
            // A page with rows shows the table's header.
            QVERIFY2(header || !rowText, qPrintable(QString::number(p + 1)));
        }
        QString expected, expectedNumbers;
        for (int i = 0; i < rows; ++i) {
            expected += text;
            expectedNumbers += QStringLiteral("SP%1").arg(i);
        }
        // Numbers concatenate to SP0SP1… in order, and the cells, ignoring whitespace, equal the
        // text repeated once per row.
        QCOMPARE(numbers, expectedNumbers);
        QVERIFY(withoutBlanks(cells) == withoutBlanks(expected));
    }

    // A band other than the table taller than what is left of its page, or
    // than a whole page, goes on over the next pages below their header:
    // nothing over the footer, no text lost, its box cut at the pages' ends.
    void tallBandsContinueOnTheNextPages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("minPages");
        QTest::newRow("title taller than what is left") << QStringLiteral("title") << 400 << 0 << 1;
        QTest::newRow("title of three pages") << QStringLiteral("title") << 3000 << 0 << 3;
        QTest::newRow("summary after rows, three pages") << QStringLiteral("summary") << 3000 << 30 << 3;
        QTest::newRow("no-data band of ten pages") << QStringLiteral("noData") << 10000 << 0 << 10;
    }

    void tallBandsContinueOnTheNextPages()
    {
        QFETCH(QString, kind);
        QFETCH(int, words);
        QFETCH(int, rows);
        QFETCH(int, minPages);
        // A 2 cm band of the given kind with a rectangle, the ENDERECO text and a rule; the long
        // text makes it outgrow its pages.
        const QByteArray band =
            "{\"kind\": \"pageHeader\", \"height\": 1, \"elements\": [{\"type\": \"text\", \"x\": 0, \"y\": 0, \"width\": 20,"
            " \"height\": 0.6, \"text\": \"Cabeçalho\"}]},"
            "{\"kind\": \"detail\", \"connection\": \"rvdsVELIX6\", \"columns\": ["
            "{\"title\": \"Nº\", \"text\": \"{rvdsVELIX6.NUMERONOTIFICACAO}\", \"width\": 3}]},"
            "{\"kind\": \"" + kind.toUtf8() + "\", \"height\": 2, \"elements\": [{\"type\": \"rect\", \"x\": 0, \"y\": 0,"
            " \"width\": 22, \"height\": 2}, {\"type\": \"text\", \"x\": 0.5, \"y\": 0.5, \"width\": 20, \"height\": 1,"
            " \"text\": \"{rvdsDadosGer.ENDERECO}\"}, {\"type\": \"line\", \"x1\": 0, \"y1\": 1.9, \"x2\": 22, \"y2\": 1.9}]},"
            "{\"kind\": \"pageFooter\", \"height\": 0.6, \"elements\": [{\"type\": \"text\", \"x\": 20, \"y\": 0.2,"
            " \"width\": 7, \"height\": 0.4, \"text\": \"Página {PAGE} de {PAGES}\", \"align\": \"right\"}]}";
        const ReportProjectDef project = parseReportProject(withBands(band), QStringLiteral("t.rav"), test::bookSchema());
        QString text;
        for (int i = 0; i < words; ++i)
            text += QStringLiteral("palavra%1 ").arg(i);
        Book book;
        // The generated words go into ENDERECO, the field the tall band prints.
        book.dadosGer.append(test::dadosGerRow({{QStringLiteral("ENDERECO"), text}}));
        for (int i = 0; i < rows; ++i) {
            QVariantList row = test::demoBookRows().at(0);
            row[4] = QStringLiteral("SP%1").arg(i);
            book.velix6.append(row);
        }
        const LaidOutReport r = layoutReport(project.reports.front(), book.map());
        keepForLooking(r, QStringLiteral("/banda-alta-%1.pdf").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-')));
        QVERIFY2(int(r.pages.size()) >= minPages, qPrintable(QString::number(r.pages.size())));
        const QRectF paint = r.page.paintRect(QPageLayout::Point);
        const double footerTop = paint.bottom() - 0.6 / 2.54 * 72;
        QString printed;
        for (size_t p = 0; p < r.pages.size(); ++p) {
            for (const DrawItem &item : r.pages[p].items) {
                if (item.kind == DrawItem::Text && item.text.startsWith(QStringLiteral("Página ")))
                    continue;
                // Top and bottom are taken with min and max so items of either direction are
                // judged; each must lie between the page's top and the footer's top.
                const double bottom = std::max(item.rect.top(), item.rect.bottom());
                QVERIFY2(bottom <= footerTop + 0.01 && std::min(item.rect.top(), item.rect.bottom()) >= paint.top() - 0.01,
                         qPrintable(QStringLiteral("page %1: \"%2\" from %3 to %4, footer at %5")
                                        .arg(p + 1).arg(item.text.left(30)).arg(item.rect.top()).arg(bottom).arg(footerTop)));
                if (item.kind == DrawItem::Text && item.text.startsWith(QStringLiteral("palavra")))
                    printed += item.text;
            }
        }
        // Joined across pages, the printed words equal the whole text.
        QCOMPARE(withoutBlanks(printed), withoutBlanks(text));
    }

    // A font larger than a page can hold is refused with the definition.
    void fontOf500PointsIsRefused()
    {
        // A 500 pt table font is refused when the definition is parsed, not at layout.
        const QByteArray band = "{\"kind\": \"detail\", \"connection\": \"rvdsVELIX6\", \"font\": {\"size\": 500}, "
                                "\"columns\": [{\"title\": \"T\", \"text\": \"{rvdsVELIX6.MEDICO}\", \"width\": 5}]}";
        try {
            parseReportProject(withBands(band), QStringLiteral("t.rav"), test::bookSchema());
            QFAIL("no error");
        } catch (const ReportError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("font size 500")) && e.message().contains(QStringLiteral("out of range")),
                     qPrintable(e.message()));
        }
    }

    // With no DADOSGER row at all, the book still prints its rows and page numbers.
    void noRegistrationDataStillPrints()
    {
        Book book;
        for (const QVariantList &row : test::demoBookRows())
            book.velix6.append(row);
        const QString text = plainText(run(QStringLiteral("rptOficial"), book));
        QVERIFY2(text.contains(QStringLiteral("Mazindol")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Página 1 de 1")));
    }

    // The demo pharmacy's official book, as a reader sees it.
    void demoBookMatchesReference()
    {
        Book book = demoBook();
        const QString text = plainText(run(QStringLiteral("rptOficial"), book));
        const QString reference = test::sourceDir() + QStringLiteral("/tests/report/data/demo-rptOficial.txt");
        // With VELIX6_UPDATE_REFERENCE set, the reference file is rewritten before the comparison,
        // so the check then passes on the new text.
        if (qEnvironmentVariableIsSet("VELIX6_UPDATE_REFERENCE")) {
            QFile out(reference);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(text.toUtf8());
        }
        QFile in(reference);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(reference));
        QCOMPARE(text, QString::fromUtf8(in.readAll()));
    }

    void demoBookPdfText()
    {
        test::TempFolders t;
        Book book = demoBook();
        const QString pdf = t.base() + QStringLiteral("/livro.pdf");
        // The .pdf extension makes saveAs write a PDF.
        RenderedReport(run(QStringLiteral("rptOficial"), book)).saveAs(pdf);
        keepForLooking(pdf);
        const QString text = test::pdfText(pdf);
        for (const QString &expected :
             {QStringLiteral("RELAÇÃO MENSAL DE NOTIFICAÇÕES DE RECEITA \"B2\""),
              QStringLiteral("Secretaria Municipal de Saúde de São Paulo"), QStringLiteral("Vigilância Sanitária - COVISA"),
              QStringLiteral("Farmácia Modelo de Manipulação Ltda"), QStringLiteral("Rua São João, 1500 - Centro"),
              QStringLiteral("LF-2026/0457"), QStringLiteral("Ana Luíza Conceição"), QStringLiteral("CRF-SP 12345"),
              QStringLiteral("NOVEMBRO / 2026"), QStringLiteral("12.345.678/0001-95"), QStringLiteral("Página 1 de 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral("\n") + text));
        // One line per row, with the date as dd/mm/yyyy.
        const QRegularExpression row(QStringLiteral(
            "02317 +Cloridrato de sibutramina +- +CAP e 15 mg +SP1235388 +18/11/2026 +Dr. Sérgio Nóbrega +60211 +60 CAP +60 CAP"));
        // One line per row, the fields in column order with blanks between them.
        QVERIFY2(row.match(text).hasMatch(), qPrintable(text));
        // Exactly four texts carry a date in that month.
        QCOMPARE(text.count(QStringLiteral("/11/2026")), 4);
    }

    // The PDF in memory is the file's PDF: the same pages, the same texts.
    void pdfInMemory()
    {
        test::TempFolders t;
        Book book = demoBook();
        for (int i = 0; i < 60; ++i)
            book.velix6.append(test::demoBookRows().at(i % 4));
        const LaidOutReport r = run(QStringLiteral("rptOficial"), book);
        const QString file = t.base() + QStringLiteral("/arquivo.pdf"), memory = t.base() + QStringLiteral("/memoria.pdf");
        writePdf(r, file);
        // pdfBytes renders the same report in memory; saved to a file, its text must equal that of
        // the file writePdf produced.
        const QByteArray bytes = pdfBytes(r);
        QVERIFY(bytes.startsWith("%PDF-"));
        QFile out(memory);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const QString text = test::pdfText(file);
        QVERIFY(text.contains(QStringLiteral("Página %1 de %1").arg(r.pages.size())));
        QCOMPARE(test::pdfText(memory), text);
    }

    void detailedBookPdfText()
    {
        test::TempFolders t;
        Book book = demoBook();
        const QString pdf = t.base() + QStringLiteral("/detalhe.pdf");
        RenderedReport(run(QStringLiteral("rptDetalha"), book)).saveAs(pdf);
        keepForLooking(pdf);
        const QString text = test::pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Estação")) && text.contains(QStringLiteral("Pedido"))
                     && text.contains(QStringLiteral("Fórmula")),
                 qPrintable(text));
        const QRegularExpression row(QStringLiteral("Mazindol .*10/11/2026 .*90 CAP +90 CAP +01 +1207 +1"));
        QVERIFY2(row.match(text).hasMatch(), qPrintable(text));
    }

    void htmlIsOneSelfContainedFile()
    {
        test::TempFolders t;
        Book book = demoBook();
        const QString html = t.base() + QStringLiteral("/livro.htm");
        const RenderedReport rendered(run(QStringLiteral("rptOficial"), book));
        rendered.saveAs(html);
        QFile f(html);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Written a page at a time, the file is the page as a whole.
        QCOMPARE(bytes, htmlPage(rendered.laidOut()));
        const QString page = QString::fromUtf8(bytes);
        QVERIFY(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(page.contains(QStringLiteral(">Dr. Sérgio Nóbrega<")));
        QVERIFY(page.contains(QStringLiteral(">Página 1 de 1<")));
        // Quotes in the text are escaped as &quot;.
        QVERIFY(page.contains(QStringLiteral("RECEITA &quot;B2&quot;")));
        // The page refers to no outside file, stylesheet or image.
        for (const char *outside : {"src=", "href=", "<link", "@import", "url("})
            QVERIFY2(!page.contains(QLatin1String(outside)), outside);
    }

    // A PDF that cannot be written to its end leaves the file that stood under
    // that name as it was, and no piece of the new one (writes past a size
    // limit fail as on a full disk).
    void pdfWrittenWholeOrNotAtAll()
    {
        test::TempFolders t;
        Book book = demoBook();
        for (int i = 0; i < 400; ++i)
            book.velix6.append(test::demoBookRows().at(i % 4));
        const LaidOutReport r = run(QStringLiteral("rptOficial"), book);
        const QString file = t.base() + QStringLiteral("/livro.pdf");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("o livro de antes");
        }
        // Saves the current file-size limit; ignoring SIGXFSZ makes a write past the limit fail
        // with an error instead of ending the process.
        rlimit antes{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &antes) == 0);
        const auto sinal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit pouco = antes;
        // A 32 KiB limit, smaller than this PDF of 400-odd rows, as the size check at the end
        // confirms.
        pouco.rlim_cur = 32 * 1024;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &pouco) == 0);
        bool recusado = false;
        try {
            writePdf(r, file);
        } catch (const FileError &) {
            recusado = true;
        }
        // The limit and the signal handler are restored before any check, so a failing check
        // cannot leave the process limited.
        setrlimit(RLIMIT_FSIZE, &antes);
        std::signal(SIGXFSZ, sinal);
        QVERIFY(recusado);
        QFile depois(file);
        QVERIFY(depois.open(QIODevice::ReadOnly));
        QCOMPARE(depois.readAll(), QByteArray("o livro de antes"));
        // Only the old file remains in the folder: no partial temporary file is left behind.
        QCOMPARE(QDir(t.base()).entryList(QDir::Files), QStringList{QStringLiteral("livro.pdf")});
        // With room it is written, whole.
        writePdf(r, file);
        // With no limit the file is written, and it is larger than the limit it failed under.
        QVERIFY(QFileInfo(file).size() > qint64(pouco.rlim_cur));
        QVERIFY(test::pdfText(file).contains(QStringLiteral("Página %1 de %1").arg(r.pages.size())));
    }

    void saveAsOtherNamesFails()
    {
        test::TempFolders t;
        Book book = demoBook();
        const RenderedReport doc(run(QStringLiteral("rptOficial"), book));
        // An extension with no renderer throws ReportError and creates nothing; a missing folder
        // throws FileError.
        QVERIFY_THROWS_EXCEPTION(ReportError, doc.saveAs(t.base() + QStringLiteral("/livro.doc")));
        QVERIFY_THROWS_EXCEPTION(FileError, doc.saveAs(t.base() + QStringLiteral("/no/such/folder/livro.pdf")));
        QVERIFY(!QFile::exists(t.base() + QStringLiteral("/livro.doc")));
    }

    void renderersAsTheSaveDialogOffersThem()
    {
        // The filters read as the save dialog offers them; extensions match regardless of case,
        // and one with no renderer gives null.
        QCOMPARE(pdfRenderer().nameFilter(), QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"));
        QCOMPARE(htmlRenderer().nameFilter(), QStringLiteral("Web Page (HTML) (*.html *.htm)"));
        QCOMPARE(rendererForFile(QStringLiteral("a.PDF"))->kind, ReportRenderer::Pdf);
        QCOMPARE(rendererForFile(QStringLiteral("a.htm"))->kind, ReportRenderer::Html);
        QVERIFY(!rendererForFile(QStringLiteral("a.rtf")));
    }
};

QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
