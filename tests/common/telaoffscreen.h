#pragma once
// One screen of a given size for the offscreen platform, so that a window
// test sees the same screen on every machine: writes the platform's screen
// description into `pasta` and points QT_QPA_PLATFORM at it. Called in main()
// before the application object exists; false when the file cannot be written.

#include <QString>

namespace velix::test {

bool usaTelaOffscreen(const QString &pasta, int largura, int altura);

} // namespace velix::test
