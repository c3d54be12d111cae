#pragma once
// The panel "Livros entregues" of the work area: the pharmacy's registered
// books, newest month first (month, registered on, by, station, rows, whether
// it replaces or was replaced, the PDF's SHA-256), the button that opens the
// chosen one (also a double click or Enter on its row) and the one that
// closes the panel. To be used from the main (user-interface) thread only.

#include "book/entregaview.h"

#include <QFrame>
#include <QRect>

#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace velix {

class PainelEntregues : public QFrame {
    Q_OBJECT
public:
    /// The panel's place in the work area (that of the inconsistency panel).
    static constexpr QRect Lugar{60, 15, 680, 442};

    /// Hidden, at Lugar in `parent` (the work area).
    explicit PainelEntregues(QWidget *parent);

    /// Fills the list, shows the panel and puts the focus on the first row.
    void mostra(const std::vector<EntregaRegistrada> &livros);
    /// The registration number of the chosen row; 0 when none is chosen.
    qint32 idEscolhido() const;

    QLabel *pnlTituloEntregues;
    QTableWidget *grdEntregues;
    QLabel *lblSemEntregues;
    QPushButton *btnAbrirEntregue;
    QPushButton *btnFecharEntregues;

signals:
    /// A double click or Enter on a row.
    void abrirPedido();
};

} // namespace velix
