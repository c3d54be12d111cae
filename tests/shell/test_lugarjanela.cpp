// Where the main window stands: the rule for any screen, and the window on a
// screen scaled by two (QT_SCALE_FACTOR=2), smaller than the window.

#include "recordingmodal.h"
#include "telaoffscreen.h"
#include "shell/application.h"
#include "shell/formrelatadministrativo.h"
#include "shell/lugarjanela.h"
#include "shell/painelentregues.h"
#include "shell/startup.h"
#include "report/reportpageview.h"
#include "tempfolders.h"

#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace velix;

namespace {

// A page that notes the resolution of what it is painted on.
class PaginaQueAnota final : public ReportDocument {
public:
    mutable qreal razao = 0;
    QString title() const override { return QStringLiteral("Livro"); }
    int pageCount() const override { return 1; }
    QPageLayout pageLayout() const override
    {
        return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF());
    }
    void paintPage(int, QPainter &painter) const override
    {
        razao = painter.device()->devicePixelRatioF();
        painter.drawText(QPointF(72, 72), QStringLiteral("Página 1 de 1"));
    }
    void saveAs(const QString &) const override {}
};

// The program started with a settings file of its own, its dialogs recorded.
struct ProgramaNaTela {
    test::TempFolders pastas;
    test::RecordingModal dialogos;
    const bool configurado = (pastas.writeFile(QStringLiteral("program/KORVANTE.INI"),
                                               "IP DO SERVIDOR CENTRAL.........................: 10.0.0.5\r\n"),
                              true);
    Programa programa;
};

} // namespace

class TestLugarJanela : public QObject {
    Q_OBJECT
private slots:
    void rule_data()
    {
        QTest::addColumn<QRect>("disponivel");
        QTest::addColumn<QSize>("tamanho");
        QTest::addColumn<QMargins>("moldura");
        QTest::addColumn<QRect>("lugar");
        const QSize janela(800, 600);
        QTest::newRow("1280x1024, centred") << QRect(0, 0, 1280, 1024) << janela << QMargins() << QRect(240, 212, 800, 600);
        QTest::newRow("with a frame and a panel on top")
            << QRect(0, 30, 1280, 994) << janela << QMargins(4, 26, 4, 4) << QRect(240, 238, 800, 600);
        QTest::newRow("1024x768 with a frame") << QRect(0, 0, 1024, 768) << janela << QMargins(2, 24, 2, 2)
                                               << QRect(112, 95, 800, 600);
        QTest::newRow("exactly the window") << QRect(0, 0, 800, 600) << janela << QMargins() << QRect(0, 0, 800, 600);
        QTest::newRow("scaled by two: 640x512") << QRect(0, 0, 640, 512) << janela << QMargins() << QRect(0, 0, 640, 512);
        QTest::newRow("scaled by two with a frame")
            << QRect(0, 0, 640, 512) << janela << QMargins(2, 24, 2, 2) << QRect(2, 24, 636, 486);
        QTest::newRow("wide but low") << QRect(0, 0, 1920, 500) << janela << QMargins() << QRect(560, 0, 800, 500);
        QTest::newRow("second screen left of the first")
            << QRect(-1280, 0, 1280, 1024) << janela << QMargins() << QRect(-1040, 212, 800, 600);
        QTest::newRow("odd pixel goes right and down") << QRect(0, 0, 801, 601) << janela << QMargins()
                                                       << QRect(0, 0, 800, 600);
    }

    void rule()
    {
        QFETCH(QRect, disponivel);
        QFETCH(QSize, tamanho);
        QFETCH(QMargins, moldura);
        QFETCH(QRect, lugar);
        const QRect r = lugarDaJanela(disponivel, tamanho, moldura);
        QCOMPARE(r, lugar);
        QVERIFY(disponivel.contains(r.marginsAdded(moldura)));
    }

