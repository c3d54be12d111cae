// The consistency check of the book rows, its report file and the
// "Inconsistências" command, on a real (embedded Firebird) database.

#include "book/inconsistencias.h"
#include "book/visualizador.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "fakelivroview.h"
#include "fbfixture.h"
#include "pharmacyfixture.h"
#include "platform/exclusivo.h"
#include "platform/programa.h"
#include "recordingmodal.h"
#include "book/impressao.h"
#include "book/ordemlivro.h"
#include "tempfolders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

using namespace velix;

namespace {

// CNPJ of the pharmacy under test. initTestCase puts it in CNPJLoja and linhaLivro writes it into
// every row, so a row is examined unless a test replaces its CNPJ, as onlyThePharmacysRows does.
const QString Cnpj = QStringLiteral("12345678000195");

QString dataSql(const QDate &d)
{
    // Quotes the date as an ISO literal to paste into SQL text, e.g. 10 Nov 2026 becomes
    // '2026-11-10'.
    return QLatin1Char('\'') + d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
}

// An INSERT of a book row of the pharmacy with every column filled and DATA of
// today; `trocas` replaces columns ("CRM=''", "DATA=NULL").
QString linhaLivro(const QStringList &trocas = {})
{
    // The values are SQL literals with their quotes. A QMap keeps its keys sorted, so keys() and
    // values() below come out in the same order and each column lines up with its value.
    QMap<QString, QString> c{
        {QStringLiteral("DCB"), QStringLiteral("'00733'")},
        {QStringLiteral("DESCRICAO"), QStringLiteral("'Anfepramona'")},
        {QStringLiteral("MEDICAMENTO"), QStringLiteral("'-'")},
        {QStringLiteral("APRESENTACAO"), QStringLiteral("'CAP e 25 mg'")},
        {QStringLiteral("NUMERONOTIFICACAO"), QStringLiteral("'SP1234567'")},
        {QStringLiteral("DATA"), dataSql(QDate::currentDate())},
        {QStringLiteral("MEDICO"), QStringLiteral("'Dr. João Araújo'")},
        {QStringLiteral("CRM"), QStringLiteral("'45678'")},
        {QStringLiteral("QDE_PRESCRICAO"), QStringLiteral("'60 CAP'")},
        {QStringLiteral("QDE_DISPENSADA"), QStringLiteral("'60 CAP'")},
        {QStringLiteral("ESTACAO"), QStringLiteral("'01'")},
        {QStringLiteral("NPEDIDO"), QStringLiteral("'4711'")},
        {QStringLiteral("NFORMULA"), QStringLiteral("'2'")},
        {QStringLiteral("CNPJ"), QLatin1Char('\'') + Cnpj + QLatin1Char('\'')},
    };
    for (const QString &t : trocas) {
        // Splits at the first '=', so "CRM=''" gives key CRM and value ''. An existing key is
        // overwritten; a new key adds a column.
        const qsizetype igual = t.indexOf(QLatin1Char('='));
        c[t.left(igual)] = t.mid(igual + 1);
    }
    // Columns follow the map's alphabetical key order (APRESENTACAO, CNPJ, CRM, ...), so the
    // statement does not depend on the order of trocas.
    return QStringLiteral("INSERT INTO VELIX6 (") + c.keys().join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
           + c.values().join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The header the check writes before any finding: the title, an underline of the same length (34
// characters, see rowFindingsWithoutDatabase) and a line of two blanks.
const QStringList cabecalho{QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA"),
                            QStringLiteral("=================================="), QStringLiteral("  ")};

QByteArray bytesDe(const QString &arquivo)
{
    QFile f(arquivo);
    // A file that cannot be opened yields a marker instead of empty bytes, so a comparison with
    // expected content fails with a readable value.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// Each test rebuilds the book table through verifica, then reads what the check left in the fake
// view, the report file and the recorded modal calls. The embedded database lives for the whole
// run, the view for one test.
class TestInconsistencias : public QObject {
    Q_OBJECT

    std::unique_ptr<test::EmbeddedPharmacy> f;
    // Replaced in init before every test, so its memo and its counters of shows, progress steps
    // and handled messages start empty.
    std::unique_ptr<test::FakeLivroView> janela;

    // The report path inside the fixture's root folder. The viewer test writes the same file as
    // "root/DM.VELIX6.TXT" and reads it back through this path.
    QString arquivo() const { return f->folders.root() + QStringLiteral("/DM.VELIX6.TXT"); }

    // Replaces the book rows and runs the check over the pharmacy's rows.
    void verifica(const QStringList &inserts)
    {
        // Every row goes, so the check sees only the rows given here.
        f->db.pharmacySql(QStringLiteral("DELETE FROM VELIX6"));
        for (const QString &i : inserts)
            f->db.pharmacySql(i);
        // The book is opened in the view's order before the check. rowsInBookOrderAndFileKept
        // shows that findings follow this order, not insertion order.
        Abre_Livro(janela->ordemVelix6());
        // The row count becomes the progress maximum: three rows give maximos {3} even when one of
        // them is skipped.
        Verifica_Inconsistencias(*janela, int(inserts.size()));
    }

private slots:
    void initTestCase()
    {
        // Column lists are assigned before the fixture builds its database.
        AssignColumnLists();
        f = std::make_unique<test::EmbeddedPharmacy>();
        // Only rows whose CNPJ equals CNPJLoja are examined; cleanupTestCase clears it again.
        CNPJLoja = Cnpj;
    }

    void init()
    {
        janela = std::make_unique<test::FakeLivroView>();
        // A report left by an earlier test would break the tests that expect no file.
        QFile::remove(arquivo());
        // reportFileCannotBeWritten and viewer create a folder under the report's name. It has to
        // go as well, or the next check could not write the file.
        QDir(arquivo()).removeRecursively();
        // Forgets the recorded messages and errors, so each test asserts only its own.
        f->modal.clear();
    }

    void cleanupTestCase()
    {
        CNPJLoja.clear();
        f.reset();
    }

    void findings_data()
    {
        QTest::addColumn<QStringList>("trocas");
        QTest::addColumn<QStringList>("achados");
        // ESTACAO.NPEDIDO.NFORMULA of linhaLivro's default row ('01', '4711', '2'). Every finding
        // line starts with it.
        const QString id = QStringLiteral("01.4711.2");
        const auto linhas = [&](std::initializer_list<const char *> mensagens) {
            QStringList l;
            for (const char *m : mensagens)
                l << id + QString::fromUtf8(m);
            return l;
        };
        // Computed at run time, so the date is always one day after the check's today.
        const QString amanha = dataSql(QDate::currentDate().addDays(1));
        QTest::newRow("every column filled, DATA today") << QStringList() << QStringList();
        QTest::newRow("DCB empty") << QStringList{"DCB=''"} << linhas({" \"DCB\" não encontrado"});
        QTest::newRow("DCB null") << QStringList{"DCB=NULL"} << linhas({" \"DCB\" não encontrado"});
        // A single blank counts as filled: the DCB check flags only empty or null values and does
        // not trim.
        QTest::newRow("DCB one blank") << QStringList{"DCB=' '"} << QStringList();
        QTest::newRow("DCB and DESCRICAO empty")
            << QStringList{"DCB=''", "DESCRICAO=''"}
            << linhas({" \"DCB\" não encontrado", " \"Descrição\" não encontrada"});
        QTest::newRow("MEDICAMENTO empty") << QStringList{"MEDICAMENTO=''"} << linhas({" \"Medicamento\" não encontrado"});
        QTest::newRow("APRESENTACAO empty") << QStringList{"APRESENTACAO=NULL"}
                                            << linhas({" \"Apresentação\" não encontrada"});
        QTest::newRow("NUMERONOTIFICACAO empty") << QStringList{"NUMERONOTIFICACAO=''"}
                                                 << linhas({" \"Nº Notificação\" não encontrado"});
        QTest::newRow("DATA tomorrow") << QStringList{QStringLiteral("DATA=") + amanha}
                                       << linhas({" \"Data Prescrição\" maior que a data atual."});
        // Only a date after today is a finding; an old date passes.
        QTest::newRow("DATA long ago") << QStringList{"DATA='2001-01-01'"} << QStringList();
        QTest::newRow("DATA empty") << QStringList{"DATA=NULL"} << linhas({" \"Data Prescrição\" não informada."});
        QTest::newRow("MEDICO and CRM empty")
            << QStringList{"MEDICO=''", "CRM=''"}
            << linhas({" \"Médico\" não encontrado", " \"CRM\" não encontrado"});
        // "0 CAP" counts as missing, while an empty QDE_PRESCRICAO passes. Likewise QDE_DISPENSADA
        // '0' is flagged below, but ' 0' is not.
        QTest::newRow("QDE_PRESCRICAO 0 CAP") << QStringList{"QDE_PRESCRICAO='0 CAP'"}
                                              << linhas({" \"Qde. Prescrita\" não encontrada"});
        QTest::newRow("QDE_PRESCRICAO 10 CAP") << QStringList{"QDE_PRESCRICAO='10 CAP'"} << QStringList();
        QTest::newRow("QDE_PRESCRICAO empty") << QStringList{"QDE_PRESCRICAO=''"} << QStringList();
        QTest::newRow("QDE_DISPENSADA 0") << QStringList{"QDE_DISPENSADA='0'"}
                                          << linhas({" \"Qde. Dispensada\" não encontrada"});
        QTest::newRow("QDE_DISPENSADA blank then 0") << QStringList{"QDE_DISPENSADA=' 0'"} << QStringList();
        // A row's findings come in a fixed order, DCB first and Qde. Dispensada last. It is the
        // order of verificacoes() without the future-date check.
        QTest::newRow("every check at once")
            << QStringList{"DCB=''", "DESCRICAO=''", "MEDICAMENTO=''", "APRESENTACAO=''", "NUMERONOTIFICACAO=''",
                           "DATA=NULL", "MEDICO=''", "CRM=''", "QDE_PRESCRICAO='0 CAP'", "QDE_DISPENSADA='0 CAP'"}
            << linhas({" \"DCB\" não encontrado", " \"Descrição\" não encontrada", " \"Medicamento\" não encontrado",
                       " \"Apresentação\" não encontrada", " \"Nº Notificação\" não encontrado",
                       " \"Data Prescrição\" não informada.", " \"Médico\" não encontrado",
                       " \"CRM\" não encontrado", " \"Qde. Prescrita\" não encontrada",
                       " \"Qde. Dispensada\" não encontrada"});
        // NPEDIDO is read as a number, so its leading zeros vanish from the identification: '007'
        // gives 01.7.2.
        QTest::newRow("NPEDIDO 007 reads as 7")
            << QStringList{"NPEDIDO='007'", "CRM=''"} << QStringList{QStringLiteral("01.7.2 \"CRM\" não encontrado")};
        // ESTACAO stays text and keeps its stored form, '1' and not '01', while NFORMULA '02'
        // becomes 2.
        QTest::newRow("station kept as stored, formula without zeros")
            << QStringList{"ESTACAO='1'", "NFORMULA='02'", "CRM=''"}
            << QStringList{QStringLiteral("1.4711.2 \"CRM\" não encontrado")};
        // When NPEDIDO or NFORMULA is not a number, the row has no identification and yields no
        // findings even with CRM or DCB empty. Memo1 still holds the header.
        QTest::newRow("NPEDIDO not a number: row left out") << QStringList{"NPEDIDO='x7'", "CRM=''"} << QStringList();
        QTest::newRow("NFORMULA not a number: row left out") << QStringList{"NFORMULA='A'", "DCB=''"} << QStringList();
    }

    // One row: Memo1 holds the header and the row's findings; the panel shows
    // the file when there are findings, nothing changes otherwise.
    void findings()
    {
        QFETCH(QStringList, trocas);
        QFETCH(QStringList, achados);
        verifica({linhaLivro(trocas)});
        // Lines are joined with '\n', with no final newline.
        QCOMPARE(janela->memo, (cabecalho + achados).join(QLatin1Char('\n')));
        if (achados.isEmpty()) {
            QVERIFY(!QFile::exists(arquivo()));
            QCOMPARE(janela->mostrasInconsistencias, 0);
        } else {
            QCOMPARE(janela->mostrasInconsistencias, 1);
            // The panel gets exactly the text of Memo1.
            QCOMPARE(janela->inconsistencias, janela->memo);
        }
        // The check reports only through Memo1, the file and the panel; no dialog is raised.
        QVERIFY(f->modal.messages.isEmpty());
        QVERIFY(f->modal.errors.isEmpty());
    }

    // The file of one row whose MEDICO and CRM are empty: five lines,
    // Windows-1252, every line ending with CR LF.
    void reportFileBytes()
    {
        verifica({linhaLivro({"MEDICO=''", "CRM=''"})});
        // The file is in Windows-1252 and its last line also ends with CR LF. "\xE9" "dico" is
        // split in two because a hex escape would otherwise swallow the hex digit d that follows.
        QCOMPARE(bytesDe(arquivo()), QByteArray("RELAT\xD3RIO DE ERROS DE CONSIST\xCANCIA\r\n"
                                                "==================================\r\n"
                                                "  \r\n"
                                                "01.4711.2 \"M\xE9" "dico\" n\xE3o encontrado\r\n"
                                                "01.4711.2 \"CRM\" n\xE3o encontrado\r\n"));
        // The panel text is the decoded file with '\n' separators and no trailing line break.
        QCOMPARE(janela->inconsistencias, cabecalho.join(QLatin1Char('\n'))
                                              + QStringLiteral("\n01.4711.2 \"Médico\" não encontrado"
                                                               "\n01.4711.2 \"CRM\" não encontrado"));
    }

    // Several rows in book order (DCB, DATA, NUMERONOTIFICACAO); a row that
    // cannot be identified is skipped and the next one is examined normally;
    // a later check without findings leaves the file as it was.
    void rowsInBookOrderAndFileKept()
    {
        // The rows are inserted with DCB 00900, 00100, 00500, and the book opens them as 00100,
        // 00500, 00900. Row 00100 has NPEDIDO 'x7' and is skipped, so the two findings of 02.3.2
        // come before the one of 01.12.2.
        verifica({linhaLivro({"DCB='00900'", "NPEDIDO='12'", "DATA=NULL"}),
                  linhaLivro({"DCB='00100'", "NPEDIDO='x7'", "CRM=''"}),
                  linhaLivro({"DCB='00500'", "NPEDIDO='3'", "ESTACAO='02'", "CRM=''", "MEDICO=''"})});
        // Within a row, Médico comes before CRM. A null DATA yields "não informada", not the
        // future-date message.
        const QByteArray seisLinhas("RELAT\xD3RIO DE ERROS DE CONSIST\xCANCIA\r\n"
                                    "==================================\r\n"
                                    "  \r\n"
                                    "02.3.2 \"M\xE9" "dico\" n\xE3o encontrado\r\n"
                                    "02.3.2 \"CRM\" n\xE3o encontrado\r\n"
                                    "01.12.2 \"Data Prescri\xE7\xE3o\" n\xE3o informada.\r\n");
        QCOMPARE(bytesDe(arquivo()), seisLinhas);
        // Progress: the maximum given, the caption, one step per row.
        QCOMPARE(janela->maximos, QList<int>{3});
        // The caption is set once for the whole run, not once per row.
        QCOMPARE(janela->legendas, QStringList{QStringLiteral("Verificando Inconsistência")});
        // Step 0 comes before the first row, then one step per row, the skipped row included.
        QCOMPARE(janela->progressos, (QList<int>{0, 1, 2, 3}));
        // The check pumps the view's messages at least once; stopsWhenAsked hooks into that
        // moment.
        QVERIFY(janela->mensagensProcessadas >= 1);

        // init does not run in the middle of a test, so a fresh view is made to start with an
        // empty memo and zero counters.
        janela = std::make_unique<test::FakeLivroView>();
        verifica({linhaLivro()});
        // A run without findings leaves the earlier report byte for byte: the file is written only
        // when there are findings.
        QCOMPARE(bytesDe(arquivo()), seisLinhas);
        QCOMPARE(janela->memo, cabecalho.join(QLatin1Char('\n')));
        QCOMPARE(janela->mostrasInconsistencias, 0);
    }

    // No rows: the header alone in Memo1, nothing saved, no panel.
    void noRows()
    {
        verifica({});
        QCOMPARE(janela->memo, cabecalho.join(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(arquivo()));
        QCOMPARE(janela->mostrasInconsistencias, 0);
        // With no rows, only the initial step 0 is recorded.
        QCOMPARE(janela->progressos, QList<int>{0});
    }

    // Other pharmacies' rows are not checked.
    void onlyThePharmacysRows()
    {
        // The CRM is empty, so this row would give a finding if it were examined.
        verifica({linhaLivro({"CNPJ='99999999000199'", "CRM=''"})});
        QCOMPARE(janela->memo, cabecalho.join(QLatin1Char('\n')));
        QVERIFY(!QFile::exists(arquivo()));
    }

    // The file cannot be written: the error, naming the file and why, reaches
    // the caller, the panel is not shown; Memo1 holds the report.
    void reportFileCannotBeWritten()
    {
        // A folder under the report's name makes the save fail; init removes it afterwards.
        QVERIFY(QDir().mkpath(arquivo()));
        try {
            verifica({linhaLivro({"CRM=''"})});
            // Reached only if verifica returned normally.
            QFAIL("no error");
        } catch (const FileError &e) {
            // The message holds the full path and the reason, both in Portuguese text.
            QCOMPARE(e.message(), QStringLiteral("Não foi possível gravar o arquivo ") + arquivo()
                                      + QStringLiteral(": já existe uma pasta com esse nome."));
        }
        QCOMPARE(janela->mostrasInconsistencias, 0);
        // Memo1 was filled before the save failed, so it ends with the row's finding.
        QVERIFY(janela->memo.endsWith(QStringLiteral("01.4711.2 \"CRM\" não encontrado")));
    }

    // The program ending during the check stops it at the next look at the
    // window's messages; nothing is written.
    void stopsWhenAsked()
    {
        ComandoExclusivo exclusivo(QStringLiteral("a preparação do livro"));
        // The fake view runs this hook whenever the check processes messages, so the cancel is
        // requested at the first such moment, while the ComandoExclusivo above exists.
        janela->aoProcessarMensagens = [] { ComandoExclusivo::pedeCancelamento(); };
        // Both rows lack CRM, so a finished check would have written the file and shown the panel.
        QVERIFY_THROWS_EXCEPTION(Cancelado, verifica({linhaLivro({"CRM=''"}), linhaLivro({"CRM=''"})}));
        QVERIFY(!QFile::exists(arquivo()));
        QCOMPARE(janela->mostrasInconsistencias, 0);
    }

    // The shared pieces: the pure check of one row and the header.
    void rowFindingsWithoutDatabase()
    {
        LinhaLivro l;
        l.dcb = QStringLiteral("00733");
        l.descricao = l.medicamento = l.apresentacao = l.numeroNotificacao = l.medico = l.crm = QStringLiteral("x");
        // The row's date equals the today passed to the first call and gives no finding. The
        // second call passes the day before, which puts the row's date one day in the future.
        l.data = QDate(2026, 11, 10);
        l.estacao = QStringLiteral("01");
        l.npedido = 4711;
        l.nformula = 2;
        // qdePrescricao and qdeDispensada are left empty, and empty quantities give no finding.
        QVERIFY(achadosDaLinha(l, QDate(2026, 11, 10)).isEmpty());
        QCOMPARE(achadosDaLinha(l, QDate(2026, 11, 9)),
                 QStringList{QStringLiteral("01.4711.2 \"Data Prescrição\" maior que a data atual.")});
        QCOMPARE(cabecalhoInconsistencias(), cabecalho);
        // 34 characters, with Ó and Ê counted as one each.
        QCOMPARE(cabecalho.at(0).size(), 34);
    }

    // A finding line followed to its book row: the n-th equal line is the
    // n-th row that gives it; a book changed since the report falls back on
    // the identification; lines that are no finding lead nowhere.
    void findingLeadsToItsRow_data()
    {
        QTest::addColumn<int>("indice");
        QTest::addColumn<int>("verificacao");   // -1: no finding
        QTest::addColumn<QString>("notificacao"); // of the row found; "-" none
        const QString crm = QStringLiteral("01.4711.2 \"CRM\" não encontrado");
        // relatorio has nine lines: 0-2 are the header and 3-8 are added in findingLeadsToItsRow.
        // Index 9 is past its end.
        QTest::newRow("title") << 0 << -1 << QString();
        QTest::newRow("underline") << 1 << -1 << QString();
        QTest::newRow("blank line") << 2 << -1 << QString();
        // Both equal CRM lines name 01.4711.2, and SP1 and SP2 both lack CRM. So the first line
        // leads to SP1 and the second to SP2; 8 is the CRM check's index in verificacoes().
        QTest::newRow("first of two equal lines") << 3 << 8 << QStringLiteral("SP1");
        QTest::newRow("second of two equal lines") << 4 << 8 << QStringLiteral("SP2");
        // 5 is the future-date check. Only SP3 gives it: it is dated 1 Dec and today is 20 Nov.
        QTest::newRow("date in the future") << 5 << 5 << QStringLiteral("SP3");
        // No row gives Qde. Prescrita (all have 30 CAP), so the first row identified as 01.4711.2,
        // SP1, is taken.
        QTest::newRow("row no longer gives it") << 6 << 9 << QStringLiteral("SP1");
        // 01.9999.1 matches no row, so the finding stands without a row; 0 is the DCB check.
        QTest::newRow("row no longer in the book") << 7 << 0 << QStringLiteral("-");
        // Text whose first word is no identification leads nowhere, even though it ends like a CRM
        // finding.
        QTest::newRow("typed text") << 8 << -1 << QString();
        QTest::newRow("past the end") << 9 << -1 << QString();
    }

    void findingLeadsToItsRow()
    {
        QFETCH(int, indice);
        QFETCH(int, verificacao);
        QFETCH(QString, notificacao);
        const auto linha = [](const char *notif, qint32 pedido, const QString &crm, QDate data) {
            LinhaLivro l;
            l.dcb = QStringLiteral("00733");
            l.descricao = QStringLiteral("Anfepramona");
            l.medicamento = QStringLiteral("-");
            l.apresentacao = QStringLiteral("CAP e 25 MG");
            l.numeroNotificacao = QLatin1String(notif);
            l.data = data;
            l.medico = QStringLiteral("Dra. Ana");
            l.crm = crm;
            l.qdePrescricao = l.qdeDispensada = QStringLiteral("30 CAP");
            l.estacao = QStringLiteral("01");
            l.npedido = pedido;
            l.nformula = 2;
            return LinhaExaminada(l);
        };
        const QDate hoje(2026, 11, 20);
        // The default-built LinhaExaminada between SP1 and SP2 holds no row. The search passes
        // over it and still pairs the second CRM line with SP2.
        const std::vector<LinhaExaminada> livro{
            linha("SP1", 4711, QString(), QDate(2026, 11, 3)), LinhaExaminada(),
            linha("SP2", 4711, QString(), QDate(2026, 11, 4)), linha("SP3", 4712, QStringLiteral("123"), QDate(2026, 12, 1))};
        QStringList relatorio = cabecalhoInconsistencias();
        relatorio << QStringLiteral("01.4711.2 \"CRM\" não encontrado") << QStringLiteral("01.4711.2 \"CRM\" não encontrado")
                  << QStringLiteral("01.4712.2 \"Data Prescrição\" maior que a data atual.")
                  << QStringLiteral("01.4711.2 \"Qde. Prescrita\" não encontrada")
                  << QStringLiteral("01.9999.1 \"DCB\" não encontrado") << QStringLiteral("minha anotação \"CRM\" não encontrado");
        const std::optional<AchadoNoLivro> a = achadoNoLivro(relatorio, indice, livro, hoje);
        QCOMPARE(a.has_value(), verificacao >= 0);
        if (!a)
            return;
        QCOMPARE(a->linhaRelatorio, relatorio.at(indice));
        QCOMPARE(a->verificacao, verificacao);
        // The identification is the line's first space-separated word, e.g. 01.4711.2.
        QCOMPARE(a->identificacao, relatorio.at(indice).section(QLatin1Char(' '), 0, 0));
        QCOMPARE(a->linha ? a->linha->numeroNotificacao : QStringLiteral("-"), notificacao);
        const auto campos = camposDoAchado(*a);
        // Pedido, holding the identification, is the last field whether or not a row was found.
        QCOMPARE(campos.last(), std::make_pair(QStringLiteral("Pedido"), a->identificacao));
        if (a->linha) {
            // With a row there are nine fields: Nº Notificação first and the substance fifth, as
            // DCB – DESCRICAO.
            QCOMPARE(campos.size(), 9);
            QCOMPARE(campos.at(0), std::make_pair(QStringLiteral("Nº Notificação"), notificacao));
            QCOMPARE(campos.at(4), std::make_pair(QStringLiteral("Substância"), QStringLiteral("00733 – Anfepramona")));
        } else {
            QCOMPARE(campos.size(), 1);
        }
    }

    // Each check's message is the one achadosDaLinha writes, and says where
    // the finding is mended.
    void checksAndTheirMeaning()
    {
        const std::vector<Verificacao> &v = verificacoes();
        // Eleven checks, with indexes 0-10 as findingLeadsToItsRow_data uses them.
        QCOMPARE(int(v.size()), 11);
        // Empty apart from the identification 01.7.1 and the quantities "0 CAP". Its null date
        // triggers "não informada" (index 6) but not the future date (index 5).
        LinhaLivro vazia;
        vazia.estacao = QStringLiteral("01");
        vazia.npedido = 7;
        vazia.nformula = 1;
        vazia.qdePrescricao = vazia.qdeDispensada = QStringLiteral("0 CAP");
        const QStringList achados = achadosDaLinha(vazia, QDate(2026, 11, 20));
        QCOMPARE(achados.size(), 10);   // all but the date in the future
        for (int i = 0, j = 0; i < 11; ++i) {
            if (i == 5)
                continue;
            // Each finding is the identification followed directly by the check's message, which
            // starts with its own blank.
            QCOMPARE(achados.at(j++), QStringLiteral("01.7.1") + v[size_t(i)].mensagem);
        }
        for (const Verificacao &c : v) {
            // Each meaning is a sentence ending in '.'. All but the Medicamento check name the
            // place where the finding is mended.
            QVERIFY2(c.significado.endsWith(QLatin1Char('.')), qPrintable(c.significado));
            QVERIFY2(c.significado.contains(QStringLiteral("KORVANTE")) || c.mensagem.contains(QStringLiteral("Medicamento")),
                     qPrintable(c.significado));
        }
    }

    // "Inconsistências": nothing without a file; otherwise the whole file in
    // the panel, its lines as lines; an unreadable file is an error and the
    // panel stays as it was.
    void viewer()
    {
        // With no file yet, the command shows nothing and raises no message.
        actInconsistenciasExecute(*janela);
        QCOMPARE(janela->mostrasInconsistencias, 0);
        QVERIFY(f->modal.messages.isEmpty());

        f->folders.writeFile(QStringLiteral("root/DM.VELIX6.TXT"),
                          QByteArray("RELAT\xD3RIO\r\n==\r\n  \r\n01.1.1 \"CRM\" n\xE3o encontrado\r\n"));
        actInconsistenciasExecute(*janela);
        QCOMPARE(janela->mostrasInconsistencias, 1);
        // The panel shows the file decoded from Windows-1252, with '\n' separators and the
        // trailing line ending dropped.
        QCOMPARE(janela->inconsistencias, QStringLiteral("RELATÓRIO\n==\n  \n01.1.1 \"CRM\" não encontrado"));
        // Viewing does not rewrite the file.
        QCOMPARE(bytesDe(arquivo()), QByteArray("RELAT\xD3RIO\r\n==\r\n  \r\n01.1.1 \"CRM\" n\xE3o encontrado\r\n"));

        // A file written by other means: CR, LF and CR LF all end a line.
        f->folders.writeFile(QStringLiteral("root/DM.VELIX6.TXT"), QByteArray("a\rb\nc\r\n\r\n"));
        // The lines a, b, c and one empty line are joined with '\n', giving "a\nb\nc\n"; only the
        // final line ending is dropped.
        QCOMPARE(leArquivoInconsistencias(), QStringLiteral("a\nb\nc\n"));

        QFile::remove(arquivo());
        QVERIFY(QDir().mkpath(arquivo()));
        // A folder under that name cannot be read as a file, so the command throws FileError.
        QVERIFY_THROWS_EXCEPTION(FileError, actInconsistenciasExecute(*janela));
        // The panel keeps the earlier text and has still been shown only once.
        QCOMPARE(janela->mostrasInconsistencias, 1);
        QCOMPARE(janela->inconsistencias, QStringLiteral("RELATÓRIO\n==\n  \n01.1.1 \"CRM\" não encontrado"));
    }
};

QTEST_MAIN(TestInconsistencias)
#include "test_inconsistencias.moc"
