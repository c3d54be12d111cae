// A connection lost at each stage of "Preparar Livro" and of the capsule
// correction (embedded: the stage observer makes the loss): before the
// commit the user reads that nothing was stored and the book is as it was;
// at the commit, that the program cannot know and how to see the book; after
// it, that the month's book is stored and where to print it again.

#include "book/acerta.h"
#include "book/prepara.h"
#include "book/reconstrucao.h"
#include "data/udm.h"
#include "fakelivroview.h"
#include "pharmacyfixture.h"
#include "platform/programa.h"

#include <ibase.h>
#include <iberror.h>

#include <QtTest>

#include <memory>

using namespace velix;

namespace {

// Runs "Preparar Livro" (prepara_velix6) and the capsule correction (Acerta_Caps_Prescrita) on the
// embedded demo pharmacy while a stage observer throws a ConexaoPerdida at one chosen
// EtapaDoLivro, then checks the caught message and what VELIX6 holds. Each case starts from init's
// one-row book, so an unchanged table reads as exactly "LIVRO ANTERIOR" and a stored month as
// eight new rows. The observer is global state: cleanup removes it and clears CNPJLoja, so no
// later case inherits a throwing hook.
const QString farmacia = QStringLiteral("12345678000195");
// The period handed to prepara_velix6: the whole of November 2026.
const QDateTime novembro1(QDate(2026, 11, 1), QTime());
const QDateTime novembro30(QDate(2026, 11, 30), QTime());

// The loss as the access layer reports it.
ConexaoPerdida perdida()
{
    return ConexaoPerdida(QStringLiteral("A conexão com o servidor do banco de dados (teste) foi perdida."),
                          QStringLiteral("Nada do que este comando fazia foi gravado. Repita o comando."),
                          DatabaseError(QStringLiteral("Error reading data from the connection."),
                                        std::vector<qint64>{isc_network_error, isc_net_read_err},
                                        QStringLiteral("Error reading data from the connection.")));
}

} // namespace

// Lets QTest data columns and QFETCH carry EtapaDoLivro values.
Q_DECLARE_METATYPE(velix::EtapaDoLivro)

class TestFalhas : public QObject {
    Q_OBJECT
    std::unique_ptr<test::EmbeddedPharmacy> f;

    // Reads the MEDICO column of this pharmacy's VELIX6 rows, a null as an empty string, sorted so
    // comparisons do not depend on the query's row order.
    QStringList medicos()
    {
        QStringList l;
        for (const auto &row : f->db.pharmacyQuery(QStringLiteral("select MEDICO from VELIX6 where CNPJ = '")
                                                   + farmacia + QStringLiteral("'"))
                                   .rows)
            l << (row[0].isNull() ? QString() : row[0].textValue());
        l.sort();
        return l;
    }

private slots:
    void initTestCase()
    {
        AssignColumnLists();
        f = std::make_unique<test::EmbeddedPharmacy>(
            test::EmbeddedPharmacy::Options{.contents = test::FbFixture::Demo, .report = true});
    }
    // dm.VELIX6 is closed and the recorded modal windows are cleared before the table is rewritten
    // to its one old row, so nothing from the previous case is seen.
    void init()
    {
        CNPJLoja = farmacia;
        f->modal.clear();
        f->dm.VELIX6.close();
        f->db.pharmacySql(QStringLiteral("DELETE FROM VELIX6"));
        f->db.pharmacySql(QStringLiteral("INSERT INTO VELIX6 (DCB, MEDICO, CNPJ) VALUES ('00733', 'LIVRO ANTERIOR', '")
                          + farmacia + QStringLiteral("')"));
    }
    void cleanup()
    {
        defineObservadorDeEtapas(nullptr);
        CNPJLoja.clear();
    }
    void cleanupTestCase() { f.reset(); }

