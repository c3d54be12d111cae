#include "shell/formrelatadministrativo.h"

#include "access/login.h"
#include "book/acerta.h"
#include "book/entrega.h"
#include "book/inconsistencias.h"
#include "book/periodo.h"
#include "book/prepara.h"
#include "book/visualizador.h"
#include "data/dataset.h"
#include "data/tabelas.h"
#include "data/udm.h"
#include "book/impressao.h"
#include "utilities/configuraimpressora.h"
#include "report/uRM.h"
#include "platform/errors.h"
#include "platform/exclusivo.h"
#include "platform/modal.h"
#include "platform/programa.h"
#include "platform/system.h"
#include "settings/configuracoes.h"
#include "shell/ajuda.h"
#include "shell/aparencia.h"
#include "shell/lugarjanela.h"
#include "shell/cores.h"
#include "utilities/formatadcb.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

namespace velix {
namespace {

const QColor kCorTrabalho(167, 193, 201);

// Toolbar buttons: white caption on the toolbar's colour, a navy tint under
// the mouse, a deeper one when pressed, a white outline with the focus.
const QString kEstiloBotaoBarra = QStringLiteral(
    "QToolButton { color: white; background: transparent; border: 1px solid transparent;"
    " border-radius: 4px; padding: 1px; }"
    "QToolButton:hover { background: rgba(0, 0, 128, 80); border-color: rgba(255, 255, 255, 140); }"
    "QToolButton:pressed, QToolButton:checked { background: rgba(0, 0, 96, 150); border-color: white; }"
    "QToolButton:focus { border: 1px dotted white; }"
    "QToolButton:disabled { color: rgb(236, 242, 244); }");

// The client area: the toolbar across the top and the work area below it;
// the other panels lie where their commands place them.
class AreaCliente : public QWidget {
public:
    using QWidget::QWidget;
    QWidget *topo = nullptr;
    QWidget *trabalho = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        if (topo)
            topo->setGeometry(0, 0, width(), topo->height());
        if (trabalho)
            trabalho->setGeometry(0, topo ? topo->height() : 0, width(), height() - (topo ? topo->height() : 0));
    }
};

// The access keys of the menus and their items: each caption as shown, with
// "&" before the letter that Alt (on the menu bar) or the letter alone (in an
// open menu) chooses; the captions' text stays as designed. A new menu item
// adds its line here, with a letter its menu does not use yet.
struct Mnemonico {
    const char *nome;      // objectName of the action or menu
    const char *legenda;   // UTF-8
};
const Mnemonico kMnemonicos[] = {
    // the menu bar
    {"DadosCadastrais1", "&Dados Cadastrais"},
    {"Livros1", "&Livros"},
    {"Utilitrios1", "&Utilitários"},
    {"Sair1", "&Sair"},
    {"Ajuda1", "&Ajuda"},
    // "Livros"
    {"PrepararLivro1", "&Preparar Livro"},
    {"MostrarLivro2", "&Mostrar Livro"},
    {"Inconsistncias1", "&Inconsistências"},
    {"RegistrarEntrega1", "&Registrar entrega do livro"},
    {"LivrosEntregues1", "Livros &entregues"},
    // "Livros" ▸ "Mostrar Livro"
    {"LivroOficial1", "&VELIX6"},
    {"LivroNsdosPedidos1", "&Detalhamento"},
    // "Utilitários"
    {"ConfigurarImpressora1", "Configurar &Impressora"},
    {"FormatarDescrioDCB1", "&Formatar Descrição do DCB"},
    // "Ajuda"
    {"SobreVELIX61", "&Sobre o VELIX6"},
    // the pop-up menus
    {"MostrarLivro1", "&Mostrar Livro"},
    {"AcertarInconsistncias1", "&Acertar Qde. Caps. Prescrita"},
};

QAction *acao(QObject *parent, const char *nome, const QString &legenda)
{
    auto *a = new QAction(legenda, parent);
    a->setObjectName(QLatin1String(nome));
    return a;
}

} // namespace

