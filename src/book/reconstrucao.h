#pragma once
// Rebuilding a pharmacy's book of one month: the stages that "Preparar Livro"
// (prepara.h) and the capsule correction (acerta.h) share, in the order a
// rebuild runs them and where each one is:
//
//   command           prepara.h: "Preparar Livro"'s handler (the period of
//                     DADOSGER stored in PERIODO; the month's days: periodo.h)
//                     and prepara_velix6(); acerta.h: the correction
//                     (DADOSGER's month)
//   book's lock       travalivro.h: the transaction, owned by reconstroiLivro()
//                     (this file) from the lock to the commit, the book emptied
//                     and opened in its order (Abre_Livro, ordemlivro.h: the
//                     book's order, given to every stage as a value)
//   order selection   selecao.h: a statement, then pedidosDoLivro()
//   month's data      dadosmes.h: the formulas and lines of the chosen orders
//   book rows         linhalivro.h: pure rules from a line to a VELIX6 row,
//                     and the row's 14 columns (colunasDoLivro)
//   writing           escritalivro.h (the prescribed counts written back, the
//                     rows of a formula), livrogravado.h (the rows sent in
//                     blocks and kept for the check), the empty-book row
//                     (gravaLinhaLivroVazio, this file); committed here
//   check             inconsistencias.h: pure, over the rows as written
//   print             impressao.h (the preparation only)
//
// The two commands differ only where their behaviour differs: the selection,
// the month's data (the correction keeps only the laboratory's formulas),
// the progress panel's place and captions, the window processing its
// messages (the preparation) or only being repainted (the correction), the
// empty-book row and the print (the preparation).

#include "book/inconsistencias.h"
#include "book/livroview.h"
#include "book/selecao.h"
#include "data/firebird.h"

#include <QString>

#include <functional>
#include <vector>

namespace velix {

/// Where the two rebuilds differ in the stages they share.
struct ModoReconstrucao {
    /// The window processes its pending messages a few times a second while
    /// the orders are walked and the rows checked (a click, a repaint of
    /// another window); otherwise it is only repainted.
    bool processaMensagens = true;
    /// The month's data keeps only the formulas of this laboratory (null:
    /// every formula of the chosen orders).
    const QString *laboratorio = nullptr;
    /// A month that gives no row stores the empty-book row.
    bool linhaVazia = false;
};

/// What a rebuild committed: the rows written, and the rows the check takes,
/// in book order.
struct LivroReconstruido {
    int escritas = 0;
    int prescritasPreenchidas = 0;   ///< formulas whose missing prescribed count was written back
    std::vector<LinhaExaminada> linhas;
};

/// The progress panel of a command: hidden when the command ends, however it
/// ends, once mostra() has shown it.
class PainelDoComando {
public:
    explicit PainelDoComando(TermometroView &janela) : m_janela(janela) {}
    ~PainelDoComando() { esconde(); }
    PainelDoComando(const PainelDoComando &) = delete;
    PainelDoComando &operator=(const PainelDoComando &) = delete;

    void mostra()
    {
        m_janela.mostraTermometro();
        m_mostrado = true;
    }
    void esconde()
    {
        if (m_mostrado)
            m_janela.escondeTermometro();
        m_mostrado = false;
    }

private:
    TermometroView &m_janela;
    bool m_mostrado = false;
};

/// The stages of a rebuild at which a fault changes what the user is told:
/// before the book's lock, while the rows are written and at the commit
/// (before it nothing is stored; during it the program cannot know), during
/// the check and the printing after it (the book is stored).
enum class EtapaDoLivro { Trava, Escrita, Confirmacao, Verificacao, Impressao };

/// Runs as a rebuild reaches each stage; nothing unless installed. Tests
/// install one that makes a fault there (ends the server, throws).
using ObservadorDeEtapas = std::function<void(EtapaDoLivro)>;
/// Installs `observador` (empty: none) and returns the previous one.
ObservadorDeEtapas defineObservadorDeEtapas(ObservadorDeEtapas observador);
/// Runs the installed observer for `etapa`.
void passaPelaEtapa(EtapaDoLivro etapa);

/// What the user is told after a lost connection, by when it was lost:
/// after the commit, that the month's book is stored (`linhas` rows, the
/// prescribed counts that were missing) and can be printed again from
/// "Mostrar Livro" or checked with "Inconsistências"; during the commit, that
/// the program cannot know whether it was stored and how to see it.
QString mensagemLivroGravado(int linhas);
QString mensagemGravacaoIncerta();

/// Runs `passo` (the check and the print after the commit) and tells a lost
/// connection on the way as a book already stored: ConexaoPerdida with
/// mensagemLivroGravado(linhas) in place of "nothing was stored".
void depoisDeGravado(int linhas, const std::function<void()> &passo);

/// The command's order selection, run inside the rebuild's transaction once
/// the book has been emptied: the orders to walk. To end the command without
/// a book it throws; the transaction has been rolled back by the time the
/// exception leaves reconstroiLivro().
using SelecaoDoLivro = std::function<std::vector<PedidoDoLivro>()>;

/// The whole rebuild in one transaction, owned here from the book's lock to
/// the commit; waits on held rows shown in janela's progress panel
/// (EsperaNoTermometro; messages processed as `modo` says):
/// abreReconstrucao() (the book's lock, the book emptied), `seleciona`,
/// gravaLivro(), then the commit, unless the program has been asked to end
/// (ComandoExclusivo::verificaCancelamento() throws first and nothing is
/// committed). A connection lost during the commit throws ConexaoPerdida
/// with mensagemGravacaoIncerta().
LivroReconstruido reconstroiLivro(LivroView &janela, SQLConnection &con, const QString &cnpj,
                                  const ModoReconstrucao &modo, const SelecaoDoLivro &seleciona);

/// Stores the empty-book row of pharmacy `cnpj` (DCB, DESCRICAO and
/// NUMERONOTIFICACAO one blank each), which stands for a month without
/// dispensings, in the open transaction.
void gravaLinhaLivroVazio(SQLConnection &con, const QString &cnpj);

/// The writing stage, in the transaction that abreReconstrucao() opened on
/// `con` (the book emptied and its lock taken): the month's data of
/// the orders in `pedidos` that receive formulas (DadosMes::le), the missing
/// prescribed counts written back (gravaPrescritasAusentes), the book rows of
/// every formula written while `pedidos` are walked in order (escreveFormula;
/// the progress is the number of orders visited, the caption the order's
/// legenda(), both shown a few times a second), the rows kept for the check
/// (LivroGravado::paraVerificar), the empty-book row when asked and none was
/// written. Commits nothing.
LivroReconstruido gravaLivro(SQLConnection &con, LivroView &janela, const std::vector<PedidoDoLivro> &pedidos,
                             const ModoReconstrucao &modo, const QString &cnpj);

} // namespace velix
