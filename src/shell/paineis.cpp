// The main window as the book commands see it (LivroView): the progress
// panel's and the inconsistency panel's parts handed on to those panels; and
// the commands of the registration-data panel.

#include "shell/formrelatadministrativo.h"

#include "settings/configuracoes.h"

namespace velix {

// The progress panel

void TFormRelatAdministrativo::posicionaTermometro(LugarDoLivro lugar)
{
    PainelTermometro->posicionaTermometro(LugaresTermometro::doLivro(lugar));
}

void TFormRelatAdministrativo::mostraTermometro()
{
    PainelTermometro->mostraTermometro();
}

void TFormRelatAdministrativo::escondeTermometro()
{
    PainelTermometro->escondeTermometro();
}

void TFormRelatAdministrativo::setMinimoTermometro(int valor)
{
    PainelTermometro->setMinimoTermometro(valor);
}

void TFormRelatAdministrativo::setMaximoTermometro(int valor)
{
    PainelTermometro->setMaximoTermometro(valor);
}

void TFormRelatAdministrativo::setProgressoTermometro(int valor)
{
    PainelTermometro->setProgressoTermometro(valor);
}

void TFormRelatAdministrativo::setLegendaTermometro(const QString &texto)
{
    PainelTermometro->setLegendaTermometro(texto);
}

void TFormRelatAdministrativo::repintaTermometro()
{
    PainelTermometro->repintaTermometro();
}

void TFormRelatAdministrativo::processaMensagens()
{
    PainelTermometro->processaMensagens();
}

// Memo1 and the inconsistency panel

void TFormRelatAdministrativo::setMemo1(const QString &texto)
{
    pnl1->setMemo1(texto);
}

QString TFormRelatAdministrativo::memo1() const
{
    return pnl1->memo1();
}

void TFormRelatAdministrativo::mostraInconsistencias(const QString &texto)
{
    pnl1->mostraInconsistencias(texto);
}

void TFormRelatAdministrativo::setSituacao(const QString &texto)
{
    pnl1->setSituacao(texto);
}

// The book order

QString TFormRelatAdministrativo::ordemVelix6() const
{
    return OrdemVelix6;
}

// Registration-data panel

void TFormRelatAdministrativo::actConfCadExecute()
{
    PainelConfigLivro->actConfCadExecute();
}

void TFormRelatAdministrativo::BitBtn36Click()
{
    PainelConfigLivro->BitBtn36Click();
    // Stored (the panel closed): the book's month may have changed, and the
    // status line follows it. A refused store leaves the panel and its values.
    if (!PainelConfigLivro->isVisible())
        atualizaPrazoEntrega();
}

} // namespace velix