TFormRelatAdministrativo::TFormRelatAdministrativo(QWidget *parent) : QMainWindow(parent)
{
    FormRelatAdministrativo = this;
    setObjectName(QStringLiteral("FormRelatAdministrativo"));
    setWindowTitle(legendaProjetada());
    QFont fonte(QStringLiteral("MS Sans Serif"), 8);
    fonte.setStyleHint(QFont::SansSerif);
    setFont(fonte);

    // The client area scrolls when the screen is smaller than the window.
    m_rolagem = new QScrollArea(this);
    m_rolagem->setObjectName(QStringLiteral("rolagem"));
    m_rolagem->setFrameShape(QFrame::NoFrame);
    m_rolagem->setWidgetResizable(true);
    m_areaCliente = new AreaCliente(m_rolagem);
    m_areaCliente->setObjectName(QStringLiteral("areaCliente"));
    m_areaCliente->setMinimumSize(AreaMinima);
    m_rolagem->setWidget(m_areaCliente);
    // The area paints the colour of the settings itself; until then the
    // window's own shows through.
    m_areaCliente->setAutoFillBackground(false);
    m_rolagem->viewport()->setAutoFillBackground(false);
    setCentralWidget(m_rolagem);

    criaComandos();
    criaMenus();
    criaBarraDeFerramentas();
    criaPaineis();
    auto *area = static_cast<AreaCliente *>(m_areaCliente);
    area->topo = pnlTopo;
    area->trabalho = PainelRelatorios;

    m_esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    m_esc->setContext(Qt::WindowShortcut);
    connect(m_esc, &QShortcut::activated, this, [this] {
        if (m_botaoCancelar && m_botaoCancelar->isVisible() && m_botaoCancelar->isEnabled())
            m_botaoCancelar->click();
    });

    ligaComandos();

    guarded(QStringLiteral("FormCreate"), [this] { FormCreate(); });
}

TFormRelatAdministrativo::~TFormRelatAdministrativo()
{
    if (FormRelatAdministrativo == this)
        FormRelatAdministrativo = nullptr;
}

QString TFormRelatAdministrativo::legendaProjetada()
{
    return QStringLiteral("VELIX6 - Relação Mensal  de Notificações de Receita \"B2\"");
}

// ---------------------------------------------------------------------------
// Building the window

void TFormRelatAdministrativo::criaComandos()
{
    acl1 = new QObject(this);
    acl1->setObjectName(QStringLiteral("acl1"));
    const QStyle::StandardPixmap imagens[9] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_MessageBoxWarning, QStyle::SP_FileDialogContentsView,
        QStyle::SP_DialogCloseButton,      QStyle::SP_ComputerIcon,      QStyle::SP_DialogOkButton,
        QStyle::SP_DialogCancelButton,     QStyle::SP_DialogSaveButton,  QStyle::SP_BrowserReload,
    };
    for (QStyle::StandardPixmap p : imagens)
        iml1 << QIcon(iconePadrao(p).pixmap(24, 24));
    actConfCad = acao(acl1, "actConfCad", QStringLiteral("Dados Cadastrais"));
    actInconsistencias = acao(acl1, "actInconsistencias", QStringLiteral("Inconsistências"));
    actPrepararLivro = acao(acl1, "actPrepararLivro", QStringLiteral("Preparar Livro"));
    actSair = acao(acl1, "actSair", QStringLiteral("Sair"));
    actConfImpressora = acao(acl1, "actConfImpressora", QStringLiteral("Config. Impressora"));
    QAction *todas[] = {actConfCad, actInconsistencias, actPrepararLivro, actSair, actConfImpressora};
    for (int i = 0; i < 5; ++i)
        todas[i]->setIcon(iml1[i]);
}

