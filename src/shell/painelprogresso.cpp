/*
 * Builds the progress panel and passes the FormatacaoDcbView calls on to its parts. Placement goes
 * through LugaresTermometro, the range and progress go to the PieGauge, and the caption goes to
 * Label1. The panel takes the tooltip colours. repintaTermometro and processaMensagens let a long
 * command running on the main thread show its progress without returning to the event loop.
 */
#include "shell/painelprogresso.h"

#include "shell/aparencia.h"
#include "shell/termometro.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace velix {

PainelProgresso::PainelProgresso(QWidget *parent) : QFrame(parent)
{
    preparaPainel(this, "PainelTermometro");
    setGeometry(LugaresTermometro::Inicial);
    QPalette pal = palette();
    // The panel uses the palette's tooltip colours to stand out from the work area behind it.
    pal.setColor(QPalette::Window, pal.color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 6);
    Panel3 = barraDeTitulo(this, "Panel3", QStringLiteral("Progresso"));
    Panel3->setFixedHeight(22);
    Termometro = nomeado(new PieGauge(this), "Termometro");
    Label1 = nomeado(new QLabel(QStringLiteral("Pesquisando pedidos"), this), "Label1");
    Label1->setAlignment(Qt::AlignCenter);
    // A caption wider than the panel ("O servidor está processando… (12 s)")
    // goes on over a second line instead of being cut at both ends.
    Label1->setWordWrap(true);
    layout->addWidget(Panel3);
    layout->addWidget(Termometro, 1);
    layout->addWidget(Label1);
    hide();
}

void PainelProgresso::posicionaTermometro(LugarTermometro lugar)
{
    // LugaresTermometro::geometria is given the current geometry along with the place.
    setGeometry(LugaresTermometro::geometria(lugar, geometry()));
}

void PainelProgresso::posicionaTermometroDcb()
{
    posicionaTermometro(LugarTermometro::FormatacaoDcb);
}

void PainelProgresso::mostraTermometro()
{
    show();
    raise();
}

void PainelProgresso::escondeTermometro()
{
    hide();
}

void PainelProgresso::setMinimoTermometro(int valor)
{
    Termometro->setMinValue(valor);
}

void PainelProgresso::setMaximoTermometro(int valor)
{
    Termometro->setMaxValue(valor);
}

void PainelProgresso::setProgressoTermometro(int valor)
{
    Termometro->setProgress(valor);
}

void PainelProgresso::setLegendaTermometro(const QString &texto)
{
    Label1->setText(texto);
}

void PainelProgresso::repintaTermometro()
{
    // repaint() draws at once, where update() would wait for an event loop that the running
    // command is holding up.
    repaint();
}

void PainelProgresso::processaMensagens()
{
    // Pending events run here, including the repaints and input the caller waits on.
    QCoreApplication::processEvents();
}

} // namespace velix
