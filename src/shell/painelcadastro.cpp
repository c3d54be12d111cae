/*
 * Builds the pharmacy's registration panel and hands its commands to m_cadastro, the
 * CadastroFarmacia that sees this panel as its view. The fields are bound to the data module's row
 * only when the panel is first opened, since the module may not exist yet when the panel is built.
 * The m_campos list gives both the tab order and the widgets whose events the filter handles. The
 * filter moves on with Enter, claims Escape in an incomplete CNPJ, and asks for the CNPJ to be
 * checked once its field has been left.
 */
#include "shell/painelcadastro.h"

#include "data/udm.h"
#include "platform/errors.h"
#include "shell/aparencia.h"
#include "shell/ligacaocampo.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace velix {

PainelCadastro::PainelCadastro(QWidget *parent) : QFrame(parent)
{
    preparaPainel(this, "PainelConfigLivro");
    setGeometry(Lugar);
    PainelConfigLivroTitulo = barraDeTitulo(this, "PainelConfigLivroTitulo",
                                            QStringLiteral("Configuração - Dados Cadastrais da Farmácia"));
    PainelConfigLivroTitulo->setGeometry(2, 2, 497, 22);

    // Each field under its caption; the lines 38 pixels apart, the columns of
    // the two short lines starting at the same places.
    constexpr int esquerda = 10, largura = 481, altura = 21;
    // The caption is 15 pixels high and aligned to the bottom, so its text sits just above the
    // control that campo and lista put at y + 16.
    const auto rotulo = [this](const QString &texto, int x, int y, int w) {
        auto *l = new QLabel(texto, this);
        l->setGeometry(x, y, w, 15);
        l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        return l;
    };
    // Makes a caption and a line edit below it. setMaxLength caps the characters that can be
    // typed, for example 60 for the health department.
    const auto campo = [&](const char *nome, const QString &legenda, int maximo, int x, int y, int w) {
        rotulo(legenda, x, y, w);
        auto *e = nomeado(new QLineEdit(this), nome);
        e->setMaxLength(maximo);
        e->setGeometry(x, y + 16, w, altura);
        return e;
    };
    // A fixed choice that cannot be typed into. Index -1 leaves it blank until the data binding
    // sets a value.
    const auto lista = [&](const char *nome, const QString &legenda, const QStringList &itens, int x, int y, int w) {
        rotulo(legenda, x, y, w);
        auto *c = nomeado(new QComboBox(this), nome);
        c->addItems(itens);
        c->setEditable(false);
        c->setMaxVisibleItems(12);
        c->setCurrentIndex(-1);
        c->setGeometry(x, y + 16, w, altura + 1);
        return c;
    };
    DBEdit1 = campo("DBEdit1", QStringLiteral("Secretaria de Saúde"), 60, esquerda, 28, largura);
    DBEdit2 = campo("DBEdit2", QStringLiteral("Autoridade Sanitária"), 60, esquerda, 66, largura);
    DBEdit31 = campo("DBEdit31", QStringLiteral("Razão Social"), 40, esquerda, 104, largura);
    DBEdit34 = campo("DBEdit34", QStringLiteral("Estabelecida à"), 60, esquerda, 142, largura);
    DBEdit38 = campo("DBEdit38", QStringLiteral("Nº Licença Funcionamento"), 30, esquerda, 180, 150);
    DBEdit33 = campo("DBEdit33", QStringLiteral("Farmacêutico Responsável"), 40, 170, 180, 220);
    DBEdit39 = campo("DBEdit39", QStringLiteral("CRF"), 15, 400, 180, 91);
    DBComboBox2 = lista("DBComboBox2", QStringLiteral("Mês"), mesesDoLivro(), esquerda, 218, 150);
    DBComboBox1 = lista("DBComboBox1", QStringLiteral("Exercício"), anosDoLivro(), 170, 218, 100);
    DBEdit3 = campo("DBEdit3", QStringLiteral("CNPJ"), 18, 280, 218, 211);
    // Twelve digits required, two optional; "_" marks an empty position.
    DBEdit3->setInputMask(QStringLiteral("99.999.999/9999-00;_"));

    auto *separador = new QFrame(this);
    separador->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    separador->setGeometry(esquerda, 263, largura, 4);
    BitBtn36 = nomeado(new QPushButton(iconePadrao(QStyle::SP_DialogCloseButton),
                                       QStringLiteral("Sair - voltar a tela inicial"), this),
                       "BitBtn36");
    BitBtn36->setGeometry(esquerda, 273, largura, 38);
    // Enter on the button, the end of the walk through the fields, presses it.
    BitBtn36->setAutoDefault(true);
    // Reached by Enter or Tab; a click leaves the focus where it is, so that a
    // field being left is checked by the button's own command.
    BitBtn36->setFocusPolicy(Qt::TabFocus);
    // The button's text is bold and red, and a darker red while the button is disabled.
    QFont negrito = BitBtn36->font();
    negrito.setBold(true);
    BitBtn36->setFont(negrito);
    QPalette pal = BitBtn36->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(160, 80, 80));
    BitBtn36->setPalette(pal);

    // The order here is the tab order, and BitBtn36 comes last, so moving on from the CNPJ reaches
    // the button.
    m_campos = {DBEdit1, DBEdit2, DBEdit31, DBEdit34, DBEdit38, DBEdit33,
                DBEdit39, DBComboBox2, DBComboBox1, DBEdit3, BitBtn36};
    // Chains each pair of neighbours: the 11 widgets give 10 setTabOrder calls.
    for (int i = 0; i + 1 < m_campos.size(); ++i)
        setTabOrder(m_campos[i], m_campos[i + 1]);
    for (QWidget *w : m_campos)
        w->installEventFilter(this);
    hide();
}