    // At scale two the 1280x1024 screen is 640x512: the window fits it,
    // nothing at negative coordinates, and its contents scroll.
    void windowOnAScaledScreen()
    {
        ProgramaNaTela p;
        TFormRelatAdministrativo *w = p.programa.janela();
        QCOMPARE(w->screen()->devicePixelRatio(), 2.0);
        const QRect area = w->screen()->availableGeometry();
        QCOMPARE(area, QRect(0, 0, 640, 512));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->frameGeometry().x())
                                                                   .arg(w->frameGeometry().y())
                                                                   .arg(w->frameGeometry().width())
                                                                   .arg(w->frameGeometry().height())));
        QVERIFY(w->geometry().x() >= 0 && w->geometry().y() >= 0);
        QVERIFY(w->mm1->isVisible());
        auto *rolagem = qobject_cast<QScrollArea *>(w->centralWidget());
        QVERIFY(rolagem);
        QVERIFY(rolagem->horizontalScrollBar()->isVisible());
        QVERIFY(rolagem->verticalScrollBar()->isVisible());
        // The work area keeps the room its panels need.
        QVERIFY(rolagem->widget()->width() >= TFormRelatAdministrativo::AreaMinima.width());
        QVERIFY(rolagem->widget()->height() >= TFormRelatAdministrativo::AreaMinima.height());
        w->close();
    }

    // On the scaled screen a panel that opens is brought into sight: its
    // left and top edges always, its right edge where the panel fits the view.
    // The preview paints its pages at the screen's resolution, not at half of
    // it stretched to fit (blurred text on a scaled screen).
    void previewPagesAtTheScreensResolution()
    {
        PaginaQueAnota pagina;
        ReportPageView vista(pagina, pagina.pageLayout());
        vista.resize(600, 400);
        vista.show();
        QVERIFY(QTest::qWaitForWindowExposed(&vista));
        QTRY_VERIFY(pagina.razao > 0);
        QCOMPARE(vista.devicePixelRatioF(), 2.0);
        QCOMPARE(pagina.razao, 2.0);
    }

    void panelComesIntoSight_data()
    {
        QTest::addColumn<int>("qual");
        QTest::newRow("Inconsistências Encontradas") << 0;
        QTest::newRow("Livros entregues") << 1;
    }

    void panelComesIntoSight()
    {
        QFETCH(int, qual);
        ProgramaNaTela p;
        TFormRelatAdministrativo *w = p.programa.janela();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto *rolagem = qobject_cast<QScrollArea *>(w->centralWidget());
        QVERIFY(rolagem);
        w->PainelLogin->hide();
        w->PainelRelatorios->show();
        rolagem->horizontalScrollBar()->setValue(0);
        rolagem->verticalScrollBar()->setValue(0);
        QWidget *painel = nullptr;
        if (qual == 0) {
            w->mostraInconsistencias(QStringLiteral("RELATÓRIO DE ERROS DE CONSISTÊNCIA"));
            painel = w->pnl1;
        } else {
            EntregaRegistrada e;
            e.id = 1;
            e.ano = 2026;
            e.mes = 11;
            e.registradoEm = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
            e.usuario = QStringLiteral("DEMO");
            e.estacao = QStringLiteral("01");
            e.linhas = 8;
            e.substitui = e.substituido = true;
            e.sha256 = QStringLiteral("8e3b08f3fd0b328ba4f99a302e804e5661643e0080671ef9c1219016a69b82be");
            w->mostraLivrosEntregues({e});
            painel = w->pnlEntregues;
            // Every column shows its whole text; the list scrolls across.
            QTableWidget *grade = w->pnlEntregues->grdEntregues;
            for (int c = 0; c < grade->columnCount(); ++c)
                QVERIFY2(grade->columnWidth(c) > grade->fontMetrics().horizontalAdvance(grade->item(0, c)->text()),
                         qPrintable(grade->item(0, c)->text()));
            QVERIFY(grade->horizontalScrollBar()->maximum() > 0);
        }
        QVERIFY(painel->isVisible());
        const QRect vista = rolagem->viewport()->rect();
        const auto lugar = [&] { return QRect(painel->mapTo(rolagem->viewport(), QPoint(0, 0)), painel->size()); };
        QTRY_VERIFY(lugar().left() == 0 || (lugar().left() > 0 && lugar().right() <= vista.right()));
        const QRect r = lugar();
        QVERIFY2(r.left() >= 0 && r.top() >= 0, qPrintable(QStringLiteral("%1,%2").arg(r.x()).arg(r.y())));
        if (r.width() <= vista.width())
            QVERIFY2(r.right() <= vista.right(), qPrintable(QStringLiteral("%1 > %2").arg(r.right()).arg(vista.right())));
        else
            QCOMPARE(r.left(), 0);
        w->close();
    }
};

int main(int argc, char *argv[])
{
    QTemporaryDir dir;
    if (!velix::test::usaTelaOffscreen(dir.path(), 1280, 1024))
        return 1;
    qputenv("QT_SCALE_FACTOR", "2");
    VelixApplication app(argc, argv);
    TestLugarJanela test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_lugarjanela.moc"
