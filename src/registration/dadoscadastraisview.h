#pragma once
// What the registration-data command needs of the main window: its panel
// PainelConfigLivro, shown and hidden, and the focus of its fields. The fields
// themselves follow DM().DadosGer on their own (data-aware controls). The
// panel implements it; tests use a plain object.

#include <QString>

namespace velix {

class DadosCadastraisView {
public:
    virtual ~DadosCadastraisView() = default;

    /// Shows PainelConfigLivro at its place in the window's client area (the
    /// panel knows it), above the work area.
    virtual void mostraPainel() = 0;
    virtual void escondePainel() = 0;
    /// Puts the focus in the field bound to the DADOSGER column `coluna`.
    virtual void focaCampo(const QString &coluna) = 0;
};

} // namespace velix
