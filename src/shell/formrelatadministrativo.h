#pragma once
// The main window: main menu, pop-up menus, the toolbar and the work area,
// with the panels every part of the program works in (each a class of its
// own: painel*.h); the command table that routes each command to its handler;
// first activation and closing. The book commands see the window as their
// LivroView, which it hands on to the progress and inconsistency panels.
//
// Controls keep the names of the window definition, both as members (of the
// window or of their panel) and as their QObject::objectName. All members are
// to be used from the main (user-interface) thread only.

#include "book/entregaview.h"
#include "book/livroview.h"
#include "shell/painelcadastro.h"
#include "shell/painelentregues.h"
#include "shell/painelidentificacao.h"
#include "shell/painelinconsistencias.h"
#include "shell/painelprogresso.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <QSize>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QShortcut;
class QToolButton;

namespace velix {

class TFormRelatAdministrativo : public QMainWindow, public LivroView, public EntregaView {
    Q_OBJECT
public:
    /// Creates the window; its creation handler reads the settings file. When
    /// that file is missing, its message has been shown and encerrarPrograma()
    /// is true: the program then ends without showing the window.
    explicit TFormRelatAdministrativo(QWidget *parent = nullptr);
    ~TFormRelatAdministrativo() override;

    bool encerrarPrograma() const { return m_encerrar; }

    /// The caption the window is designed with (two blanks after "Mensal").
    static QString legendaProjetada();

    /// The window's designed client size; the least the client area needs
    /// before it scrolls (the toolbar and every panel at its place).
    static constexpr QSize TamanhoProjetado{800, 600};
    static constexpr QSize AreaMinima{690, 530};

    /// Places the window on its screen (lugarDaJanela): centred in the
    /// available area, wholly inside it, its size cut to it.
    void posiciona();

    /// Enables the four toolbar buttons; changes nothing else.
    void Habilita_Botoes_Relatorios() override;

    /// The button the Esc key presses while it is visible and enabled;
    /// nullptr: Esc presses nothing.
    void setBotaoCancelar(QAbstractButton *botao);
    QAbstractButton *botaoCancelar() const { return m_botaoCancelar; }

    bool PrimeiraAtivacaoFeita = false;

    // Window events.
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();

    // Handlers of this window's own commands.
    void actSairExecute();
    void actPrepararLivroExecute();
    void actInconsistenciasExecute();
    void AcertarInconsistncias1Click();
    void MostrarLivro1Click();
    void btn2Click();
    void BotCancSenhaClick();
    void EditSenhaUKeyPress();
    void BotOkSenhaClick();
    void LivroOficial1Click();
    void LivroNsdosPedidos1Click();
    void actConfImpressoraExecute();
    void actConfCadExecute();
    void BitBtn36Click();
    void FormatarDescrioDCB1Click();
    void RegistrarEntrega1Click();
    void LivrosEntregues1Click();
    void btnAbrirEntregueClick();
    void btnFecharEntreguesClick();
    void SobreVELIX61Click();
    /// Opens the finding of the inconsistency panel's line asked for.
    void AbreAchadoClick();

    // The progress panel, Memo1, the inconsistency panel and the book order
    // as the book commands see them: handed on to the panels.
    void posicionaTermometro(LugarDoLivro lugar) override;
    void mostraTermometro() override;
    void escondeTermometro() override;
    void setMinimoTermometro(int valor) override;
    void setMaximoTermometro(int valor) override;
    void setProgressoTermometro(int valor) override;
    void setLegendaTermometro(const QString &texto) override;
    void repintaTermometro() override;
    void processaMensagens() override;
    void setMemo1(const QString &texto) override;
    QString memo1() const override;
    void mostraInconsistencias(const QString &texto) override;
    void setSituacao(const QString &texto) override;
    QString ordemVelix6() const override;

    // The list of the books handed in and the status line with the month due.
    void mostraLivrosEntregues(const std::vector<EntregaRegistrada> &livros) override;
    void mostraPrazoEntrega(const QString &texto) override;

    // Main menu.
    QMenuBar *mm1;
    QAction *DadosCadastrais1;
    QMenu *Livros1;
    QAction *PrepararLivro1;
    QMenu *MostrarLivro2;
    QAction *LivroOficial1;
    QAction *LivroNsdosPedidos1;
    QAction *RegistrarEntrega1;
    QAction *LivrosEntregues1;
    QAction *Inconsistncias1;
    QMenu *Utilitrios1;
    QAction *ConfigurarImpressora1;
    QAction *FormatarDescrioDCB1;
    QAction *Sair1;
    QMenu *Ajuda1;
    QAction *SobreVELIX61;

    // Pop-up menus: of the "Preparar Livro" button and of the inconsistency text.
    QMenu *pm1;
    QAction *MostrarLivro1;
    QMenu *pm2;
    QAction *AcertarInconsistncias1;

    // The named commands and their images.
    QObject *acl1;
    QAction *actConfCad;
    QAction *actInconsistencias;
    QAction *actPrepararLivro;
    QAction *actSair;
    QAction *actConfImpressora;
    QList<QIcon> iml1;

    // Toolbar.
    QFrame *pnlTopo;
    QToolButton *btnConfCad;
    QToolButton *btnPrepararLivro;
    QToolButton *btnInconsistencias;
    QToolButton *btnSair;

    // Work area and the panels inside it.
    QFrame *PainelRelatorios;
    PainelInconsistencias *pnl1;
    PainelProgresso *PainelTermometro;
    PainelEntregues *pnlEntregues;
    /// The status line's text: the month due and its deadline.
    QLabel *lblPrazoEntrega;

    // Panels of the client area, above the work area.
    PainelCadastro *PainelConfigLivro;
    PainelIdentificacao *PainelLogin;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    /// Scrolls the client area so that `painel` is in sight (its top-left
    /// corner when it is larger than the view).
    void mostraPainelInteiro(QWidget *painel);
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    using Handler = void (TFormRelatAdministrativo::*)();
    /// Whether a command may run while a long command is in progress.
    enum Durante { Recusa, Livre };

    void criaMenus();
    /// Gives the menus and items their access keys (the table beside criaMenus).
    void aplicaMnemonicos();
    void criaComandos();
    void criaBarraDeFerramentas();
    void criaPaineis();
    void ligaComandos();
    /// Routes the controls' clicks and choices to `handler`, run inside the
    /// general error handler under the handler's name; refused with a short
    /// message while a long command runs, unless `durante` is Livre.
    void comando(const char *nome, Handler handler, std::initializer_list<QAbstractButton *> botoes,
                 std::initializer_list<QAction *> itens, Durante durante = Recusa);
    /// The call comando() connects: `handler` as a guarded command.
    std::function<void()> executor(const char *nome, Handler handler, Durante durante);
    void aplicaCorDeFundo(qint32 valor);
    /// The status line's month due, once the login has set the pharmacy.
    void atualizaPrazoEntrega();

    QScrollArea *m_rolagem;
    QWidget *m_areaCliente;
    int m_linhaAchado = -1;
    /// Shown, and the window manager's frame not yet seen.
    bool m_aguardaMoldura = false;
    /// Once the frame is known: placed again when it reaches off the screen.
    void confereMoldura();
    QShortcut *m_esc;
    QAbstractButton *m_botaoCancelar = nullptr;
    bool m_mostrada = false;
    QAbstractButton *m_cancelarAntesDoCadastro = nullptr;
    bool m_encerrar = false;
};

/// The main window, while it exists.
inline TFormRelatAdministrativo *FormRelatAdministrativo = nullptr;

} // namespace velix
