/*
 * Keeps, per thread, the hook run between attempts on a held row and the hook run while a busy
 * server works on a statement. Each define function swaps in a new hook and hands back the old
 * one. EsperaNoTermometro installs both hooks, which caption and repaint the progress panel, and
 * its destructor restores the previous ones.
 */
#include "data/espera.h"

#include "platform/exclusivo.h"

#include <QCoreApplication>
#include <QThread>

namespace velix {
namespace {

// Each thread has its own: the window's belongs to the main thread.
AvisoDeEspera &avisoDeEspera()
{
    // thread_local: a connection used on another thread never reaches the window's hook.
    thread_local AvisoDeEspera aviso;
    return aviso;
}

AvisoDeProcessamento &avisoDeProcessamento()
{
    thread_local AvisoDeProcessamento aviso;
    return aviso;
}

bool naThreadPrincipal()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without a QCoreApplication this is false, so the default checks no cancellation.
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void avisaEspera(int segundos)
{
    const AvisoDeEspera &aviso = avisoDeEspera();
    // An empty std::function tests false and selects the default behaviour.
    if (aviso)
        aviso(segundos);
    else if (naThreadPrincipal())
        ComandoExclusivo::verificaCancelamento();
}

AvisoDeEspera defineAvisoDeEspera(AvisoDeEspera aviso)
{
    // The old hook is moved out before the slot is overwritten, so the caller can restore it
    // later.
    AvisoDeEspera anterior = std::move(avisoDeEspera());
    avisoDeEspera() = std::move(aviso);
    return anterior;
}

QString legendaEspera(int segundos)
{
    return QStringLiteral("Aguardando outro programa (%1 s)").arg(segundos);
}

AvisoDeProcessamento defineAvisoDeProcessamento(AvisoDeProcessamento aviso)
{
    AvisoDeProcessamento anterior = std::move(avisoDeProcessamento());
    avisoDeProcessamento() = std::move(aviso);
    return anterior;
}

bool temAvisoDeProcessamento()
{
    return bool(avisoDeProcessamento());
}

void avisaProcessamento(int segundos, bool respondendo)
{
    if (const AvisoDeProcessamento &aviso = avisoDeProcessamento())
        aviso(segundos, respondendo);
}

QString legendaProcessamento(int segundos)
{
    return QStringLiteral("O servidor está processando… (%1 s)").arg(segundos);
}

EsperaNoTermometro::EsperaNoTermometro(TermometroView &view, bool processaMensagens)
{
    // The view is captured by reference, so it must outlive this object.
    m_anterior = defineAvisoDeEspera([&view, processaMensagens](int segundos) {
        view.setLegendaTermometro(legendaEspera(segundos));
        view.repintaTermometro();
        if (processaMensagens)
            view.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
    });
    m_anteriorProcessamento = defineAvisoDeProcessamento([&view, processaMensagens](int segundos, bool respondendo) {
        // When the server did not answer the last probe, the caption is left as it was, but the
        // panel is still repainted.
        if (respondendo)
            view.setLegendaTermometro(legendaProcessamento(segundos));
        view.repintaTermometro();
        if (processaMensagens)
            view.processaMensagens();
        ComandoExclusivo::verificaCancelamento();
    });
}

EsperaNoTermometro::~EsperaNoTermometro()
{
    // Restored in the reverse order of installation.
    defineAvisoDeProcessamento(std::move(m_anteriorProcessamento));
    defineAvisoDeEspera(std::move(m_anterior));
}

} // namespace velix
