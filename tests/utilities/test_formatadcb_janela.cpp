// "Utilitários" > "Formatar Descrição do DCB" in the main window itself.
#include "data/udm.h"
#include "fbfixture.h"
#include "platform/exclusivo.h"
#include "recordingmodal.h"
#include "shell/formrelatadministrativo.h"
#include "shell/startup.h"
#include "tempfolders.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace velix;

// Drives the DCB description formatting through the main window's menu action against the demo
// pharmacy database. It checks three things: the refusal while another exclusive command runs, the
// refusal of "Preparar Livro" during the run, and the descriptions it leaves in the table.
class TestFormataDcbJanela : public QObject {
    Q_OBJECT
private slots:
    void fromTheMenu()
    {
        test::TempFolders pastas;
        test::RecordingModal dialogos;
        test::FbFixture banco(pastas, test::FbFixture::Demo);
        // Adds an upper-case, accented description, so the run has one whose result differs from
        // its input: it is expected back as "acido ascorbico".
        banco.pharmacySql(QStringLiteral("INSERT INTO DCB (DCB, DESCRICAO) VALUES ('09999', 'ÁCIDO ASCÓRBICO')"));
        // Written before Programa is built, so the window starts over this configuration file.
        pastas.writeFile(QStringLiteral("program/KORVANTE.INI"),
                         "IP DO SERVIDOR CENTRAL.........................: \r\n");
        Programa programa;
        TFormRelatAdministrativo *w = programa.janela();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Drops whatever startup recorded, so the comparisons below see only the messages of the
        // triggers that follow.
        dialogos.clear();

        // Re-reads the table each time it is called, ordered by code, so two lists can be compared
        // element by element.
        const auto descricoes = [&] {
            QStringList r;
            for (const auto &row : banco.pharmacyQuery(QStringLiteral("select DESCRICAO from DCB order by DCB")).rows)
                r << row[0].textValue();
            return r;
        };
        const QStringList antes = descricoes();

        // Refused while another long command runs.
        {
            // Holds the exclusive slot for this block only; the later trigger can run because the
            // block has ended by then.
            ComandoExclusivo outro(QStringLiteral("a preparação do livro"));
            w->FormatarDescrioDCB1->trigger();
        }
        QCOMPARE(dialogos.messages, QStringList{QStringLiteral("Aguarde: a preparação do livro está em andamento.")});
        QCOMPARE(descricoes(), antes);
        QVERIFY(!w->PainelTermometro->isVisible());

        // While it runs, "Preparar Livro" is refused.
        dialogos.clear();
        // A zero-delay timer fires only once events are processed, which happens inside the
        // formatting run; the refusal is therefore recorded before the success message.
        QTimer::singleShot(0, w, [w] { w->PrepararLivro1->trigger(); });
        w->FormatarDescrioDCB1->trigger();
        QCOMPARE(dialogos.messages,
                 (QStringList{QStringLiteral("Aguarde: a formatação das descrições do DCB está em andamento."),
                              QStringLiteral("Procedimento concluído com sucesso!!!")}));
        QVERIFY(dialogos.errors.isEmpty());
        QVERIFY(!w->PainelTermometro->isVisible());
        // The panel keeps the geometry and caption the run gave it, even after it is hidden again.
        QCOMPARE(w->PainelTermometro->geometry(), QRect(275, 54, 205, 180));
        QCOMPARE(w->PainelTermometro->Label1->text(), QStringLiteral("Formatando Descrições"));
        // The run leaves the DCB dataset closed.
        QVERIFY(!DM().DCB.isOpen());
        QCOMPARE(descricoes(), (QStringList{QStringLiteral("Anfepramona"), QStringLiteral("Cloridrato de sibutramina"),
                                            QStringLiteral("Femproporex"), QStringLiteral("Fluoxetina"),
                                            QStringLiteral("Mazindol"), QStringLiteral("acido ascorbico")}));
    }
};

QTEST_MAIN(TestFormataDcbJanela)
#include "test_formatadcb_janela.moc"
