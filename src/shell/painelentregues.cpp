/*
 * Shows the pharmacy's registered books in a seven-column list. mostra rebuilds every row, stores
 * each book's registration number in the first column's item, and lays out the columns once the
 * panel is visible. idEscolhido reads that number back from the current row. A double click and
 * Enter on the list both emit abrirPedido; what is opened is left to whoever listens to that
 * signal.
 */
#include "shell/painelentregues.h"

#include "book/entrega.h"
#include "shell/aparencia.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace velix {
namespace {

// Two flags give four cases. With neither set the column stays empty.
QString situacao(const EntregaRegistrada &e)
{
    if (e.substitui && e.substituido)
        return QStringLiteral("substitui um anterior; substituído depois");
    if (e.substitui)
        return QStringLiteral("substitui um anterior");
    if (e.substituido)
        return QStringLiteral("substituído depois");
    return QString();
}

// Enter on a row opens it.
class Grade : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    // While this is empty, Enter falls through to the table's own handling.
    std::function<void()> aoEnter;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && aoEnter) {
            aoEnter();
            // Returning without the base class's handling keeps Enter from also moving the current
            // row.
            return;
        }
        QTableWidget::keyPressEvent(e);
    }
};

} // namespace

PainelEntregues::PainelEntregues(QWidget *parent) : QFrame(parent)
{
    preparaPainel(this, "PainelEntregues");
    setGeometry(Lugar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    pnlTituloEntregues = barraDeTitulo(this, "pnlTituloEntregues", QStringLiteral("Livros entregues"));
    pnlTituloEntregues->setFixedHeight(22);
    // Zero rows and seven columns, matching the seven headings and the seven texts of each row.
    auto *grade = new Grade(0, 7, this);
    grade->aoEnter = [this] { emit abrirPedido(); };
    grdEntregues = nomeado(static_cast<QTableWidget *>(grade), "grdEntregues");
    grdEntregues->setHorizontalHeaderLabels({QStringLiteral("Mês"), QStringLiteral("Registrado em"),
                                             QStringLiteral("Por"), QStringLiteral("Estação"),
                                             QStringLiteral("Linhas"), QStringLiteral("Situação"),
                                             QStringLiteral("SHA-256 do PDF")});
    grdEntregues->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdEntregues->setSelectionMode(QAbstractItemView::SingleSelection);
    grdEntregues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for its buttons; the arrows move between the books.
    grdEntregues->setTabKeyNavigation(false);
    grdEntregues->verticalHeader()->hide();
    connect(grdEntregues, &QTableWidget::cellDoubleClicked, this, [this] { emit abrirPedido(); });
    lblSemEntregues = nomeado(new QLabel(QStringLiteral("Nenhum livro desta farmácia foi registrado como entregue."),
                                         this),
                              "lblSemEntregues");
    lblSemEntregues->setAlignment(Qt::AlignCenter);
    btnAbrirEntregue = nomeado(new QPushButton(QStringLiteral("Abrir o livro registrado"), this), "btnAbrirEntregue");
    btnFecharEntregues = nomeado(new QPushButton(QStringLiteral("Fechar - livros entregues"), this),
                                 "btnFecharEntregues");
    // Enter on a button presses it, as in the other panels.
    btnAbrirEntregue->setAutoDefault(true);
    btnFecharEntregues->setAutoDefault(true);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnAbrirEntregue);
    botoes->addWidget(btnFecharEntregues);
    layout->addWidget(pnlTituloEntregues);
    layout->addWidget(grdEntregues, 1);
    layout->addWidget(lblSemEntregues);
    layout->addLayout(botoes);
    hide();
}

void PainelEntregues::mostra(const std::vector<EntregaRegistrada> &livros)
{
    // The row count follows the list given, growing or shrinking, and each cell gets a new item
    // below.
    grdEntregues->setRowCount(int(livros.size()));
    for (int i = 0; i < int(livros.size()); ++i) {
        const EntregaRegistrada &e = livros[size_t(i)];
        // The month's name, a slash and the year, with " (vazio)" added when relatorio is "vazio".
        const QStringList textos{nomeDoMes(e.mes) + QLatin1Char('/') + QString::number(e.ano)
                                     + (e.relatorio == QLatin1String("vazio") ? QStringLiteral(" (vazio)") : QString()),
                                 e.registradoEm.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
                                 e.usuario,
                                 e.estacao,
                                 QString::number(e.linhas),
                                 situacao(e),
                                 e.sha256};
        for (int c = 0; c < textos.size(); ++c) {
            auto *item = new QTableWidgetItem(textos[c]);
            // The registration number rides on the first column under Qt::UserRole, where
            // idEscolhido looks for it.
            if (c == 0)
                item->setData(Qt::UserRole, e.id);
            if (c == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdEntregues->setItem(i, c, item);
        }
    }
    // The empty-list label shows only when there is nothing to list, and then the open button is
    // disabled.
    lblSemEntregues->setVisible(livros.empty());
    btnAbrirEntregue->setEnabled(!livros.empty());
    setGeometry(Lugar);
    show();
    // Each column as wide as its contents, the SHA-256 whole; the last one
    // takes the room left, and the list scrolls across when they do not fit.
    layout()->activate();
    grdEntregues->resizeColumnsToContents();
    const int ultima = grdEntregues->columnCount() - 1;
    int largura = 0;
    for (int c = 0; c <= ultima; ++c)
        largura += grdEntregues->columnWidth(c);
    // For a viewport 660 wide and columns adding up to 600, the last column grows by 60. When the
    // columns are wider than the viewport nothing changes, and the list scrolls.
    if (const int sobra = grdEntregues->viewport()->width() - largura; sobra > 0)
        grdEntregues->setColumnWidth(ultima, grdEntregues->columnWidth(ultima) + sobra);
    raise();
    // The focus goes to the first row when there is one, otherwise to the close button.
    if (!livros.empty()) {
        grdEntregues->selectRow(0);
        grdEntregues->setFocus(Qt::OtherFocusReason);
    } else {
        btnFecharEntregues->setFocus(Qt::OtherFocusReason);
    }
}

qint32 PainelEntregues::idEscolhido() const
{
    const int linha = grdEntregues->currentRow();
    // No current row, or no item in its first column, gives 0.
    if (linha < 0 || !grdEntregues->item(linha, 0))
        return 0;
    return grdEntregues->item(linha, 0)->data(Qt::UserRole).toInt();
}

} // namespace velix
