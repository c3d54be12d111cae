#pragma once
// The window as the commands of the books handed in see it (EntregaView), for
// tests and benchmarks: the list last shown, how often, the status line.

#include "book/entregaview.h"

#include <QString>

#include <vector>

namespace velix::test {

struct FakeEntregaView : EntregaView {
    std::vector<EntregaRegistrada> lista;
    int listas = 0;   ///< times the list was shown
    QString prazo;    ///< the status line's month due

    void mostraLivrosEntregues(const std::vector<EntregaRegistrada> &livros) override
    {
        lista = livros;
        ++listas;
    }
    void mostraPrazoEntrega(const QString &texto) override { prazo = texto; }
};

} // namespace velix::test
