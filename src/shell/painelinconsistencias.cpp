/*
 * Builds the inconsistency panel and links its report to the finding view. The constructor stacks
 * the title bar, report, finding label, status line and close button in one column, and keeps
 * Memo1 out of the layout as the buffer that setMemo1 and memo1 write and read.
 * mostraInconsistencias loads a report and resets what was shown under it. The event filter turns
 * Enter or a left double-click on a report line into achadoPedido with that line's block number;
 * mostraAchado then fills pnlAchado. The menu key and Shift+F10 raise mmo1's custom context-menu
 * signal.
 */
#include "shell/painelinconsistencias.h"

#include "shell/aparencia.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

namespace velix {
namespace {

QFont fonteFixa()
{
    QFont fixa(QStringLiteral("Lucida Console"));
    fixa.setStyleHint(QFont::Monospace);
    fixa.setFixedPitch(true);
    // Lucida Console comes first, with the system's fixed-pitch family as the fallback, so the '='
    // underline still lines up where Lucida Console is not installed.
    fixa.setFamilies({QStringLiteral("Lucida Console"), QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    return fixa;
}

// The finding's fields two by two in a table, then what it means.
QString textoDoAchado(const AchadoNoLivro &achado)
{
    const QList<std::pair<QString, QString>> campos = camposDoAchado(achado);
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    // Two fields go on each row, and a missing second cell is skipped. For example, five fields
    // make the rows (0,1), (2,3) and (4).
    for (int i = 0; i < campos.size(); i += 2) {
        html += QStringLiteral("<tr>");
        for (int j = i; j < i + 2; ++j) {
            if (j < campos.size())
                html += QStringLiteral("<td><b>%1:</b>&nbsp;</td><td>%2&nbsp;&nbsp;</td>")
                            .arg(campos[j].first.toHtmlEscaped(), campos[j].second.toHtmlEscaped());
        }
        html += QStringLiteral("</tr>");
    }
    // The finding's verificacao indexes the table of checks, and that check's meaning follows the
    // field table.
    html += QStringLiteral("</table><p>") + verificacoes()[size_t(achado.verificacao)].significado.toHtmlEscaped();
    // When the finding has no linha, it is still shown, with a note that the book has changed
    // since the report.
    if (!achado.linha)
        html += QStringLiteral(" Esta linha não está mais no livro: o livro mudou depois deste relatório.");
    return html + QStringLiteral("</p>");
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
    // Tab leaves the report for the panel's button.
    mmo1->setTabChangesFocus(true);
    // Its pop-up menu is the window's (the capsule correction).
    mmo1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Keys reach mmo1 itself, but mouse clicks reach its viewport, so the filter is installed on
    // both.
    mmo1->installEventFilter(this);
    mmo1->viewport()->installEventFilter(this);
    pnlAchado = nomeado(new QLabel(this), "pnlAchado");
    pnlAchado->setWordWrap(true);
    pnlAchado->setTextFormat(Qt::RichText);
    pnlAchado->setTextInteractionFlags(Qt::TextSelectableByMouse);
    pnlAchado->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pnlAchado->setMargin(4);
    pnlAchado->setAutoFillBackground(true);
    pnlAchado->hide();
    lblSituacao = nomeado(new QLabel(this), "lblSituacao");
    lblSituacao->setWordWrap(true);
    lblSituacao->hide();
    btn2 = nomeado(new QPushButton(QStringLiteral("Fechar - tela de inconsistências"), this), "btn2");
    btn2->setAutoDefault(true);   // Enter on it closes the panel
    layout->addWidget(pnl2);
    layout->addWidget(mmo1, 1);
    layout->addWidget(pnlAchado);
    layout->addWidget(lblSituacao);
    layout->addWidget(btn2);

    // Memo1 is not added to the layout, so it takes no room in the panel.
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
    pnlAchado->hide();
    setSituacao(QString());
    // Each showing puts the panel back at Lugar and in front.
    setGeometry(Lugar);
    show();
    raise();
    // The focus goes to the report, so Enter at once opens the line under the cursor.
    mmo1->setFocus(Qt::OtherFocusReason);
}

void PainelInconsistencias::setSituacao(const QString &texto)
{
    lblSituacao->setText(texto);
    lblSituacao->setVisible(!texto.isEmpty());
}

void PainelInconsistencias::mostraAchado(const AchadoNoLivro &achado)
{
    pnlAchado->setText(textoDoAchado(achado));
    pnlAchado->show();
}

QStringList PainelInconsistencias::linhasDoRelatorio() const
{
    // The text is split on '\n', so list index n is the same line as block n from linhaAtual.
    return mmo1->toPlainText().split(QLatin1Char('\n'));
}

int PainelInconsistencias::linhaAtual() const
{
    return mmo1->textCursor().blockNumber();
}

bool PainelInconsistencias::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == mmo1 && e->type() == QEvent::KeyPress) {
        const auto *k = static_cast<QKeyEvent *>(e);
        // Only a plain Enter opens a line. It is consumed so mmo1 does not also receive it, while
        // Enter with modifiers passes on.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            emit achadoPedido(linhaAtual());
            return true;
        }
        if (k->key() == Qt::Key_Menu || (k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier)) {
            // The menu is asked for at the bottom-left of the text cursor's rectangle, as if the
            // right button had been clicked there.
            emit mmo1->customContextMenuRequested(mmo1->cursorRect().bottomLeft());
            return true;
        }
    }
    // The context-menu key as the system may also send it: already answered.
    if (watched == mmo1 && e->type() == QEvent::ContextMenu
        && static_cast<QContextMenuEvent *>(e)->reason() == QContextMenuEvent::Keyboard)
        return true;
    // A left double-click opens the line under the pointer, not the cursor's line. The event is
    // not consumed, so the report's own double-click handling still runs.
    if (watched == mmo1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const auto *m = static_cast<QMouseEvent *>(e);
        if (m->button() == Qt::LeftButton)
            emit achadoPedido(mmo1->cursorForPosition(m->position().toPoint()).blockNumber());
    }
    return QFrame::eventFilter(watched, e);
}

} // namespace velix
