#pragma once
// The progress panel PainelTermometro of the work area: the title bar Panel3,
// the gauge Termometro and the caption Label1, shown by the long commands
// (book preparation, capsule correction, DCB formatting) at the place of each
// one (lugarestermometro.h). To be used from the main (user-interface) thread
// only.

#include "shell/lugarestermometro.h"
#include "utilities/formatadcb.h"

#include <QFrame>

class QLabel;

namespace velix {

class PieGauge;

class PainelProgresso : public QFrame, public FormatacaoDcbView {
    Q_OBJECT
public:
    /// Hidden, at LugaresTermometro::Inicial in `parent` (the work area).
    explicit PainelProgresso(QWidget *parent);

    void posicionaTermometro(LugarTermometro lugar);
    void posicionaTermometroDcb() override;
    void mostraTermometro() override;
    void escondeTermometro() override;
    void setMinimoTermometro(int valor) override;
    void setMaximoTermometro(int valor) override;
    void setProgressoTermometro(int valor) override;
    void setLegendaTermometro(const QString &texto) override;
    void repintaTermometro() override;
    void processaMensagens() override;

    QLabel *Panel3;
    PieGauge *Termometro;
    QLabel *Label1;
};

} // namespace velix
