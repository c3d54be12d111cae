#pragma once
// What the commands of the books handed in need of the main window: the list
// "Livros entregues" and the status line with the month due. The main window
// implements it; tests use a plain object that records what was shown.

#include <QDateTime>
#include <QString>

#include <vector>

namespace velix {

/// One registered book as the list shows it (the PDF and the rows stay in the
/// database until the book is opened).
struct EntregaRegistrada {
    qint32 id = 0;             ///< the registration's number (VELIX6_ENTREGA.ID)
    int ano = 0;
    int mes = 0;               ///< 1 to 12
    QString relatorio;         ///< "rptOficial" or "vazio"
    QDateTime registradoEm;    ///< the server's clock
    QString usuario;
    QString estacao;
    int linhas = 0;            ///< the book's rows (1 for the empty book)
    QString sha256;            ///< of the PDF, 64 hexadecimal digits
    /// The month had been registered before: this one replaces it.
    bool substitui = false;
    /// The month was registered again later: this one was replaced.
    bool substituido = false;
};

class EntregaView {
public:
    virtual ~EntregaView() = default;
    /// Shows the list "Livros entregues" (newest first) in its panel; an
    /// empty list shows the panel with its empty-list text.
    virtual void mostraLivrosEntregues(const std::vector<EntregaRegistrada> &livros) = 0;
    /// The main window's status line: the month due and its deadline.
    virtual void mostraPrazoEntrega(const QString &texto) = 0;
};

} // namespace velix