void PainelCadastro::actConfCadExecute()
{
    // The binding comes first, so the command finds the fields tied to the row when it shows the
    // panel and reads it.
    ligaCampos();
    m_cadastro.actConfCadExecute();
}

void PainelCadastro::BitBtn36Click()
{
    m_cadastro.BitBtn36Click();
}

// focusNextChild follows the tab order set in the constructor. DBEdit31KeyPress serves every line
// edit except the CNPJ.
void PainelCadastro::DBEdit31KeyPress()
{
    focusNextChild();
}

void PainelCadastro::DBComboBox1KeyPress()
{
    focusNextChild();
}

void PainelCadastro::DBEdit3KeyPress()
{
    focusNextChild();
}

void PainelCadastro::mostraPainel()
{
    // The place is set again on every showing, and raise keeps the panel above its siblings in the
    // window.
    setGeometry(Lugar);
    show();
    raise();
    emit mostrado();
}

void PainelCadastro::escondePainel()
{
    hide();
    emit escondido();
}

void PainelCadastro::focaCampo(const QString &coluna)
{
    // DBEdit3 for "CGC" and DBEdit1 otherwise, unless a binding names the column. The bound
    // control then wins, and among several matches the last one found wins.
    QWidget *campo = coluna == QLatin1String("CGC") ? static_cast<QWidget *>(DBEdit3) : DBEdit1;
    for (LigacaoCampo *l : findChildren<LigacaoCampo *>())
        if (l->coluna() == coluna)
            campo = l->controle();
    // A hidden or disabled control is not given the focus.
    if (campo->isVisible() && campo->isEnabled())
        campo->setFocus(Qt::OtherFocusReason);
}

