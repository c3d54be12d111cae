#include "data/fbvigia.h"

#include "data/firebird.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <algorithm>
#include <chrono>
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
        std::lock_guard lock(m_mutex);
        m_vigiadas.push_back(c);
        if (!m_iniciada) {
            m_iniciada = true;
            std::thread([this] { vigia(); }).detach();
        }
    }
    void retira(Vigiada *c)
    {
        std::lock_guard lock(m_mutex);
        m_vigiadas.erase(std::remove(m_vigiadas.begin(), m_vigiadas.end(), c), m_vigiadas.end());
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
        }
    }

    // Four times a second, for the rest of the process.
    void vigia()
    {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            const qint64 limite = qint64(silencioMaximoServidor()) * 1000;
            std::lock_guard lock(m_mutex);
            for (Vigiada *c : m_vigiadas) {
                const qint64 inicio = c->inicio.load();
                if (inicio == 0)
                    continue;
                const qint64 agora = agoraMs();
                std::lock_guard guard(c->mutex);
                if (!c->att || c->cortada)
                    continue;
                const qint64 sondaInicio = c->sondaInicio.load();
                bool congelado = false;
                if (!c->sonda) {
                    congelado = agora - inicio >= limite;
                } else if (sondaInicio != 0) {
                    congelado = agora - sondaInicio >= limite;
                } else if (agora - std::max(inicio, c->sondaResposta.load()) >= periodoSondaMs) {
                    if (c->sondando.joinable())
                        c->sondando.join();   // the last one answered: it has ended
                    c->sondaInicio = agora;
                    c->sondando = std::thread(sonda, c, c->api, c->sonda);
                }
                if (!congelado)
                    continue;
                c->cortada = true;
                cancela(c->api, c->att);
                if (c->sonda)
                    cancela(c->api, c->sonda);
            }
        }
    }

    std::mutex m_mutex;
    std::vector<Vigiada *> m_vigiadas;
    bool m_iniciada = false;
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