void TFormRelatAdministrativo::criaMenus()
{
    mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));
    DadosCadastrais1 = acao(this, "DadosCadastrais1", QStringLiteral("Dados Cadastrais"));
    mm1->addAction(DadosCadastrais1);

    Livros1 = nomeado(new QMenu(QStringLiteral("Livros"), this), "Livros1");
    PrepararLivro1 = acao(this, "PrepararLivro1", QStringLiteral("Preparar Livro"));
    Livros1->addAction(PrepararLivro1);
    MostrarLivro2 = nomeado(new QMenu(QStringLiteral("Mostrar Livro"), Livros1), "MostrarLivro2");
    LivroOficial1 = acao(this, "LivroOficial1", QStringLiteral("VELIX6"));
    LivroNsdosPedidos1 = acao(this, "LivroNsdosPedidos1", QStringLiteral("Detalhamento"));
    MostrarLivro2->addAction(LivroOficial1);
    MostrarLivro2->addAction(LivroNsdosPedidos1);
    Livros1->addMenu(MostrarLivro2);
    RegistrarEntrega1 = acao(this, "RegistrarEntrega1", QStringLiteral("Registrar entrega do livro"));
    LivrosEntregues1 = acao(this, "LivrosEntregues1", QStringLiteral("Livros entregues"));
    Livros1->addAction(RegistrarEntrega1);
    Livros1->addAction(LivrosEntregues1);
    Inconsistncias1 = acao(this, "Inconsistncias1", QStringLiteral("Inconsistências"));
    Livros1->addAction(Inconsistncias1);
    mm1->addMenu(Livros1);

    Utilitrios1 = nomeado(new QMenu(QStringLiteral("Utilitários"), this), "Utilitrios1");
    ConfigurarImpressora1 = acao(this, "ConfigurarImpressora1", QStringLiteral("Configurar Impressora"));
    FormatarDescrioDCB1 = acao(this, "FormatarDescrioDCB1", QStringLiteral("Formatar Descrição do DCB"));
    Utilitrios1->addAction(ConfigurarImpressora1);
    Utilitrios1->addAction(FormatarDescrioDCB1);
    mm1->addMenu(Utilitrios1);

    Sair1 = acao(this, "Sair1", QStringLiteral("Sair"));
    mm1->addAction(Sair1);

    Ajuda1 = nomeado(new QMenu(QStringLiteral("Ajuda"), this), "Ajuda1");
    SobreVELIX61 = acao(this, "SobreVELIX61", QStringLiteral("Sobre o VELIX6"));
    SobreVELIX61->setShortcut(QKeySequence(Qt::Key_F1));
    SobreVELIX61->setShortcutContext(Qt::WindowShortcut);
    Ajuda1->addAction(SobreVELIX61);
    mm1->addMenu(Ajuda1);

    pm1 = nomeado(new QMenu(this), "pm1");
    MostrarLivro1 = acao(this, "MostrarLivro1", QStringLiteral("Mostrar Livro"));
    pm1->addAction(MostrarLivro1);
    pm2 = nomeado(new QMenu(this), "pm2");
    AcertarInconsistncias1 = acao(this, "AcertarInconsistncias1", QStringLiteral("Acertar Qde. Caps. Prescrita"));
    pm2->addAction(AcertarInconsistncias1);

    aplicaMnemonicos();
    // Alt and the letter of a command on the menu bar itself runs it.
    mm1->installEventFilter(this);

    // F10 opens the menu bar at "Livros", as on the designed platform.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, [this] { mm1->setActiveAction(Livros1->menuAction()); });
}

void TFormRelatAdministrativo::aplicaMnemonicos()
{
    for (const Mnemonico &m : kMnemonicos) {
        const QString nome = QLatin1String(m.nome);
        const QString legenda = QString::fromUtf8(m.legenda);
        if (auto *menu = findChild<QMenu *>(nome)) {
            if (QString(legenda).remove(QLatin1Char('&')) == menu->title())
                menu->setTitle(legenda);
        } else if (auto *a = findChild<QAction *>(nome)) {
            if (QString(legenda).remove(QLatin1Char('&')) == a->text())
                a->setText(legenda);
        }
    }
}