void PainelCadastro::ligaCampos()
{
    // The flag stops a second LigacaoCampo from being made for a control. Without a data module
    // nothing is bound and the flag stays false, so the next call tries again.
    if (m_camposLigados || !hasDM())
        return;
    m_camposLigados = true;
    ClientDataSet &ds = DM().DadosGer;
    const auto liga = [&](auto *controle, const char *coluna) {
        const QString c = QLatin1String(coluna);
        // Each edit passes its column and text to m_cadastro.alteraCampo. The binding is a child
        // of this panel, which is how focaCampo finds it with findChildren.
        return new LigacaoCampo(controle, ds, c, [this, c](const QString &t) { m_cadastro.alteraCampo(c, t); }, this);
    };
    liga(DBEdit1, "SECRETARIA_SAUDE");
    liga(DBEdit2, "AUTORIDADE_SANITARIA");
    liga(DBEdit31, "FIRMA");
    liga(DBEdit34, "ENDERECO");
    liga(DBEdit38, "NLICENCA_FUNC");
    liga(DBEdit33, "FARMACEUTICO");
    liga(DBEdit39, "CRF_Q");
    liga(DBComboBox2, "MES");
    liga(DBComboBox1, "EXERCICIO");
    LigacaoCampo *cnpj = liga(DBEdit3, "CGC");
    // The CNPJ gets its converter after it is made, so atualiza reads the value again through it.
    cnpj->setParaColuna(&cnpjDigitos);
    cnpj->atualiza();
}

// Enter in the fields, leaving and Escape in the CNPJ field.
bool PainelCadastro::eventFilter(QObject *watched, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(watched);
    // Events of other objects, and of the button, go on untouched.
    if (!w || !m_campos.contains(w) || w == BitBtn36)
        return QFrame::eventFilter(watched, e);
    // The cast only holds for key events. Each use tests the event's type first.
    const auto tecla = [e] { return static_cast<QKeyEvent *>(e)->key(); };
    // ShortcutOverride is tested too, so the panel can claim Escape before a shortcut bound to it
    // fires.
    const bool esc = (e->type() == QEvent::ShortcutOverride || e->type() == QEvent::KeyPress) && tecla() == Qt::Key_Escape;
    if (w == DBEdit3 && esc) {
        // Escape first abandons a CNPJ with digits missing; the next one leaves the panel.
        bool incompleto = false;
        guarded(QStringLiteral("DBEdit3KeyPress"), [&] { incompleto = m_cadastro.cnpjIncompleto(); });
        // When the CNPJ is complete the event goes on, and Escape reaches whatever handles it
        // next.
        if (!incompleto)
            return false;
        // Accepting the ShortcutOverride makes the key arrive as a KeyPress instead of a shortcut.
        // The stored CNPJ is put back only on the KeyPress, so it happens once.
        e->accept();
        if (e->type() == QEvent::KeyPress)
            guarded(QStringLiteral("DBEdit3KeyPress"), [this] { m_cadastro.restauraCnpj(); });
        return true;
    }
    if (e->type() == QEvent::KeyPress && (tecla() == Qt::Key_Return || tecla() == Qt::Key_Enter)) {
        if (w == DBEdit3)
            guarded(QStringLiteral("DBEdit3KeyPress"), [this] { DBEdit3KeyPress(); });
        else if (qobject_cast<QComboBox *>(w))
            guarded(QStringLiteral("DBComboBox1KeyPress"), [this] { DBComboBox1KeyPress(); });
        else
            guarded(QStringLiteral("DBEdit31KeyPress"), [this] { DBEdit31KeyPress(); });
        // Enter is consumed, so neither the edit nor the list acts on it as well.
        return true;
    }
    if (w == DBEdit3 && e->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        // The focus moving to another window or to a popup, such as a list's drop-down or a
        // message box, does not count as leaving.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // Checked once the focus has settled elsewhere.
            QTimer::singleShot(0, this, [this] {
                // By the time this runs, the focus may have come back to the CNPJ or the panel may
                // be hidden. In either case nothing is checked.
                if (isVisible() && QApplication::focusWidget() != DBEdit3)
                    guarded(QStringLiteral("DBEdit3Exit"), [this] { m_cadastro.validaCnpj(); });
            });
        }
    }
    return false;
}

} // namespace velix
