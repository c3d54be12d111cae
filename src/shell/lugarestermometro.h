#pragma once
// The progress panel's places in the work area: one for each long command
// (the book commands name theirs with LugarDoLivro, book/livroview.h; the DCB
// formatting through FormatacaoDcbView, utilities/formatadcb.h), and their
// rectangles in pixels. Apart from the panel's class (no widgets here), so
// that a recorded panel in a test moves the way the real one does.

#include "book/livroview.h"

#include <QPoint>
#include <QRect>

namespace velix {

/// Where a command shows the progress panel.
enum class LugarTermometro { Preparacao, Correcao, FormatacaoDcb };

struct LugaresTermometro {
    /// Where the panel lies until a command places it.
    static constexpr QRect Inicial{250, 130, 300, 200};
    /// The preparation's place; the DCB formatting shows the panel there too.
    static constexpr QRect Preparacao{275, 54, 205, 180};
    /// The correction's corner: the panel moves there and keeps its size.
    static constexpr QPoint Correcao{215, 120};

    /// The place of a book command.
    static constexpr LugarTermometro doLivro(LugarDoLivro lugar)
    {
        return lugar == LugarDoLivro::Correcao ? LugarTermometro::Correcao : LugarTermometro::Preparacao;
    }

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
