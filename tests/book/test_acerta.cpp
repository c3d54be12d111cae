// "Acertar Qde. Caps. Prescrita" on real (embedded Firebird) databases: the
// book month of the registration data, the formulas that get their
// prescribed count, the rebuilt book, and that a failure leaves the previous
// book and PEDIFORM as they were.

#include "book/acerta.h"
#include "farmacia.h"
#include "platform/exclusivo.h"
#include "platform/sinais.h"

#include <QtTest>

#include <csignal>
#include <pthread.h>

using namespace velix;
using velix::test::Farmacia;
using velix::test::anfepramona;
using velix::test::outra;

// Tests the "Acertar Qde. Caps. Prescrita" correction against an embedded pharmacy database built
// by Farmacia. periodo checks how periodoAcerto turns the registration's year and month-name text
// into a first and last day, or throws ConvertError. acerta and igualAPreparacao seed orders,
// formulas and component lines, run Acerta_Caps_Prescrita on the fixture's window, and compare the
// rewritten PEDIFORM counts and VELIX6 rows. falhaNadaMuda makes the command fail in three ways
// and checks that the book, the counts and the shared command and transaction state are as they
// were before it ran.
class TestAcerta : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AssignColumnLists(); }
    // Farmacia's constructor sets the global CNPJLoja, so it is cleared here to keep one case's
    // store out of the next.
    void cleanup() { CNPJLoja.clear(); }

    // An invalid expected date marks a row that must throw ConvertError. For example, "20261" with
    // "DEZEMBRO" must give 2026-12-01 to 2026-12-31. "MARÇO" and "MARCO" are both accepted, but
    // "Março" is refused.
    void periodo_data()
    {
        QTest::addColumn<QString>("exercicio");
        QTest::addColumn<QString>("mes");
        QTest::addColumn<QDate>("primeiro");
        QTest::addColumn<QDate>("ultimo");
        QTest::newRow("February of a leap year") << "2012" << "FEVEREIRO" << QDate(2012, 2, 1) << QDate(2012, 2, 28);
        QTest::newRow("MARÇO") << "2012" << "MARÇO" << QDate(2012, 3, 1) << QDate(2012, 3, 31);
        QTest::newRow("MARCO") << "2012" << "MARCO" << QDate(2012, 3, 1) << QDate(2012, 3, 31);
        QTest::newRow("ABRIL") << "2026" << "ABRIL" << QDate(2026, 4, 1) << QDate(2026, 4, 30);
        QTest::newRow("DEZEMBRO, year cut to 4") << "20261" << "DEZEMBRO" << QDate(2026, 12, 1) << QDate(2026, 12, 31);
        QTest::newRow("Março in small letters") << "2012" << "Março" << QDate() << QDate();
        QTest::newRow("no month") << "2012" << "" << QDate() << QDate();
        QTest::newRow("no year") << "" << "MAIO" << QDate() << QDate();
        QTest::newRow("year not a number") << "20x2" << "MAIO" << QDate() << QDate();
    }
    // A row expecting dates fails if periodoAcerto throws, and a row expecting the throw fails on
    // the first QVERIFY if it returns.
    void periodo()
    {
        QFETCH(QString, exercicio);
        QFETCH(QString, mes);
        QFETCH(QDate, primeiro);
        QFETCH(QDate, ultimo);
        try {
            const auto p = periodoAcerto(exercicio, mes);
            QVERIFY(primeiro.isValid());
            QCOMPARE(p.first, primeiro);
            QCOMPARE(p.second, ultimo);
        } catch (const ConvertError &) {
            QVERIFY(!primeiro.isValid());
        }
    }

    void acerta()
    {
        Farmacia f;
        f.db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 (DCB, DESCRICAO, CNPJ) VALUES ('1', 'antiga', '12345678000195');"
                                        "INSERT INTO VELIX6 (DCB, DESCRICAO, CNPJ) VALUES ('2', 'outra', '99888777000166')"));
        // Order 1 is given an empty CRM, so each of its book rows has an empty CRM column.
        f.pedido(1, QStringLiteral("2024-02-15"), QStringLiteral("Pedido"), QStringLiteral("Dr. João"), QString());
        f.formula(1, 1, QStringLiteral("30"), QStringLiteral("0"));          // 0 and 30 capsules: 30
        f.linha(1, 1, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        f.linha(1, 1, QStringLiteral("FEMPROPOREX"), QStringLiteral("1002"));
        f.formula(1, 2, QStringLiteral("0"), QStringLiteral("NULL"));        // 0 capsules: 1
        f.linha(1, 2, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        f.formula(1, 3, QStringLiteral("20"), QStringLiteral("45"));         // kept
        f.linha(1, 3, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        f.formula(1, 4, QStringLiteral("20"), QStringLiteral("0"));          // no B2 line: untouched
        f.linha(1, 4, QStringLiteral("CELULOSE"), QStringLiteral("3001"));
        // The formula is recorded at laboratory "Filial", not the store's "Matriz", so it is left
        // out of the book and its count stays 0.
        f.formula(1, 5, QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("Filial"));  // other laboratory
        f.linha(1, 5, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        // The type "PEDIDO" differs from "Pedido" only in case, yet it is enough to keep the order
        // out of the book.
        f.pedido(2, QStringLiteral("2024-02-15"), QStringLiteral("PEDIDO"));   // counted, no row
        f.formula(2, 1, QStringLiteral("20"), QStringLiteral("0"));
        f.linha(2, 1, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        f.pedido(3, QStringLiteral("2024-02-15"), QStringLiteral("Pedido"), QStringLiteral("Dr. João"),
                 QStringLiteral("4567"), QStringLiteral("01"), 0);           // NPED 0: no row
        f.formula(3, 1, QStringLiteral("20"), QStringLiteral("0"));
        f.linha(3, 1, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        f.pedidoSimples(4, QStringLiteral("0"));
        // Moving order 4 to 29 February puts it outside the period the command uses, so its count
        // stays 0 and it writes no row.
        f.db.pharmacySql(QStringLiteral("UPDATE PEDIDOS SET DATAPEDIDO = '2024-02-29' WHERE NPEDIDO = 4"));
        f.janela.geometria = QRect(275, 54, 205, 180);

        Acerta_Caps_Prescrita(f.janela);

        QCOMPARE(f.prescritas(), (QStringList{"01.1.1=30", "01.1.2=1", "01.1.3=45", "01.1.4=0", "01.1.5=0",
                                              "01.2.1=0", "01.3.1=0", "01.4.1=0"}));
        // The anfepramona helper builds rows with CRM 4567, and each expected row swaps that for
        // this empty CRM.
        const QString semCrm = QStringLiteral("|Dr. João||");
        // Formula 1.1 gives one row per B2 line, both at 30 CAP. Formula 1.2 has 0 capsules and
        // shows 1 CAP on both counts. Formula 1.3 keeps its 45 prescribed against 20 dispensed.
        QCOMPARE(f.livro(), (QStringList{
                                anfepramona(1, QStringLiteral("30 CAP"), QStringLiteral("30 CAP")).replace(QStringLiteral("|Dr. João|4567|"), semCrm),
                                QStringLiteral("03853|Femproporex|-|CAP e 25 mg|SP1.1|2024-02-10|Dr. João||30 CAP|30 CAP|01|1|1"),
                                anfepramona(1, QStringLiteral("1 CAP"), QStringLiteral("1 CAP"), QStringLiteral("2")).replace(QStringLiteral("|Dr. João|4567|"), semCrm),
                                anfepramona(1, QStringLiteral("45 CAP"), QStringLiteral("20 CAP"), QStringLiteral("3")).replace(QStringLiteral("|Dr. João|4567|"), semCrm),
                            }));
        QCOMPARE(f.livro(outra).size(), 1);

        // Only the window's position changes; its size stays 205 by 180.
        QCOMPARE(f.janela.geometria, QRect(215, 120, 205, 180));
        QCOMPARE(f.janela.legendas.mid(0, 2),
                 (QStringList{QStringLiteral("Verificação Inicial em \"Pedidos\""), QStringLiteral("Verificando Pedidos")}));
        QVERIFY(f.janela.legendas.contains(QStringLiteral("Verificando Inconsistência")));
        // The month's orders (29 February left out), those typed exactly
        // "Pedido", then the rows written.
        QCOMPARE(f.janela.maximos, (QList<int>{3, 2, 4}));
        QCOMPARE(f.janela.mensagensProcessadas, 0);
        QVERIFY(!f.janela.termometroVisivel);
        QCOMPARE(f.janela.habilitaCalls, 0);
        QVERIFY(f.modal.previews.isEmpty());
        // The four rows have no CRM: the report is written and shown.
        QCOMPARE(f.janela.mostrasInconsistencias, 1);
        QCOMPARE(f.janela.inconsistencias.count(QStringLiteral("\"CRM\" não encontrado")), 4);
        QVERIFY(f.janela.memo.startsWith(QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA")));
        // The report shown must equal a fresh check of the stored rows in the window's order, so
        // the check ran on what was written.
        QCOMPARE(f.janela.memo, f.relatorioDoLivroGravado());
        QVERIFY(QFile::exists(f.folders.root() + QStringLiteral("/DM.VELIX6.TXT")));
        // The command must close the VELIX6 dataset it opened for the check.
        QVERIFY(!f.dm.VELIX6.isOpen());
        // Formulas 1.1 and 1.2 got their count.
        QCOMPARE(f.janela.situacao, QStringLiteral("2 quantidades prescritas preenchidas"));
    }

    // Where the preparation and the correction see the same orders and
    // formulas, they build the same book.
    void igualAPreparacao()
    {
        Farmacia f;
        f.pedidoSimples(1, QStringLiteral("NULL"));
        // The apostrophes in the doctor's name and in a component name check that both commands
        // quote text they build into SQL.
        f.pedido(2, QStringLiteral("2024-02-20"), QStringLiteral("Pedido"), QStringLiteral("Dra. D'Ávila"));
        // Formula 2.1 has a NULL prescription date, 0 capsules and 0 prescribed. Its lines use a
        // fractional dose, a component with no DCB row (05635) and one with a NULL DCB.
        f.formula(2, 1, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("Matriz"), QStringLiteral("NULL"));
        f.linha(2, 1, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"), QStringLiteral("0.5"));
        f.linha(2, 1, QStringLiteral("MAZ'INDOL"), QStringLiteral("1003"));
        f.linha(2, 1, QStringLiteral("SEM DCB"), QStringLiteral("1004"));
        f.formula(2, 2, QStringLiteral("90"), QStringLiteral("60"));
        // The 15-character code does not match the stored 13-character one.
        f.linha(2, 2, QStringLiteral("CODIGO LONGO"), QStringLiteral("ABCDEFGHIJKLMNO"));
        const QStringList antes = f.prescritas();
        f.prepara(2024, 2);
        QStringList preparado = f.livro();
        const QStringList prescritasPreparadas = f.prescritas();
        f.db.pharmacySql(QStringLiteral("UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = NULL WHERE NPEDIDO = 1;"
                                        "UPDATE PEDIFORM SET QDE_CAPS_PRESCRITA = 0 WHERE NPEDIDO = 2 AND NFORMULA = 1"));
        QCOMPARE(f.prescritas(), antes);
        Acerta_Caps_Prescrita(f.janela);
        QStringList acertado = f.livro();
        // The rows are sorted because only their content is compared, not the order the two
        // commands stored them in.
        preparado.sort();
        acertado.sort();
        QCOMPARE(acertado, preparado);
        QCOMPARE(f.prescritas(), prescritasPreparadas);
    }

    void falhaNadaMuda_data()
    {
        QTest::addColumn<QString>("mes");
        QTest::addColumn<bool>("sinal");
        // A trigger refuses the insert of order 4's row, whose doctor is "FALHA". Orders 1 to 3
        // have already been written in the same transaction by then.
        QTest::newRow("row refused half-way") << "FEVEREIRO" << false;
        // The month name cannot be converted, so the command fails before writing anything.
        QTest::newRow("Março in small letters") << "Março" << false;
        // SIGTERM arrives while the correction runs (it processes no
        // messages, so only the pending signal tells it): nothing committed.
        QTest::newRow("program ending") << "FEVEREIRO" << true;
    }
    void falhaNadaMuda()
    {
        QFETCH(QString, mes);
        QFETCH(bool, sinal);
        Farmacia f;
        f.db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 (DCB, DESCRICAO, CNPJ) VALUES ('1', 'antiga', '12345678000195');"
                                        "UPDATE DADOSGER SET MES = ") + test::q(mes));
        for (int n = 1; n <= 3; ++n)
            f.pedidoSimples(n, QStringLiteral("NULL"));
        f.pedido(4, QStringLiteral("2024-02-16"), QStringLiteral("Pedido"), QStringLiteral("FALHA"));
        f.formula(4, 1, QStringLiteral("60"), QStringLiteral("NULL"));
        f.linha(4, 1, QStringLiteral("ANFEPRAMONA"), QStringLiteral("1001"));
        // The refusing trigger is only created in the rows without the signal, so in the signal
        // row order 4 inserts normally.
        if (!sinal) {
            f.ddl(QStringLiteral("CREATE EXCEPTION RECUSADA 'linha recusada'"));
            f.ddl(QStringLiteral("CREATE TRIGGER RECUSA FOR VELIX6 BEFORE INSERT AS BEGIN "
                                 "IF (NEW.MEDICO = 'FALHA') THEN EXCEPTION RECUSADA; END"));
        }
        const QStringList livro = f.livro();
        const QStringList prescritas = f.prescritas();
        if (sinal) {
            // Termination signals are blocked first, so the SIGTERM sent to this thread stays
            // pending instead of ending the test process.
            bloqueiaSinaisDeEncerramento();
            pthread_kill(pthread_self(), SIGTERM);
        }
        QString classe;
        try {
            Acerta_Caps_Prescrita(f.janela);
        } catch (const Error &e) {
            classe = e.className();
        }
        if (sinal) {
            // The signal must still be pending after the command, and taking it here with a zero
            // timeout keeps it from reaching later cases.
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGTERM);
            const timespec zero{0, 0};
            QCOMPARE(sigtimedwait(&s, nullptr, &zero), SIGTERM);
        }
        QCOMPARE(classe, sinal                         ? QStringLiteral("EAbort")
                         : mes == QStringLiteral("Março") ? QStringLiteral("EConvertError")
                                                         : QStringLiteral("EDatabaseError"));
        // Whatever the failure, the book and the counts match the snapshots taken before the call.
        // The thermometer is hidden, no exclusive command remains active, and sqlcon1 holds no
        // open transaction.
        QCOMPARE(f.livro(), livro);
        QCOMPARE(f.prescritas(), prescritas);
        QVERIFY(!f.janela.termometroVisivel);
        QVERIFY(!ComandoExclusivo::ativo());
        QVERIFY(!f.dm.sqlcon1.inTransaction());
    }
};

QTEST_MAIN(TestAcerta)
#include "test_acerta.moc"
