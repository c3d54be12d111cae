#pragma once
// The progress panel as a long command sees it (the DCB formatting's
// FormatacaoDcbView, a TermometroView with the command's place), for tests
// and benchmarks: what was asked of it, in order.
//
//   velix::test::FakeTermometro view;
//   view.aoProcessar = [&] { ... };   // runs inside processaMensagens()
//   velix::FormatarDescrioDCB1Click(view);
//   QCOMPARE(view.log.last(), "esconde");

#include "platform/exclusivo.h"
#include "shell/lugarestermometro.h"
#include "utilities/formatadcb.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace velix::test {

struct FakeTermometro : FormatacaoDcbView {
    /// "posiciona", "mostra", "esconde", "minimo N", "maximo N", "legenda T".
    QStringList log;
    QRect geometria;   ///< where it lies, moved the way the real panel moves
    int maximo = -1, progresso = -1;
    bool visivel = false;
    int mensagensProcessadas = 0;
    QStringList emCurso;                 ///< the long command seen while messages were processed
    std::function<void()> aoProcessar;   ///< what the "user" does meanwhile

    void posicionaTermometroDcb() override
    {
        geometria = LugaresTermometro::geometria(LugarTermometro::FormatacaoDcb, geometria);
        log << QStringLiteral("posiciona");
    }
    void mostraTermometro() override
    {
        visivel = true;
        log << QStringLiteral("mostra");
    }
    void escondeTermometro() override
    {
        visivel = false;
        log << QStringLiteral("esconde");
    }
    void setMinimoTermometro(int v) override { log << QStringLiteral("minimo %1").arg(v); }
    void setMaximoTermometro(int v) override
    {
        maximo = v;
        log << QStringLiteral("maximo %1").arg(v);
    }
    void setProgressoTermometro(int v) override { progresso = v; }
    void setLegendaTermometro(const QString &t) override { log << QStringLiteral("legenda ") + t; }
    void repintaTermometro() override {}
    void processaMensagens() override
    {
        ++mensagensProcessadas;
        emCurso << ComandoExclusivo::emCurso();
        if (aoProcessar)
            aoProcessar();
    }
};

} // namespace velix::test
