/*
 * Helpers that give the main window's widgets their shared look: pinta sets a widget's palette and
 * turns on background filling, and preparaPainel and barraDeTitulo build on it after naming the
 * widget with nomeado.
 */
#include "shell/aparencia.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>

namespace velix {

void pinta(QWidget *w, const QColor &fundo, const QColor &texto)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, fundo);
    if (texto.isValid()) {
        pal.setColor(QPalette::WindowText, texto);
        pal.setColor(QPalette::ButtonText, texto);
    }
    w->setPalette(pal);
    // Without auto-fill, the Window colour set above would not be painted behind the widget.
    w->setAutoFillBackground(true);
}

void preparaPainel(QFrame *painel, const char *nome)
{
    nomeado(painel, nome);
    painel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pinta(painel, QApplication::palette().color(QPalette::Button));
}

QLabel *barraDeTitulo(QWidget *parent, const char *nome, const QString &texto)
{
    auto *l = nomeado(new QLabel(texto, parent), nome);
    l->setAlignment(Qt::AlignCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    // The navy fill and the white text both go through pinta.
    pinta(l, QColor(0, 0, 128), Qt::white);
    return l;
}

QIcon iconePadrao(QStyle::StandardPixmap imagem)
{
    return QApplication::style()->standardIcon(imagem);
}

} // namespace velix