    // Each row gives the stage that loses the connection, a phrase the message must hold, and
    // whether the month's book ends stored. Only the check and printing stages come after the
    // commit; at the commit the table still holds the old book here, yet the message says the
    // program cannot know.
    void perdidaEmCadaEtapa_data()
    {
        QTest::addColumn<EtapaDoLivro>("etapa");
        QTest::addColumn<QString>("diz");
        QTest::addColumn<bool>("gravado");
        QTest::newRow("before the lock") << EtapaDoLivro::Trava << "Nada do que este comando fazia foi gravado" << false;
        QTest::newRow("during the writes") << EtapaDoLivro::Escrita << "Nada do que este comando fazia foi gravado" << false;
        QTest::newRow("at the commit") << EtapaDoLivro::Confirmacao << "não tem como saber" << false;
        QTest::newRow("during the check") << EtapaDoLivro::Verificacao << "O livro do mês já estava gravado" << true;
        QTest::newRow("during the printing") << EtapaDoLivro::Impressao << "O livro do mês já estava gravado" << true;
    }
    void perdidaEmCadaEtapa()
    {
        QFETCH(EtapaDoLivro, etapa);
        QFETCH(QString, diz);
        QFETCH(bool, gravado);
        // passou makes the observer throw only the first time the chosen stage is reported, and
        // proves at the end that the stage was reached at all.
        bool passou = false;
        defineObservadorDeEtapas([&](EtapaDoLivro e) {
            if (e == etapa && !passou) {
                passou = true;
                throw perdida();
            }
        });
        test::FakeLivroView janela;
        QString mensagem;
        try {
            prepara_velix6(janela, novembro1, novembro30);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        QVERIFY(passou);
        QVERIFY2(mensagem.startsWith(QStringLiteral("A conexão com o servidor do banco de dados (teste) foi perdida.\n")),
                 qPrintable(mensagem));
        QVERIFY2(mensagem.contains(diz), qPrintable(mensagem));
        // No preview opens after a loss at any stage, printing included.
        QVERIFY(f->modal.previews.isEmpty());
        const QStringList m = medicos();
        // Stored: November's eight rows replace the old book, and the message counts them and
        // points to "Mostrar Livro" instead of advising to repeat the command.
        if (gravado) {
            QVERIFY2(mensagem.contains(QStringLiteral("8 linhas do livro")), qPrintable(mensagem));
            QVERIFY(mensagem.contains(QStringLiteral("\"Mostrar Livro\"")));
            QVERIFY(!mensagem.contains(QStringLiteral("Nada do que")));
            QCOMPARE(m.size(), 8);
            QVERIFY(!m.contains(QStringLiteral("LIVRO ANTERIOR")));
        } else {
            QCOMPARE(m, QStringList{QStringLiteral("LIVRO ANTERIOR")});
        }
        // At the commit the message also tells where to look to learn whether the book was stored.
        if (etapa == EtapaDoLivro::Confirmacao)
            QVERIFY(mensagem.contains(QStringLiteral("veja o livro em \"Mostrar Livro\"")));
    }

    // The capsule correction commits its rebuild too: a loss during its check
    // tells the book as stored.
    void correcaoPerdidaNaVerificacao()
    {
        // Sets the general data to November 2026, the month the correction then rebuilds.
        f->db.pharmacySql(QStringLiteral("UPDATE DADOSGER SET MES = 'NOVEMBRO', EXERCICIO = '2026'"));
        // Throws at every check stage, with no one-shot guard.
        defineObservadorDeEtapas([](EtapaDoLivro e) {
            if (e == EtapaDoLivro::Verificacao)
                throw perdida();
        });
        test::FakeLivroView janela;
        QString mensagem;
        try {
            Acerta_Caps_Prescrita(janela);
        } catch (const ConexaoPerdida &e) {
            mensagem = e.message();
        }
        QVERIFY2(mensagem.contains(QStringLiteral("O livro do mês já estava gravado")), qPrintable(mensagem));
        // The old row is gone, so the rebuild was committed before the loss.
        QVERIFY(!medicos().contains(QStringLiteral("LIVRO ANTERIOR")));
    }
};

QTEST_MAIN(TestFalhas)
#include "test_falhas.moc"