void TFormRelatAdministrativo::criaBarraDeFerramentas()
{
    pnlTopo = nomeado(new QFrame(m_areaCliente), "pnlTopo");
    pnlTopo->setFixedHeight(68);
    pinta(pnlTopo, kCorTrabalho);

    QFont fonte(QStringLiteral("Arial"), 10);
    fonte.setBold(true);
    fonte.setStyleHint(QFont::SansSerif);
    const auto botao = [&](const char *nome, const QString &legenda, QStyle::StandardPixmap imagem, int x) {
        auto *b = nomeado(new QToolButton(pnlTopo), nome);
        b->setText(legenda);
        b->setIcon(iconePadrao(imagem));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setFont(fonte);
        QPalette pal = b->palette();
        pal.setColor(QPalette::ButtonText, Qt::white);
        pal.setColor(QPalette::WindowText, Qt::white);
        b->setPalette(pal);
        // The white caption stays readable in every state: the button darkens
        // under the mouse and when pressed instead of turning light.
        b->setStyleSheet(kEstiloBotaoBarra);
        auto *sombra = new QGraphicsDropShadowEffect(b);
        sombra->setOffset(1, 1);
        sombra->setBlurRadius(2);
        sombra->setColor(QColor(0, 0, 60, 200));
        b->setGraphicsEffect(sombra);
        b->setGeometry(x, 1, 130, 65);
        b->setEnabled(false);  // enabled by the first activation
        return b;
    };
    btnConfCad = botao("btnConfCad", QStringLiteral("Dados Cadastrais"), QStyle::SP_FileDialogDetailedView, 2);
    btnPrepararLivro = botao("btnPrepararLivro", QStringLiteral("Preparar Livro"), QStyle::SP_FileDialogContentsView, 134);
    btnInconsistencias = botao("btnInconsistencias", QStringLiteral("Inconsistências"), QStyle::SP_MessageBoxWarning, 266);
    btnInconsistencias->setToolTip(QStringLiteral("Visualizar inconsistências"));
    btnSair = botao("btnSair", QStringLiteral("Sair"), QStyle::SP_DialogCloseButton, 398);

    btnPrepararLivro->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(btnPrepararLivro, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm1->popup(btnPrepararLivro->mapToGlobal(p)); });
}

void TFormRelatAdministrativo::criaPaineis()
{
    PainelRelatorios = nomeado(new QFrame(m_areaCliente), "PainelRelatorios");
    PainelRelatorios->setFrameStyle(QFrame::NoFrame);
    pinta(PainelRelatorios, kCorTrabalho);
    PainelRelatorios->hide();  // shown by the first activation

    pnl1 = new PainelInconsistencias(PainelRelatorios);
    connect(pnl1->mmo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pm2->popup(pnl1->mmo1->viewport()->mapToGlobal(p)); });
    PainelTermometro = new PainelProgresso(PainelRelatorios);
    pnlEntregues = new PainelEntregues(PainelRelatorios);
    connect(pnlEntregues, &PainelEntregues::abrirPedido, pnlEntregues->btnAbrirEntregue, &QPushButton::click);

    lblPrazoEntrega = nomeado(new QLabel(this), "lblPrazoEntrega");
    statusBar()->addWidget(lblPrazoEntrega, 1);

    // The registration panel takes the Escape role while it is open and gives
    // it back when it closes.
    PainelConfigLivro = new PainelCadastro(m_areaCliente);
    connect(PainelConfigLivro, &PainelCadastro::mostrado, this, [this] {
        if (m_botaoCancelar != PainelConfigLivro->BitBtn36) {
            m_cancelarAntesDoCadastro = m_botaoCancelar;
            setBotaoCancelar(PainelConfigLivro->BitBtn36);
        }
    });
    connect(PainelConfigLivro, &PainelCadastro::escondido, this, [this] {
        if (m_botaoCancelar == PainelConfigLivro->BitBtn36)
            setBotaoCancelar(m_cancelarAntesDoCadastro);
        m_cancelarAntesDoCadastro = nullptr;
    });

    // A successful login: the registration panel, when open, keeps Escape;
    // the login panel's Cancela is gone either way.
    PainelLogin = new PainelIdentificacao(m_areaCliente);
    connect(PainelLogin, &PainelIdentificacao::aceito, this, [this] {
        if (m_botaoCancelar == PainelConfigLivro->BitBtn36)
            m_cancelarAntesDoCadastro = nullptr;
        else
            setBotaoCancelar(nullptr);
        PainelRelatorios->show();
    });

    // On a screen smaller than the window the area scrolls: a panel that
    // opens is brought into sight.
    for (QWidget *painel : {static_cast<QWidget *>(pnl1), static_cast<QWidget *>(PainelTermometro),
                            static_cast<QWidget *>(pnlEntregues), static_cast<QWidget *>(PainelConfigLivro),
                            static_cast<QWidget *>(PainelLogin)})
        painel->installEventFilter(this);
}

