#include "data/fbvigia.h"

#include "data/firebird.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Firebird;

namespace velix {

int silencioMaximoServidor()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("VELIX6_SILENCIO_SERVIDOR", &ok);
    return ok && s >= 1 ? s : 20;
}

namespace detail {
namespace {

class Vigia {
public:
    // Never destroyed: connections may outlive every other static object.
    static Vigia &instancia()
    {
        static Vigia *v = new Vigia;
        return *v;
    }
    void registra(Vigiada *c)
    {
        {
            std::lock_guard lock(m_mutex);
            m_vigiadas.push_back(c);
            c->registrada = true;
            if (!m_iniciada) {
                m_iniciada = true;
                std::thread([this] { vigia(); }).detach();
            }
        }
        avisa();
    }
    void retira(Vigiada *c)
    {
        {
            std::lock_guard lock(m_mutex);
            m_vigiadas.erase(std::remove(m_vigiadas.begin(), m_vigiadas.end(), c), m_vigiadas.end());
            c->registrada = false;
        }
        avisa();
    }
    // Something changed that may bring a deadline nearer: the watch looks
    // again. Never takes m_mutex, which the watch holds while it joins a
    // probe's thread that calls this.
    void avisa()
    {
        {
            std::lock_guard lock(m_sinalMutex);
            m_sinal = true;
        }
        m_sinalCv.notify_one();
    }

private:
    static void cancela(FbApi *api, IAttachment *att)
    {
        IStatus *raw = api->master->getStatus();
        CheckStatusWrapper st(raw);
        att->cancelOperation(&st, fb_cancel_abort);
        raw->dispose();
    }

    // The probe, on its own thread: a trivial statement on the idle
    // attachment. Only an answer is noted; a failure leaves the probe
    // unanswered, and the watch cuts the connection at the bound.
    static void sonda(Vigiada *c, FbApi *api, IAttachment *att)
    {
        IStatus *raw = api->master->getStatus();
        CheckStatusWrapper st(raw);
        static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                            isc_tpb_rec_version, isc_tpb_nowait};
        ITransaction *tra = att->startTransaction(&st, sizeof tpb, tpb);
        bool ok = !(st.getState() & IStatus::STATE_ERRORS);
        if (ok) {
            static const char sql[] = "EXECUTE BLOCK AS BEGIN END";
            att->execute(&st, tra, sizeof sql - 1, sql, 3, nullptr, nullptr, nullptr, nullptr);
            ok = !(st.getState() & IStatus::STATE_ERRORS);
            st.init();
            tra->commit(&st);
            if (st.getState() & IStatus::STATE_ERRORS) {
                ok = false;
                tra->release();
            }
        }
        raw->dispose();
        if (ok) {
            c->sondaResposta = agoraMs();
            c->sondaInicio = 0;
            instancia().avisa();   // the next probe is due sooner than the bound
        }
    }

    // Acts on `c` when one of its moments has come (a probe due, a bound
    // reached) and returns its next moment (agoraMs()), none while no call
    // of it waits.
    static std::optional<qint64> examina(Vigiada *c, qint64 agora, qint64 limite)
    {
        const qint64 inicio = c->inicio.load();
        if (inicio == 0)
            return std::nullopt;
        std::lock_guard guard(c->mutex);
        if (!c->att || c->cortada)
            return std::nullopt;
        const qint64 sondaInicio = c->sondaInicio.load();
        if (!c->sonda) {
            if (agora - inicio < limite)
                return inicio + limite;
        } else if (sondaInicio != 0) {
            if (agora - sondaInicio < limite)
                return sondaInicio + limite;
        } else {
            const qint64 devida = std::max(inicio, c->sondaResposta.load()) + periodoSondaMs;
            if (agora < devida)
                return devida;
            if (c->sondando.joinable())
                c->sondando.join();   // the last one answered: it has ended
            c->sondaInicio = agora;
            c->sondando = std::thread(sonda, c, c->api, c->sonda);
            return agora + limite;
        }
        // Frozen: no answer within the bound.
        c->cortada = true;
        cancela(c->api, c->att);
        if (c->sonda)
            cancela(c->api, c->sonda);
        return std::nullopt;
    }

    // For the rest of the process: sleeps until the earliest moment of the
    // calls waiting, or until woken (avisa).
    void vigia()
    {
        for (;;) {
            {
                std::lock_guard lock(m_sinalMutex);
                m_sinal = false;
            }
            std::optional<qint64> proximo;
            {
                const qint64 limite = qint64(silencioMaximoServidor()) * 1000;
                std::lock_guard lock(m_mutex);
                for (Vigiada *c : m_vigiadas)
                    if (const std::optional<qint64> momento = examina(c, agoraMs(), limite))
                        proximo = proximo ? std::min(*proximo, *momento) : *momento;
            }
            std::unique_lock lock(m_sinalMutex);
            if (proximo)
                m_sinalCv.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(*proximo - agoraMs(), 1)),
                                   [this] { return m_sinal; });
            else
                m_sinalCv.wait(lock, [this] { return m_sinal; });
        }
    }

    std::mutex m_mutex;
    std::vector<Vigiada *> m_vigiadas;
    bool m_iniciada = false;
    std::mutex m_sinalMutex;
    std::condition_variable m_sinalCv;
    bool m_sinal = false;   ///< under m_sinalMutex: look again
};

} // namespace

qint64 agoraMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void registraVigiada(Vigiada *c)
{
    Vigia::instancia().registra(c);
}

void retiraVigiada(Vigiada *c)
{
    Vigia::instancia().retira(c);
}

void avisaVigia()
{
    Vigia::instancia().avisa();
}

void encerraSonda(Vigiada &c) noexcept
{
    std::thread sondando;
    IAttachment *sonda = nullptr;
    {
        std::lock_guard lock(c.mutex);
        sondando = std::move(c.sondando);
        sonda = c.sonda;
        c.sonda = nullptr;
    }
    // A probe still waiting for a server that stopped answering is ended.
    if (sonda && c.sondaInicio.load() != 0) {
        IStatus *raw = c.api->master->getStatus();
        CheckStatusWrapper st(raw);
        sonda->cancelOperation(&st, fb_cancel_abort);
        raw->dispose();
    }
    if (sondando.joinable())
        sondando.join();
    c.sondaInicio = 0;
    c.sondaResposta = 0;
    if (!sonda)
        return;
    IStatus *raw = c.api->master->getStatus();
    CheckStatusWrapper st(raw);
    sonda->detach(&st);
    if (st.getState() & IStatus::STATE_ERRORS)
        sonda->release();
    raw->dispose();
}

} // namespace detail
} // namespace velix
