#pragma once
// Ending the program by a signal: SIGTERM (what the desktop session sends at
// logout or shutdown, or `kill`) and SIGINT (Ctrl+C in the terminal that
// started it).
//
// The database client library installs handlers of its own for both signals
// when it attaches a database; they would swallow the signal and keep the
// program running. So both signals are blocked in every thread from the very
// start (bloqueiaSinaisDeEncerramento(), the first thing main() does, before
// any thread exists: threads inherit the mask), and one thread of the
// program's own, started by SinaisDeEncerramento, takes them with sigwait().
// No handler of anybody's ever runs for them.
//
// When one arrives, that thread
//   - records it: sinalDeEncerramentoPendente() is true from then on, so a
//     command that does not let the window process its messages (the capsule
//     correction) or a call that waits on the database stops at its next
//     ComandoExclusivo::verificaCancelamento();
//   - hands it to the window: SinaisDeEncerramento's `recebido`, queued to
//     the thread that created it, and the program ends the way its window
//     ends;
//   - ends the process (exit status 128 + the signal's number)
//     prazoEncerramentoSegundos later, when it has not ended by then.
// The database server rolls back what was not committed; every file the
// program writes is replaced whole or not at all.
//
// A signal sent to one thread alone (pthread_kill(), tgkill()) is not the
// watch's to take: it stays pending on that thread, and
// sinalDeEncerramentoPendente() called there sees it as well.
//
// Programs started from here inherit the blocked mask; the program starts none.

#include <QObject>

namespace velix {

/// Blocks SIGTERM and SIGINT in the calling thread and so in every thread it
/// starts from now on. Call before any thread exists.
void bloqueiaSinaisDeEncerramento();

/// True when SIGTERM or SIGINT has arrived: taken by the watch, or waiting
/// on the calling thread.
bool sinalDeEncerramentoPendente();

/// The seconds the program may take to end after a signal.
inline constexpr int prazoEncerramentoSegundos = 5;

class SinaisDeEncerramento : public QObject {
    Q_OBJECT
public:
    /// Starts watching for SIGTERM and SIGINT (blocked beforehand by
    /// bloqueiaSinaisDeEncerramento()); one watching thread serves the whole
    /// process. A signal that arrived before is reported as soon as the event
    /// loop runs.
    explicit SinaisDeEncerramento(QObject *parent = nullptr);
    ~SinaisDeEncerramento() override;

signals:
    /// A signal arrived: its number (SIGTERM or SIGINT).
    void recebido(int sinal);
};

} // namespace velix