void TFormRelatAdministrativo::mostraPainelInteiro(QWidget *painel)
{
    if (!painel->isVisible())
        return;
    const QRect r(painel->mapTo(m_areaCliente, QPoint(0, 0)), painel->size());
    // The panel's far edge in sight, then its near edge (which wins when the
    // panel is larger than the view).
    const auto traz = [](QScrollBar *barra, int inicio, int fim, int vista) {
        int valor = barra->value();
        if (fim > valor + vista)
            valor = fim - vista;
        if (inicio < valor)
            valor = inicio;
        barra->setValue(valor);
    };
    traz(m_rolagem->horizontalScrollBar(), r.left(), r.right() + 1, m_rolagem->viewport()->width());
    traz(m_rolagem->verticalScrollBar(), r.top(), r.bottom() + 1, m_rolagem->viewport()->height());
}

// ---------------------------------------------------------------------------
// The command table

std::function<void()> TFormRelatAdministrativo::executor(const char *nome, Handler handler, Durante durante)
{
    const QString onde = QLatin1String(nome);
    return [this, onde, handler, durante] {
        // While a long command runs, a command that would disturb it is refused.
        if (durante == Recusa && ComandoExclusivo::ativo()) {
            modal().showNotice(ComandoExclusivo::mensagemRecusa());
            return;
        }
        guarded(onde, [this, handler] { (this->*handler)(); });
    };
}

void TFormRelatAdministrativo::comando(const char *nome, Handler handler,
                                       std::initializer_list<QAbstractButton *> botoes,
                                       std::initializer_list<QAction *> itens, Durante durante)
{
    const std::function<void()> executa = executor(nome, handler, durante);
    for (QAbstractButton *b : botoes)
        connect(b, &QAbstractButton::clicked, this, executa);
    for (QAction *a : itens)
        connect(a, &QAction::triggered, this, executa);
}

