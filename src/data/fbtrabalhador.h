#pragma once
// A thread of a connection's own that makes its calls to a server while the
// calling thread waits, shows that the server is working and lets a stop
// request cancel the call (firebird.h, "Busy or frozen"; espera.h,
// AvisoDeProcessamento). The thread starts with the first call and ends
// with the object.
// Internal to src/data.

#include <QtGlobal>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace velix::detail {

class Trabalhador {
public:
    Trabalhador() = default;
    ~Trabalhador();
    Trabalhador(const Trabalhador &) = delete;
    Trabalhador &operator=(const Trabalhador &) = delete;

    /// Runs `tarefa` on the thread; `espera(ms)` runs on the caller's thread
    /// every quarter of a second while it has not ended, with the
    /// milliseconds waited. When `espera` throws, `cancela` runs, the task is
    /// waited for to its end and the exception of `espera` goes on. An
    /// exception of `tarefa` goes on on the caller's thread.
    void executa(const std::function<void()> &tarefa, const std::function<void(qint64)> &espera,
                 const std::function<void()> &cancela);

private:
    void laco();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    const std::function<void()> *m_tarefa = nullptr;
    bool m_pronta = false;
    bool m_fim = false;
    std::exception_ptr m_erro;
    std::thread m_thread;
};

} // namespace velix::detail
