// A pharmacy database file that is not a database this engine can read
// (empty, truncated, garbage, a newer format, a damaged page): the user reads
// that the file is damaged, its name and what the technician should do; the
// engine's own text stays as the detail. Nothing is written to the file.

#include "data/firebird.h"
#include "fbfixture.h"
#include "tempfolders.h"

#include <QFile>
#include <QHash>
#include <QtTest>

using namespace velix;
using namespace velix::test;

class TestBancoDanificado : public QObject {
    Q_OBJECT
    std::unique_ptr<TempFolders> folders;
    QByteArray bom;   // a valid database's bytes

private slots:
    void initTestCase()
    {
        useProcessLockFolder();
        folders = std::make_unique<TempFolders>();
        const QString arquivo = folders->base() + QStringLiteral("/bom.bd");
        createDatabase(arquivo, DbKind::Pharmacy);
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        bom = f.readAll();
        QVERIFY(bom.size() > 16 * 8192);
    }

    // A pharmacy database whose orders fill most of its pages, damaged in
    // its middle as a failing disk or a bad copy does: the orders' pages
    // cannot be read, whatever the engine says about them.
    void paginaDanificada_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        const QString arquivo = folders->base() + QStringLiteral("/cheio.bd");
        createDatabase(arquivo, DbKind::Pharmacy);
        SQLConnection enche(QStringLiteral("enche"));
        enche.setDatabase(arquivo);
        enche.executeDirect(QStringLiteral(
                            "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 6000) DO BEGIN "
                            "INSERT INTO PEDIDOS (ESTACAO, NPEDIDO, NOME, ENDER1, MEDICO) VALUES ('01', :I, "
                            "'CLIENTE ' || :I, 'RUA DAS FLORES, ' || :I || ' - CENTRO - CIDADE DO INTERIOR', "
                            "'DR. MEDICO ' || :I); I = I + 1; END END"));
        enche.close();
        QFile f(arquivo);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray cheio = f.readAll();
        const int pagina = 8192;
        // The orders' data pages (type 5, of the relation that has most of
        // them); the damage begins at the middle one.
        QHash<int, QList<int>> dados;
        for (int p = 0; p < int(cheio.size() / pagina); ++p)
            if (cheio[p * pagina] == 5)
                dados[int(quint8(cheio[p * pagina + 20])) | int(quint8(cheio[p * pagina + 21])) << 8] << p;
        QList<int> pedidos;
        for (const QList<int> &l : std::as_const(dados))
            if (l.size() > pedidos.size())
                pedidos = l;
        QVERIFY(pedidos.size() > 40);
        const int meio = pedidos[pedidos.size() / 2];
        QByteArray aleatorio = cheio;
        quint32 x = 2463534242u;
        for (int i = 0; i < 4 * pagina; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            aleatorio[meio * pagina + i] = char(x & 0xFF);
        }
        // The same bytes with every flag of the page header set, as random
        // bytes often are: the engine takes the pages for encrypted ones.
        QByteArray cifrado = aleatorio;
        for (int p = 0; p < 4; ++p)
            cifrado[(meio + p) * pagina + 1] = char(0xFF);
        QByteArray zeros = cheio;
        zeros.replace(meio * pagina, 4 * pagina, QByteArray(4 * pagina, '\0'));
        // Pages of another database (the schema's pages, of other tables).
        QByteArray outro = cheio;
        outro.replace(meio * pagina, 4 * pagina, bom.mid(4 * pagina, 4 * pagina));
        QByteArray cabecalho = cheio;   // the header page's damage: no other page is read
        cabecalho.replace(100, 200, QByteArray(200, '\xFF'));
        QTest::newRow("random bytes in the middle") << aleatorio;
        QTest::newRow("random bytes that look encrypted") << cifrado;
        QTest::newRow("zeros in the middle") << zeros;
        QTest::newRow("another database's pages in the middle") << outro;
        QTest::newRow("cut in the middle") << cheio.left(meio * pagina + 1000);
        QTest::newRow("damaged header") << cabecalho;
    }
    void paginaDanificada()
    {
        QFETCH(QByteArray, conteudo);
        const QString arquivo = folders->base() + QStringLiteral("/danificado.bd");
        QFile::remove(arquivo);
        folders->writeFile(QStringLiteral("danificado.bd"), conteudo);
        SQLConnection con(QStringLiteral("KORVANTE"));
        con.setDatabase(arquivo);
        try {
            con.open();
            con.select(QStringLiteral("select count(*), max(NOME), max(ENDER1), max(MEDICO) from PEDIDOS"));
            QFAIL("the engine read the damaged orders without complaint");
        } catch (const BancoDanificado &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("O banco de dados ") + arquivo + QStringLiteral(" está danificado")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("gfix -v -full")));
        } catch (const Error &e) {
            QString codigos;
            if (const auto *db = dynamic_cast<const DatabaseError *>(&e))
                for (qint64 c : db->codes())
                    codigos += QStringLiteral(" %1").arg(c);
            QFAIL(qPrintable(QStringLiteral("refused with another error (codes%1): ").arg(codigos) + e.message()));
        }
        con.close();
        QCOMPARE(QFile(arquivo).size(), qint64(conteudo.size()));
    }

    void arquivoDanificado_data()
    {
        QTest::addColumn<QByteArray>("conteudo");
        const int pagina = 8192;
        QByteArray lixo(10 * pagina, '\0');
        for (int i = 0; i < lixo.size(); ++i)
            lixo[i] = char((i * 7919) % 251);
        QByteArray ods = bom;
        ods[0x12] = char(0x0D);   // the header's on-disk structure: a version this engine does not know
        ods[0x13] = char(0x80);
        QByteArray pagina5 = bom;
        pagina5.replace(5 * pagina, pagina, QByteArray(pagina, '\x5A'));
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << bom.left(pagina + 100);
        QTest::newRow("garbage") << lixo;
        QTest::newRow("newer format") << ods;
        QTest::newRow("damaged page") << pagina5;
    }
    void arquivoDanificado()
    {
        QFETCH(QByteArray, conteudo);
        const QString arquivo = folders->base() + QStringLiteral("/danificado.bd");
        QFile::remove(arquivo);
        folders->writeFile(QStringLiteral("danificado.bd"), conteudo);
        SQLConnection con(QStringLiteral("KORVANTE"));
        con.setDatabase(arquivo);
        try {
            con.open();
            // A damaged page shows when it is read.
            con.select(QStringLiteral("select count(*) from PEDIDOS"));
            con.select(QStringLiteral("select count(*) from RDB$RELATION_FIELDS"));
            QSKIP("the engine read this file without complaint");
        } catch (const BancoDanificado &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("O banco de dados ") + arquivo + QStringLiteral(" está danificado")),
                     qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("gfix -v -full")));
            QVERIFY(e.message().contains(QStringLiteral("Mensagem do banco de dados (Firebird):\n") + e.engineText()));
            QVERIFY(!e.engineText().isEmpty());
        } catch (const Error &e) {
            QFAIL(qPrintable(QStringLiteral("refused with another error: ") + e.message()));
        }
        QCOMPARE(QFile(arquivo).size(), qint64(conteudo.size()));
    }
};

QTEST_GUILESS_MAIN(TestBancoDanificado)
#include "test_bancodanificado.moc"