// Every command of the window, the controls that start it and its handler.
// Commands marked Livre may run while a long command (preparation, capsule
// correction, DCB formatting) is in progress; all others are refused then.
// A new command is one line here with its handler.
void TFormRelatAdministrativo::ligaComandos()
{
    using T = TFormRelatAdministrativo;
    // "Dados Cadastrais" (registration data)
    comando("actConfCadExecute", &T::actConfCadExecute, {btnConfCad}, {DadosCadastrais1, actConfCad});
    // "Preparar Livro" (book period and preparation)
    comando("actPrepararLivroExecute", &T::actPrepararLivroExecute, {btnPrepararLivro}, {PrepararLivro1, actPrepararLivro});
    // "Inconsistências" (inconsistency viewer)
    // (only reads the report file: may run during a long command)
    comando("actInconsistenciasExecute", &T::actInconsistenciasExecute, {btnInconsistencias},
            {Inconsistncias1, actInconsistencias}, Livre);
    // "Sair"
    comando("actSairExecute", &T::actSairExecute, {btnSair}, {Sair1, actSair});
    // "VELIX6" (official book)
    comando("LivroOficial1Click", &T::LivroOficial1Click, {}, {LivroOficial1});
    // "Detalhamento" (detailed book)
    comando("LivroNsdosPedidos1Click", &T::LivroNsdosPedidos1Click, {}, {LivroNsdosPedidos1});
    // "Mostrar Livro": the official book, exactly as if "VELIX6" had been chosen
    comando("MostrarLivro1Click", &T::MostrarLivro1Click, {}, {MostrarLivro1});
    // "Registrar entrega do livro", "Livros entregues" (the books handed in)
    comando("RegistrarEntrega1Click", &T::RegistrarEntrega1Click, {}, {RegistrarEntrega1});
    comando("LivrosEntregues1Click", &T::LivrosEntregues1Click, {}, {LivrosEntregues1});
    comando("btnAbrirEntregueClick", &T::btnAbrirEntregueClick, {pnlEntregues->btnAbrirEntregue}, {});
    comando("btnFecharEntreguesClick", &T::btnFecharEntreguesClick, {pnlEntregues->btnFecharEntregues}, {}, Livre);
    // "Configurar Impressora" (printer setup)
    comando("actConfImpressoraExecute", &T::actConfImpressoraExecute, {}, {ConfigurarImpressora1, actConfImpressora},
            Livre);
    // "Formatar Descrição do DCB"
    comando("FormatarDescrioDCB1Click", &T::FormatarDescrioDCB1Click, {}, {FormatarDescrioDCB1});
    // "Sobre o VELIX6" (F1): the help
    comando("SobreVELIX61Click", &T::SobreVELIX61Click, {}, {SobreVELIX61}, Livre);
    // A finding line of the inconsistency panel opened (Enter, double-click):
    // its book row beside the report
    const auto abreAchado = executor("AbreAchado", &T::AbreAchadoClick, Recusa);
    connect(pnl1, &PainelInconsistencias::achadoPedido, this, [this, abreAchado](int linha) {
        m_linhaAchado = linha;
        abreAchado();
    });
    // "Acertar Qde. Caps. Prescrita" (prescribed-capsule correction)
    comando("AcertarInconsistncias1Click", &T::AcertarInconsistncias1Click, {}, {AcertarInconsistncias1});
    // "Fechar - tela de inconsistências"
    comando("btn2Click", &T::btn2Click, {pnl1->btn2}, {}, Livre);
    // "Sair - voltar a tela inicial" (registration-data panel)
    comando("BitBtn36Click", &T::BitBtn36Click, {PainelConfigLivro->BitBtn36}, {});
    // Login panel: "OK", "Cancela", Enter in the password field (Enter in the
    // name field and leaving it are the panel's own)
    comando("BotOkSenhaClick", &T::BotOkSenhaClick, {PainelLogin->BotOkSenha}, {});
    comando("BotCancSenhaClick", &T::BotCancSenhaClick, {PainelLogin->BotCancSenha}, {});
    connect(PainelLogin->EditSenhaU, &QLineEdit::returnPressed, this,
            executor("EditSenhaUKeyPress", &T::EditSenhaUKeyPress, Recusa));
}

// ---------------------------------------------------------------------------
// Window events

