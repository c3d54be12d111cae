#pragma once
// The main window as the book commands see it (LivroView), for tests and
// benchmarks: records what the commands ask of the progress panel, Memo1, the
// inconsistency panel and the toolbar, and answers the book order from `ordem`.
//
//   velix::test::FakeLivroView janela;
//   janela.ordem = "DATA";
//   janela.aoProcessarMensagens = [&] { ... };   // runs inside processaMensagens()
//   velix::LivroOficial1Click(janela);
//   QCOMPARE(janela.habilitaCalls, 1);

#include "book/livroview.h"
#include "shell/lugarestermometro.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

namespace velix::test {

class FakeLivroView : public LivroView {
public:
    // Progress panel.
    QRect geometria;              ///< where it lies
    bool termometroVisivel = false;
    int minimo = 0;
    int maximo = 100;
    int progresso = 0;
    QString legenda;
    QList<int> progressos;        ///< every progress set, in order
    QList<int> maximos;           ///< every maximum set, in order
    QStringList legendas;         ///< every caption set, in order
    int repinturas = 0;
    int mensagensProcessadas = 0;
    /// Run inside each processaMensagens() (a click of the user, say).
    std::function<void()> aoProcessarMensagens;

    // Memo1 and the inconsistency panel.
    QString memo;
    QString inconsistencias;      ///< the text last shown in mmo1
    int mostrasInconsistencias = 0;
    bool painelInconsistenciasVisivel = false;
    QString situacao;             ///< the panel's status line

    // Book order and toolbar.
    QString ordem;
    int habilitaCalls = 0;
    /// Run inside each Habilita_Botoes_Relatorios() (the preparation calls it
    /// just before its print).
    std::function<void()> aoHabilitar;

    /// Moves the panel the way the real one moves (its own rectangles).
    void posicionaTermometro(LugarDoLivro lugar) override
    {
        geometria = LugaresTermometro::geometria(LugaresTermometro::doLivro(lugar), geometria);
    }
    void mostraTermometro() override { termometroVisivel = true; }
    void escondeTermometro() override { termometroVisivel = false; }
    void setMinimoTermometro(int valor) override { minimo = valor; }
    void setMaximoTermometro(int valor) override
    {
        maximo = valor;
        maximos << valor;
    }
    void setProgressoTermometro(int valor) override
    {
        progresso = valor;
        progressos << valor;
    }
    void setLegendaTermometro(const QString &texto) override
    {
        legenda = texto;
        legendas << texto;
    }
    void repintaTermometro() override { ++repinturas; }
    void processaMensagens() override
    {
        ++mensagensProcessadas;
        if (aoProcessarMensagens)
            aoProcessarMensagens();
    }

    void setMemo1(const QString &texto) override { memo = texto; }
    QString memo1() const override { return memo; }
    void mostraInconsistencias(const QString &texto) override
    {
        inconsistencias = texto;
        ++mostrasInconsistencias;
        painelInconsistenciasVisivel = true;
    }

    void setSituacao(const QString &texto) override { situacao = texto; }

    QString ordemVelix6() const override { return ordem; }
    void Habilita_Botoes_Relatorios() override
    {
        ++habilitaCalls;
        if (aoHabilitar)
            aoHabilitar();
    }
};

} // namespace velix::test
