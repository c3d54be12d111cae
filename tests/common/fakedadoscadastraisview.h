#pragma once
// The registration-data panel as its command sees it (DadosCadastraisView),
// for tests: whether it is shown, how often it was, the field last focused.

#include "registration/dadoscadastraisview.h"

#include <QString>

namespace velix::test {

struct FakeDadosCadastraisView : DadosCadastraisView {
    bool visivel = false;
    QString foco;     ///< the column of the field last focused
    int mostrado = 0; ///< times shown

    void mostraPainel() override
    {
        visivel = true;
        ++mostrado;
    }
    void escondePainel() override { visivel = false; }
    void focaCampo(const QString &coluna) override { foco = coluna; }
};

} // namespace velix::test