bool TFormRelatAdministrativo::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == mm1 && e->type() == QEvent::Shortcut) {
        // The menu bar opens a menu by its access key but only highlights a
        // command of its own ("Dados Cadastrais", "Sair"): that one runs.
        const bool r = watched->event(e);
        QAction *a = mm1->activeAction();
        if (a && !a->menu()) {
            QKeyEvent sai(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(mm1, &sai);
            a->trigger();
        }
        return r;
    }
    if (e->type() == QEvent::Show && watched != mm1 && watched->isWidgetType()) {
        auto *painel = static_cast<QWidget *>(watched);
        QTimer::singleShot(0, painel, [this, painel] { mostraPainelInteiro(painel); });
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFormRelatAdministrativo::confereMoldura()
{
    if (!m_aguardaMoldura || frameGeometry() == geometry())
        return;   // no frame yet
    m_aguardaMoldura = false;
    QScreen *tela = screen();
    if (tela && !tela->availableGeometry().contains(frameGeometry()))
        posiciona();
}

bool TFormRelatAdministrativo::event(QEvent *e)
{
    const bool r = QMainWindow::event(e);
    if (m_aguardaMoldura && (e->type() == QEvent::Move || e->type() == QEvent::Resize))
        QTimer::singleShot(0, this, [this] { confereMoldura(); });
    if (e->type() == QEvent::WindowActivate)
        guarded(QStringLiteral("FormActivate"), [this] { FormActivate(); });
    return r;
}

void TFormRelatAdministrativo::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_mostrada) {
        m_mostrada = true;
        // Once the window manager has given the window its frame, the frame
        // too must lie inside the screen. The frame is not announced: it is
        // looked at when the window moves and a few times in its first second.
        m_aguardaMoldura = true;
        for (int ms : {0, 100, 300, 1000})
            QTimer::singleShot(ms, this, [this] { confereMoldura(); });
        QTimer::singleShot(1001, this, [this] { m_aguardaMoldura = false; });
        guarded(QStringLiteral("FormShow"), [this] { FormShow(); });
    }
}

void TFormRelatAdministrativo::closeEvent(QCloseEvent *e)
{
    if (ComandoExclusivo::ativo()) {
        // Closing in the middle of a long command would leave it half done.
        e->ignore();
        modal().showNotice(ComandoExclusivo::mensagemRecusa());
        return;
    }
    guarded(QStringLiteral("FormClose"), [this] { FormClose(); });
    e->accept();
}

void TFormRelatAdministrativo::posiciona()
{
    QScreen *tela = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!tela)
        return;
    const QRect f = frameGeometry(), g = geometry();
    const QMargins moldura(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    setGeometry(lugarDaJanela(tela->availableGeometry(), TamanhoProjetado, moldura));
}

void TFormRelatAdministrativo::FormCreate()
{
    resize(TamanhoProjetado);
    posiciona();
    try {
        LeConfiguracoes();
    } catch (const ArquivoConfiguracoesAusente &e) {
        modal().showMessageDetails(e.message(), e.details());
        m_encerrar = true;
        return;
    } catch (const EnderecoServidorInvalido &e) {
        ShowMessage(e.message());
        m_encerrar = true;
        return;
    }
    aplicaCorDeFundo(CorFundoTelas);
}

void TFormRelatAdministrativo::aplicaCorDeFundo(qint32 valor)
{
    pinta(m_areaCliente, corDoValor(valor));
}

void TFormRelatAdministrativo::FormShow()
{
    setWindowTitle(windowTitle() + QStringLiteral(" - Versão ") + programFileVersion());
}

void TFormRelatAdministrativo::FormActivate()
{
    if (PrimeiraAtivacaoFeita)
        return;
    PrimeiraAtivacaoFeita = true;
    AssignColumnLists();
    if (RM)
        RM->rvsystm1.setRenderObject(&RM->rpdf1);
    PainelRelatorios->show();
    Habilita_Botoes_Relatorios();
    NomeUsuario = cut(NomeUsuarioWindows(), 60);
    PainelLogin->setNome(NomeUsuario);
    PainelLogin->mostra();
    setBotaoCancelar(PainelLogin->BotCancSenha);
}

