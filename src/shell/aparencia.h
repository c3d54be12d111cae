#pragma once
// The look the main window and its panels share: controls named as in the
// window definition (member and QObject::objectName alike), filled
// backgrounds, raised panels in the button colour and navy title bars.

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QStyle>

class QFrame;
class QLabel;
class QWidget;

namespace velix {

/// `w` with the objectName `nome`.
template <class W>
W *nomeado(W *w, const char *nome)
{
    w->setObjectName(QLatin1String(nome));
    return w;
}

/// Fills `w`'s background with `fundo`; `texto`, when valid, colours its text.
void pinta(QWidget *w, const QColor &fundo, const QColor &texto = QColor());

/// A raised panel named `nome`, in its own colour (the button face), not the
/// window's background colour.
void preparaPainel(QFrame *painel, const char *nome);

/// A title bar: white bold text on navy.
QLabel *barraDeTitulo(QWidget *parent, const char *nome, const QString &texto);

/// One of the style's standard images.
QIcon iconePadrao(QStyle::StandardPixmap imagem);

} // namespace velix
