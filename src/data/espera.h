#pragma once
// What the user sees while a command waits on a row held by another program
// or on a busy server (legendaProcessamento):
// for as long as an EsperaNoTermometro lives, each pause between two attempts
// of a statement (see firebird.h) writes on the progress panel's caption
// "Aguardando outro programa (3 s)", repaints
// the panel, lets the window process its messages when `processaMensagens`
// (the commands that do so while they walk), and stops the command when the
// program is ending (ComandoExclusivo::verificaCancelamento()).
//
// The hook itself (defineAvisoDeEspera) is one per thread: a connection used
// by another thread (a test's second station) waits without the window's.
// EsperaNoTermometro is to be used from the main (user-interface) thread only.

#include "data/firebird.h"
#include "platform/termometroview.h"

#include <QElapsedTimer>

#include <functional>
#include <utility>

namespace velix {

/// Runs between two attempts of a statement that found a row held by another
/// transaction, with the seconds waited so far; it may throw (Cancelado) to
/// stop the wait. The default, on the main thread, checks
/// ComandoExclusivo::verificaCancelamento(); on another thread it does nothing.
using AvisoDeEspera = std::function<void(int segundos)>;
/// Installs `aviso` (empty: the default) and returns the previous one.
AvisoDeEspera defineAvisoDeEspera(AvisoDeEspera aviso);
/// Runs the waiting hook of this thread (or the default) after `segundos`
/// seconds of waiting; for callers that wait on held rows in their own way.
void avisaEspera(int segundos);

/// The bounded wait on a row held by another transaction (firebird.h, "Held
/// rows"), the one loop of every caller that meets held rows: runs
/// `tentativa()` until `retido(result)` says its result is not the one that
/// means "held", at most `tentativas` times (1: no wait); between two attempts
/// the waiting hook runs (avisaEspera) with the seconds waited since the first
/// attempt began, rounded. Returns the last attempt's result, still "held"
/// when every attempt was. An exception of `tentativa` or of the hook goes on.
template <class Tentativa, class Retido>
auto esperaLimitada(Tentativa &&tentativa, Retido &&retido, int tentativas = Espera::tentativas)
{
    QElapsedTimer relogio;
    relogio.start();
    for (int n = 1;; ++n) {
        auto resultado = tentativa();
        if (n >= tentativas || !retido(std::as_const(resultado)))
            return resultado;
        avisaEspera(int((relogio.elapsed() + 500) / 1000));
    }
}

/// The caption shown after `segundos` seconds of waiting.
QString legendaEspera(int segundos);

/// Runs about four times a second while a statement has waited more than a
/// couple of seconds for a server's answer (firebird.h, "Busy or frozen"),
/// with the seconds waited and whether the server answered the watch's last
/// probe since (it works on the statement); it may throw (Cancelado) to
/// stop the statement, which is then cancelled on the server. Only a
/// connection to a server used on the thread that installed the hook runs its
/// statements so; without a hook a statement simply waits.
using AvisoDeProcessamento = std::function<void(int segundos, bool respondendo)>;
/// Installs `aviso` (empty: none) on this thread and returns the previous one.
AvisoDeProcessamento defineAvisoDeProcessamento(AvisoDeProcessamento aviso);
bool temAvisoDeProcessamento();
void avisaProcessamento(int segundos, bool respondendo);

/// The caption shown while the server works on a statement for `segundos`
/// seconds: "O servidor está processando… (35 s)".
QString legendaProcessamento(int segundos);

class EsperaNoTermometro {
public:
    EsperaNoTermometro(TermometroView &view, bool processaMensagens);
    ~EsperaNoTermometro();
    EsperaNoTermometro(const EsperaNoTermometro &) = delete;
    EsperaNoTermometro &operator=(const EsperaNoTermometro &) = delete;

private:
    AvisoDeEspera m_anterior;
    AvisoDeProcessamento m_anteriorProcessamento;
};

} // namespace velix
