#pragma once
// The progress panel's rectangles in the work area, in pixels, for each place
// a command names. Apart from the panel's class (no widgets here), so that a
// recorded panel in a test moves the way the real one does.

#include "platform/termometroview.h"

#include <QPoint>
#include <QRect>

namespace velix {

struct LugaresTermometro {
    /// Where the panel lies until a command places it.
    static constexpr QRect Inicial{250, 130, 300, 200};
    /// The preparation's place; the DCB formatting shows the panel there too.
    static constexpr QRect Preparacao{275, 54, 205, 180};
    /// The correction's corner: the panel moves there and keeps its size.
    static constexpr QPoint Correcao{215, 120};

    /// The rectangle of a panel lying at `atual` once placed at `lugar`.
    static constexpr QRect geometria(LugarTermometro lugar, const QRect &atual)
    {
        switch (lugar) {
        case LugarTermometro::Preparacao:
        case LugarTermometro::FormatacaoDcb:
            return Preparacao;
        case LugarTermometro::Correcao:
            return QRect(Correcao, atual.size());
        }
        return atual;
    }
};

} // namespace velix