void TFormRelatAdministrativo::FormClose()
{
    // The book rows stay open after a book command until the program ends.
    try {
        if (hasDM())
            DM().VELIX6.close();
    } catch (...) {
        // An error while closing them does not keep the program from ending.
    }
}

void TFormRelatAdministrativo::Habilita_Botoes_Relatorios()
{
    for (QToolButton *b : {btnConfCad, btnPrepararLivro, btnInconsistencias, btnSair})
        b->setEnabled(true);
}

void TFormRelatAdministrativo::setBotaoCancelar(QAbstractButton *botao)
{
    m_botaoCancelar = botao;
}

// ---------------------------------------------------------------------------
// Commands of this window

void TFormRelatAdministrativo::actSairExecute()
{
    close();
}

void TFormRelatAdministrativo::actPrepararLivroExecute()
{
    velix::actPrepararLivroExecute(*this);
}

void TFormRelatAdministrativo::actInconsistenciasExecute()
{
    velix::actInconsistenciasExecute(*pnl1);
}

void TFormRelatAdministrativo::AcertarInconsistncias1Click()
{
    velix::Acerta_Caps_Prescrita(*this);
}

void TFormRelatAdministrativo::FormatarDescrioDCB1Click()
{
    velix::FormatarDescrioDCB1Click(*PainelTermometro);
}

void TFormRelatAdministrativo::SobreVELIX61Click()
{
    modal().showHelp(QStringLiteral("Sobre o VELIX6"), textoAjuda(locaisDoPrograma()));
}

void TFormRelatAdministrativo::AbreAchadoClick()
{
    velix::abreAchado(*this, *pnl1, pnl1->linhasDoRelatorio(), m_linhaAchado);
}

void TFormRelatAdministrativo::MostrarLivro1Click()
{
    LivroOficial1->trigger();
}

void TFormRelatAdministrativo::btn2Click()
{
    pnl1->hide();
}

void TFormRelatAdministrativo::BotCancSenhaClick()
{
    PainelLogin->hide();
    close();
}

void TFormRelatAdministrativo::EditSenhaUKeyPress()
{
    ValidaUsuario(*PainelLogin);
    atualizaPrazoEntrega();
}

void TFormRelatAdministrativo::BotOkSenhaClick()
{
    ValidaUsuario(*PainelLogin);
    atualizaPrazoEntrega();
}

void TFormRelatAdministrativo::LivroOficial1Click()
{
    velix::LivroOficial1Click(*this);
}

void TFormRelatAdministrativo::LivroNsdosPedidos1Click()
{
    velix::LivroNsdosPedidos1Click(*this);
}

void TFormRelatAdministrativo::atualizaPrazoEntrega()
{
    // After a login that chose the workstation (and so the pharmacy).
    if (!CNPJLoja.isEmpty())
        mostraPrazoDoLivro(*this);
}

void TFormRelatAdministrativo::RegistrarEntrega1Click()
{
    velix::RegistrarEntrega1Click(*this, *this);
    if (pnlEntregues->isVisible())
        velix::LivrosEntregues1Click(*this);
}

void TFormRelatAdministrativo::LivrosEntregues1Click()
{
    velix::LivrosEntregues1Click(*this);
}

void TFormRelatAdministrativo::btnAbrirEntregueClick()
{
    velix::AbreLivroEntregue(pnlEntregues->idEscolhido());
}

void TFormRelatAdministrativo::btnFecharEntreguesClick()
{
    pnlEntregues->hide();
}

void TFormRelatAdministrativo::mostraLivrosEntregues(const std::vector<EntregaRegistrada> &livros)
{
    pnlEntregues->mostra(livros);
}

void TFormRelatAdministrativo::mostraPrazoEntrega(const QString &texto)
{
    lblPrazoEntrega->setText(texto);
}

void TFormRelatAdministrativo::actConfImpressoraExecute()
{
    velix::actConfImpressoraExecute();
}

} // namespace velix
