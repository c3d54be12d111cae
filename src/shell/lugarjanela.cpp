/*
 * Works out the main window's client rectangle: the designed size, cut to the available area less
 * the frame, with the frame then centred in the area.
 */
#include "shell/lugarjanela.h"

#include <algorithm>

namespace velix {

QRect lugarDaJanela(const QRect &disponivel, const QSize &tamanho, const QMargins &moldura)
{
    const int larguraMoldura = moldura.left() + moldura.right();
    const int alturaMoldura = moldura.top() + moldura.bottom();
    // With an area 800 wide, a frame of 8+8 and a design 1024 wide, the client is min(1024, 784) =
    // 784, and never less than 1.
    const QSize cliente(std::max(1, std::min(tamanho.width(), disponivel.width() - larguraMoldura)),
                        std::max(1, std::min(tamanho.height(), disponivel.height() - alturaMoldura)));
    const int x = disponivel.left() + std::max(0, (disponivel.width() - cliente.width() - larguraMoldura) / 2);
    const int y = disponivel.top() + std::max(0, (disponivel.height() - cliente.height() - alturaMoldura) / 2);
    return QRect(QPoint(x + moldura.left(), y + moldura.top()), cliente);
}

} // namespace velix
