#pragma once
// Where the main window stands on a screen.

#include <QMargins>
#include <QRect>
#include <QSize>

namespace velix {

/// The main window's client geometry on a screen whose available area (the
/// screen without panels and docks, in the screen's logical pixels) is
/// `disponivel`, for the designed client size `tamanho` and the window's
/// frame `moldura` (title bar and borders; zero while not known). The client
/// keeps `tamanho` where the area leaves room for it with its frame, and is
/// cut to that room otherwise (the window then scrolls its contents). The
/// frame is centred in the area (a left-over odd pixel goes right and down)
/// and so lies wholly inside it: never left of or above the area.
QRect lugarDaJanela(const QRect &disponivel, const QSize &tamanho, const QMargins &moldura = QMargins());

} // namespace velix
