#include "shell/painelinconsistencias.h"

#include "shell/aparencia.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velix {
namespace {

QFont fonteFixa()
{
    QFont fixa(QStringLiteral("Lucida Console"));
    fixa.setStyleHint(QFont::Monospace);
    fixa.setFixedPitch(true);
    fixa.setFamilies({QStringLiteral("Lucida Console"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return fixa;
}

} // namespace

PainelInconsistencias::PainelInconsistencias(QWidget *parent) : QFrame(parent)
{
    preparaPainel(this, "pnl1");
    setGeometry(Lugar);
    const QFont fixa = fonteFixa();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pnl2 = barraDeTitulo(this, "pnl2", QStringLiteral("Inconsistências Encontradas"));
    pnl2->setFixedHeight(22);
    mmo1 = nomeado(new QPlainTextEdit(this), "mmo1");
    mmo1->setFont(fixa);
    mmo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Its pop-up menu is the window's (the capsule correction).
    mmo1->setContextMenuPolicy(Qt::CustomContextMenu);
    btn2 = nomeado(new QPushButton(QStringLiteral("Fechar - tela de inconsistências"), this), "btn2");
    layout->addWidget(pnl2);
    layout->addWidget(mmo1, 1);
    layout->addWidget(btn2);

    Memo1 = nomeado(new QPlainTextEdit(this), "Memo1");
    Memo1->setFont(fixa);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->hide();
    hide();
}

void PainelInconsistencias::setMemo1(const QString &texto)
{
    Memo1->setPlainText(texto);
}

QString PainelInconsistencias::memo1() const
{
    return Memo1->toPlainText();
}

void PainelInconsistencias::mostraInconsistencias(const QString &texto)
{
    mmo1->setPlainText(texto);
    setGeometry(Lugar);
    show();
    raise();
    mmo1->setFocus(Qt::OtherFocusReason);
}

} // namespace velix
