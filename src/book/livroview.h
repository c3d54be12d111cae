#pragma once
// What the book commands (preparation, checks, capsule correction, the
// inconsistency viewer, the printed books) need of the main window. The main
// window implements it; tests use a plain object that records what was asked.

#include "platform/termometroview.h"

#include <QString>

namespace velix {

/// The inconsistency panel pnl1 with its text area mmo1, and the hidden
/// buffer Memo1 in which the error report is assembled.
class InconsistenciasView {
public:
    virtual ~InconsistenciasView() = default;
    /// Replaces the text of Memo1 (the report of the last check).
    virtual void setMemo1(const QString &texto) = 0;
    virtual QString memo1() const = 0;
    /// Replaces the text of mmo1 with `texto`, shows pnl1 at its place in the
    /// work area (the panel knows it) and puts the keyboard focus into mmo1.
    virtual void mostraInconsistencias(const QString &texto) = 0;
    /// The panel's status line: what the last command on the report did
    /// ("3 quantidades prescritas preenchidas"); empty clears it.
    virtual void setSituacao(const QString &texto) { (void)texto; }
};

/// Where a book command shows the progress panel; the window knows each
/// place's rectangle.
enum class LugarDoLivro { Preparacao, Correcao };

/// Everything the book commands need of the window.
class LivroView : public TermometroView, public InconsistenciasView {
public:
    /// Places the progress panel where `lugar` is.
    virtual void posicionaTermometro(LugarDoLivro lugar) = 0;
    /// The setting OrdemVelix6 (book order); empty orders by DCB, DATA,
    /// NUMERONOTIFICACAO.
    virtual QString ordemVelix6() const = 0;
    /// The window's Habilita_Botoes_Relatorios.
    virtual void Habilita_Botoes_Relatorios() = 0;
};

} // namespace velix
