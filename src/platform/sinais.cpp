#include "platform/sinais.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <unistd.h>
#endif

namespace velix {
namespace {

#ifdef Q_OS_LINUX
sigset_t sinaisDeEncerramento()
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGTERM);
    sigaddset(&s, SIGINT);
    return s;
}
#endif

// The signal the watch took (0 until one arrives).
std::atomic<int> g_sinal{0};

// The watch that receives it; guarded by g_destinoMutex, so that it is not
// destroyed while the signal is posted to it.
std::mutex g_destinoMutex;
SinaisDeEncerramento *g_destino = nullptr;

#ifdef Q_OS_LINUX
// Takes the first signal, records it, posts it to the watch and ends the
// process prazoEncerramentoSegundos later (unless it has ended by then).
void vigia()
{
    const sigset_t s = sinaisDeEncerramento();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    int sinal = 0;
    while (sigwait(&s, &sinal) != 0) {
    }
    {
        const std::lock_guard<std::mutex> trava(g_destinoMutex);
        g_sinal = sinal;
        if (SinaisDeEncerramento *destino = g_destino)
            QMetaObject::invokeMethod(
                destino, [destino, sinal] { emit destino->recebido(sinal); }, Qt::QueuedConnection);
    }
    std::this_thread::sleep_for(std::chrono::seconds(prazoEncerramentoSegundos));
    _exit(128 + sinal);
}
#endif

} // namespace

bool sinalDeEncerramentoPendente()
{
    if (g_sinal.load() != 0)
        return true;
#ifdef Q_OS_LINUX
    sigset_t pendentes;
    if (sigpending(&pendentes) != 0)
        return false;
    return sigismember(&pendentes, SIGTERM) || sigismember(&pendentes, SIGINT);
#else
    return false;
#endif
}

void bloqueiaSinaisDeEncerramento()
{
#ifdef Q_OS_LINUX
    const sigset_t s = sinaisDeEncerramento();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
#endif
}

SinaisDeEncerramento::SinaisDeEncerramento(QObject *parent) : QObject(parent)
{
#ifdef Q_OS_LINUX
    const std::lock_guard<std::mutex> trava(g_destinoMutex);
    g_destino = this;
    static std::once_flag iniciada;
    std::call_once(iniciada, [] { std::thread(vigia).detach(); });
#endif
}

SinaisDeEncerramento::~SinaisDeEncerramento()
{
    const std::lock_guard<std::mutex> trava(g_destinoMutex);
    if (g_destino == this)
        g_destino = nullptr;
}

} // namespace velix
