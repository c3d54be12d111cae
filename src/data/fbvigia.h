#pragma once
// The watch over calls to a Firebird server. A server that stops answering
// (frozen, or a network that swallows packets) would keep a call waiting for
// its answer for as long as the operating system keeps the connection; a
// server that works on a long statement keeps it waiting just as long, and
// must be waited for. Every call to a server marks when it started
// (Chamada); a thread of its own sleeps until the earliest moment one of the
// calls needs it (a probe due, a bound reached), woken when a call begins, a
// probe answers or a connection comes under the watch or leaves it.
//
// Busy or frozen. A call that has waited periodoSondaMs() (2 s) without an
// answer makes the watch ask the server on the connection's second, idle
// attachment (`sonda`, made at connect) whether it still answers: a trivial
// statement ("EXECUTE BLOCK AS BEGIN END", in a transaction of its own), run
// by a thread of its own. An answer means the server is busy with our call:
// it goes on waiting, and the server is asked again every periodoSondaMs()
// while the call waits. A probe that gets no answer within
// silencioMaximoServidor() seconds (20) means the server is frozen: the
// watch cuts the connection (fb_cancel_abort closes the client's side, so
// the call returns with a network error at once), and the probe's, and notes
// it in `cortada`. A frozen server is so told about periodoSondaMs() +
// silencioMaximoServidor() seconds after the call's last answer. Without a
// probe attachment (the server refused a second one) the call itself is cut
// after silencioMaximoServidor() seconds without an answer.
// Internal to src/data.

#include "data/fbapi.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace velix::detail {

/// The seconds a waiting call goes without an answer before the watch asks
/// the server whether it still answers, in milliseconds.
inline constexpr qint64 periodoSondaMs = 2000;

/// One connection under the watch.
struct Vigiada {
    std::mutex mutex;
    Firebird::IAttachment *att = nullptr;   ///< under mutex; null while not attached
    Firebird::IAttachment *sonda = nullptr; ///< the probe's attachment; under mutex
    std::thread sondando;                   ///< the probe's thread; under mutex
    FbApi *api = nullptr;
    std::atomic<qint64> inicio{0};          ///< agoraMs() when the call began; 0 when none waits
    std::atomic<qint64> sondaInicio{0};     ///< when the probe in flight began; 0 when none
    std::atomic<qint64> sondaResposta{0};   ///< when the server last answered a probe
    std::atomic<bool> cortada{false};       ///< the watch cut the connection
    std::atomic<bool> registrada{false};    ///< under the watch (registraVigiada)
};

/// Milliseconds of the steady clock.
qint64 agoraMs();

/// Wakes the watch's thread to look at the calls again (a call began).
void avisaVigia();

/// Marks a call to the server for the watch while it waits for its answer.
/// Inside another call (a transaction started within a statement's run), its
/// end leaves the outer call watched again from that moment.
struct Chamada {
    explicit Chamada(Vigiada &v) : v(v), externa(v.inicio.load() != 0)
    {
        v.inicio = agoraMs();
        if (!externa && v.registrada)
            avisaVigia();
    }
    ~Chamada() { v.inicio = externa ? agoraMs() : 0; }
    Chamada(const Chamada &) = delete;
    Chamada &operator=(const Chamada &) = delete;
    Vigiada &v;
    bool externa;
};

/// Puts a connection under the watch (the watch's thread starts with the
/// first one) and takes it away; `c` must outlive its registration.
void registraVigiada(Vigiada *c);
void retiraVigiada(Vigiada *c);

/// Waits for the probe's thread of `c` to end (after the connection was cut
/// or the server answered) and lets go of the probe's attachment.
void encerraSonda(Vigiada &c) noexcept;

} // namespace velix::detail
