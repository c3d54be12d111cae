/*
 * Sends many rows through one block statement whose text is cached process-wide. The cache is
 * keyed by the builder's one-row text and the block size and guarded by a mutex. EscritaEmBlocos
 * keeps a pointer into that cache. parametros lays out the row count, then the rows, then null
 * padding up to the fixed size. tenta runs a block and, when the database refuses it, passes the
 * refusal to umaAUma.
 */
#include "data/blocos.h"

#include "data/firebird.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace velix {
namespace {

// The statements' texts, once per builder and size for the whole process
// (connections of other threads build theirs too).
const QString &textoDoBloco(const MontaBloco &monta, int tamanho)
{
    // Entries are never erased, and std::map references survive later insertions, so the returned
    // reference, and hence m_texto, stays valid for the whole process.
    static std::mutex mutex;
    static std::map<std::pair<QString, int>, QString> textos;
    // A builder is told apart by its statement of one row.
    std::pair<QString, int> chave(monta(1), tamanho);
    // monta(1) for the key runs before the lock is taken; only the lookup and the build of a
    // missing text run under it.
    std::lock_guard lock(mutex);
    auto it = textos.find(chave);
    if (it == textos.end())
        it = textos.emplace(std::move(chave), monta(tamanho)).first;
    return it->second;
}

} // namespace

// For maximo 50: 100 rows is under 500, giving (50+7)/8 = 7; 500 rows gives 50; unknown (-1) gives
// 50. For maximo 1 the result is always 1.
int tamanhoDoBloco(int maximo, int linhas)
{
    if (linhas < 0 || linhas >= 10 * maximo)
        return maximo;
    return std::max(1, (maximo + 7) / 8);
}

EscritaEmBlocos::EscritaEmBlocos(SQLConnection &con, const MontaBloco &monta, int tamanho, int colunas,
                                 SeRetido seRetido)
    : m_con(con), m_tamanho(std::max(tamanho, 1)), m_colunas(colunas), m_seRetido(seRetido),
      m_texto(&textoDoBloco(monta, m_tamanho))
{
}

std::vector<Value> EscritaEmBlocos::parametros(const std::vector<std::vector<Value>> &linhas) const
{
    std::vector<Value> p;
    p.reserve(1 + size_t(m_tamanho) * size_t(m_colunas));
    p.push_back(Value::integer(qint64(linhas.size())));
    for (const std::vector<Value> &linha : linhas)
        p.insert(p.end(), linha.begin(), linha.end());
    // With tamanho 7, colunas 3 and 2 rows, 7 values are pushed and then resized to 22, so 15
    // default values pad the block.
    p.resize(1 + size_t(m_tamanho) * size_t(m_colunas));   // the padding: null rows
    return p;
}

template <class F>
bool EscritaEmBlocos::tenta(F &&bloco, const std::function<void(const std::exception_ptr &)> &umaAUma)
{
    // With no umaAUma, any exception goes straight to the caller.
    if (!umaAUma) {
        bloco();
        return true;
    }
    std::exception_ptr recusa;
    try {
        bloco();
        return true;
    } catch (const ConexaoPerdida &) {
        throw;   // every further row would fail alike
    } catch (const RegistroEmUso &) {
        if (m_seRetido == SeRetido::Propaga)
            throw;
        recusa = std::current_exception();
    } catch (const Error &) {
        // Refused part-way: nothing of the block was written.
        recusa = std::current_exception();
    }
    // Called after the catch has ended, with the refusal captured as an exception_ptr.
    umaAUma(recusa);
    return false;
}

std::optional<std::vector<Value>> EscritaEmBlocos::escreve(const std::vector<std::vector<Value>> &linhas,
                                                           const std::function<void(const std::exception_ptr &)> &umaAUma)
{
    std::optional<std::vector<Value>> resultado;
    // resultado stays empty when the block was refused and handed to umaAUma.
    tenta([&] { resultado = m_con.executeReturning(*m_texto, parametros(linhas)); }, umaAUma);
    return resultado;
}

bool EscritaEmBlocos::escreveSemRetorno(const std::vector<std::vector<Value>> &linhas,
                                        const std::function<void(const std::exception_ptr &)> &umaAUma)
{
    return tenta([&] { m_con.execute(*m_texto, parametros(linhas), SQLConnection::RowCount::NotAsked); }, umaAUma);
}

} // namespace velix
