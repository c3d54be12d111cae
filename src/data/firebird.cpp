#include "data/firebird.h"
#include "data/convert.h"
#include "data/credenciais.h"
#include "data/fbapi.h"
#include "data/fbbiblioteca.h"
#include "data/fbmessage.h"
#include "data/espera.h"
#include "data/fbtrabalhador.h"
#include "data/fbvigia.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <firebird/Interface.h>
#include <ibase.h>
#include <iberror.h>

#include <QFile>
#include <QHash>


#include <functional>
#include <mutex>
#include <optional>

using namespace Firebird;

namespace velix {
namespace {

using detail::bytesPerChar;
using detail::Chamada;
using detail::Vigiada;
using detail::ColumnInfo;
using detail::columnInfo;
using detail::FbApi;
using detail::loadLibrary;
using detail::fieldTypeOf;
using detail::readValue;
using detail::Status;
using detail::Trabalhador;
using detail::writeValue;

const unsigned char tpbEspera[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                   isc_tpb_wait, isc_tpb_lock_timeout, 1, Espera::segundosPorTentativa};
const unsigned char tpbSemEspera[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed, isc_tpb_rec_version,
                                      isc_tpb_nowait};

// The transaction parameters of every transaction: read committed, record
// version, read-write, waiting on a held row for at most one lock timeout
// (or not at all).
ITransaction *startTransaction(FbApi &api, IAttachment *att, bool espera = true)
{
    Status st(api);
    ITransaction *tra = espera ? att->startTransaction(&st, sizeof tpbEspera, tpbEspera)
                               : att->startTransaction(&st, sizeof tpbSemEspera, tpbSemEspera);
    st.check();
    return tra;
}

// The host of a location "host:path" ("" for a local one).
QString hostOf(const QString &location)
{
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 1)   // "C:\..." is a drive, not a host
        return QString();
    return location.left(colon);
}

void rollbackQuietly(FbApi &api, ITransaction *&tra)
{
    if (!tra)
        return;
    Status st(api);
    tra->rollback(&st);
    if (st.failed()) {
        st.clear();
        tra->release();
    }
    tra = nullptr;
}

// The connection parameters. `role` is asked for when not empty; the wire
// compression (`compress`) only with `remote`.
QByteArray dpbFor(FbApi &api, const QString &user, const QString &password, const QString *dbCharset,
                  bool remote = false, bool utf8 = false, const QString &role = QString(), bool compress = true)
{
    Status st(api);
    IXpbBuilder *dpb = api.util->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
    st.check();
    // Every string of the parameter block (the file name among them) is UTF-8,
    // so that neither side needs the connection's character set to read it.
    dpb->insertTag(&st, isc_dpb_utf8_filename);
    dpb->insertString(&st, isc_dpb_user_name, user.toUtf8().constData());
    dpb->insertString(&st, isc_dpb_password, password.toUtf8().constData());
    if (!role.isEmpty())
        dpb->insertString(&st, isc_dpb_sql_role_name, role.toUtf8().constData());
    // No transliteration: every text travels in its column's own character set
    // and is converted in fbmessage.cpp (textFromColumn / textForColumn). In a
    // UTF8 database the connection speaks UTF8, so that a literal of a
    // statement is compared with a column of another character set as the
    // same characters, and the server's messages quote values in UTF-8.
    dpb->insertString(&st, isc_dpb_lc_ctype, utf8 ? "UTF8" : "NONE");
    dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
    if (remote) {
        dpb->insertInt(&st, isc_dpb_connect_timeout, Espera::segundosConexao);
        // The protocol's packets travel zlib-compressed to a server (never to
        // the embedded engine) unless the account's settings turn it off
        // (compressao_rede = 0 in velix6.conf, VELIX6_COMPRESSAO_REDE=0).
        if (compress)
            dpb->insertString(&st, isc_dpb_config, "WireCompression=true");
    }
    if (dbCharset) {
        dpb->insertString(&st, isc_dpb_set_db_charset, dbCharset->toLatin1().constData());
        dpb->insertInt(&st, isc_dpb_page_size, 8192);
    }
    st.check();
    QByteArray bytes(reinterpret_cast<const char *>(dpb->getBuffer(&st)), dpb->getBufferLength(&st));
    dpb->dispose();
    st.check();
    return bytes;
}

QString envOr(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// A prepared statement with its input message layout.
struct Prepared {
    IStatement *statement = nullptr;
    IMessageMetadata *input = nullptr;
    std::vector<ColumnInfo> inputColumns;
    QByteArray inputBuffer;
    // The single row a statement with RETURNING gives, taken on its first run.
    IMessageMetadata *output = nullptr;
    std::vector<ColumnInfo> outputColumns;
    QByteArray outputBuffer;
};

} // namespace

// ---- SQLConnection ---------------------------------------------------------

struct SQLConnection::Impl {
    QString name;
    QString database;
    QString library = defaultClientLibrary();
    QString user;
    QString password;
    bool userSet = false;
    bool passwordSet = false;
    FbApi *api = nullptr;
    IAttachment *att = nullptr;
    ITransaction *scope = nullptr;
    bool semEspera = false;   ///< the scope's transaction does not wait on held rows
    quint64 statementsRun = 0;
    QHash<QString, Prepared> cache;
    Vigiada vigiada;
    bool vigiando = false;
    std::unique_ptr<Trabalhador> trabalhador;

    ~Impl()
    {
        if (vigiando)
            detail::retiraVigiada(&vigiada);
    }

    // Runs `f` (a call to the server) on the connection's own thread while
    // this thread waits (see Trabalhador), when the connection goes to a
    // server and a command on this thread shows the wait; else here.
    template <class F>
    auto aguarda(F &&f)
    {
        using R = decltype(f());
        if (!vigiando || !temAvisoDeProcessamento()) {
            return f();
        }
        if (!trabalhador)
            trabalhador = std::make_unique<Trabalhador>();
        std::optional<std::conditional_t<std::is_void_v<R>, int, R>> resultado;
        const std::function<void()> tarefa = [&] {
            if constexpr (std::is_void_v<R>) {
                f();
                resultado.emplace(0);
            } else {
                resultado.emplace(f());
            }
        };
        const qint64 inicio = detail::agoraMs();
        const auto espera = [&](qint64 ms) {
            if (ms < detail::periodoSondaMs)
                return;
            avisaProcessamento(int(ms / 1000), vigiada.sondaResposta.load() > inicio);
        };
        // A stop request cancels the statement on the server (the call then
        // returns with Firebird's "operation was cancelled").
        const auto cancela = [&] {
            std::lock_guard lock(vigiada.mutex);
            if (!vigiada.att)
                return;
            Status st(*api);
            vigiada.att->cancelOperation(&st, fb_cancel_raise);
        };
        trabalhador->executa(tarefa, espera, cancela);
        if constexpr (!std::is_void_v<R>)
            return std::move(*resultado);
    }
    /// The database's default character set is UTF8 (or UNICODE_FSS): the
    /// statement text and texts of character set NONE travel as UTF-8.
    bool dbUtf8 = false;
    /// The connection's character set is UTF8 (the database's default is
    /// UTF8, as learnt at the last connect to it).
    bool bancoUtf8 = false;

    FbApi &loadApi()
    {
        if (!api)
            api = &loadLibrary(library);
        return *api;
    }
    QString effectiveUser() const { return userSet ? user : envOr("ISC_USER", usuarioAdministrador()); }
    QString effectivePassword() const
    {
        return passwordSet ? password : envOr("ISC_PASSWORD", senhaAdministrador());
    }
    /// The account of the last connect (for the messages of refusals).
    ContaServidor conta;

    // The account of a connect: a server's from contaDoServidor(), the
    // embedded engine's as before; setUserName / setPassword win.
    ContaServidor contaDaConexao(bool remoto) const
    {
        ContaServidor c;
        if (remoto && !(userSet && passwordSet)) {
            c = contaDoServidor();
        } else {
            c.usuario = effectiveUser();
            c.senha = effectivePassword();
            c.origem = userSet ? QStringLiteral("do programa que abriu a conexão")
                               : QStringLiteral("da variável ISC_USER ou da conta de administrador");
            c.compressaoRede = compressaoDoAmbiente().value_or(true);
        }
        if (userSet)
            c.usuario = user;
        if (passwordSet)
            c.senha = password;
        return c;
    }

    void connect()
    {
        if (att)
            return;
        FbApi &a = loadApi();
        const bool remoto = !hostOf(database).isEmpty();
        conta = contaDaConexao(remoto);
        const QByteArray dpb = dpbFor(a, conta.usuario, conta.senha, nullptr, remoto, bancoUtf8, conta.papel,
                                      conta.compressaoRede);
        conta.senha.clear();   // kept no longer than needed
        Status st(a);
        IAttachment *attachment = a.provider->attachDatabase(&st, database.toUtf8().constData(),
                                                             unsigned(dpb.size()),
                                                             reinterpret_cast<const unsigned char *>(dpb.constData()));
        try {
            st.check();
        } catch (const DatabaseError &e) {
            traduzNaConexao(e);
        }
        att = attachment;
        // The probe's idle attachment (fbvigia.h), made with the same
        // parameters; a server that refuses it leaves the call's own bound.
        IAttachment *sonda = nullptr;
        if (remoto) {
            Status stSonda(a);
            sonda = a.provider->attachDatabase(&stSonda, database.toUtf8().constData(), unsigned(dpb.size()),
                                               reinterpret_cast<const unsigned char *>(dpb.constData()));
            if (stSonda.failed())
                sonda = nullptr;
        }
        {
            std::lock_guard lock(vigiada.mutex);
            vigiada.att = att;
            vigiada.sonda = sonda;
            vigiada.api = api;
            vigiada.cortada = false;
        }
        if (remoto && !vigiando) {
            detail::registraVigiada(&vigiada);
            vigiando = true;
        }
        try {
            Chamada chamada(vigiada);
            ITransaction *tra = startTransaction(*api, att);
            try {
                const QueryResult r = selectIn(
                    tra, QStringLiteral("SELECT RDB$CHARACTER_SET_NAME, CURRENT_ROLE FROM RDB$DATABASE"), {});
                commit(tra);
                const auto texto = [&](int coluna) {
                    return r.rows.empty() || r.rows[0][size_t(coluna)].isNull()
                               ? QString()
                               : r.rows[0][size_t(coluna)].textValue().trimmed();
                };
                const QString name = texto(0).toUpper();
                dbUtf8 = name == QLatin1String("UTF8") || name == QLatin1String("UNICODE_FSS");
                if (!conta.papel.isEmpty() && texto(1).compare(conta.papel, Qt::CaseInsensitive) != 0)
                    throw papelRecusado();
            } catch (...) {
                rollbackQuietly(*api, tra);
                throw;
            }
        } catch (const DatabaseError &e) {
            disconnect();
            traduzNaConexao(e);
        } catch (...) {
            disconnect();
            throw;
        }
        if (dbUtf8 != bancoUtf8) {
            // Attached in the other character set: again, in the right one.
            bancoUtf8 = dbUtf8;
            disconnect();
            connect();
        }
    }

    // The role asked for is not the connection's: Firebird 3 connects without
    // a role it does not know or did not grant to the account.
    DatabaseError papelRecusado() const
    {
        return DatabaseError(
            QStringLiteral("O servidor do banco de dados não deu à conta \"%1\" o papel \"%2\" no banco %3: esse "
                           "papel não existe nesse banco ou não foi concedido à conta.\nO papel vem %4.\nO técnico "
                           "cria o papel com os scripts server/grants.sql (banco da farmácia) e "
                           "server/grants-interface.sql (banco de cada estação) e o concede à conta, como "
                           "administrador do servidor:\n    GRANT %2 TO USER %1;")
                .arg(conta.usuario, conta.papel, database, conta.origemPapel));
    }

    // A refusal while connecting, in the words the user needs.
    [[noreturn]] void traduzNaConexao(const DatabaseError &e)
    {
        if (e.hasCode(isc_login) && !hostOf(database).isEmpty())
            throw DatabaseError(
                QStringLiteral("O servidor do banco de dados recusou a conta \"%1\" ao abrir %2: usuário ou senha "
                               "incorretos, ou a conta não existe nesse servidor.\nA conta e a senha vêm %3.\n"
                               "Confira-as com o técnico que instalou o servidor.\n\nMensagem do banco de dados "
                               "(Firebird):\n")
                        .arg(conta.usuario, database, conta.origem)
                    + e.engineText(),
                e.codes(), e.engineText());
        switch (causaDoErro(e)) {
        case CausaErro::ConexaoPerdida:
            throw ConexaoPerdida(QStringLiteral("Não foi possível conectar ao servidor do banco de dados (%1).").arg(database),
                                 QStringLiteral("Nada foi alterado. Verifique se o servidor está ligado e acessível "
                                                "pela rede e tente de novo."),
                                 e);
        case CausaErro::BancoDanificado: throw BancoDanificado(database, e);
        default: throw;
        }
    }

    // A refusal of a statement: a held row stays a DatabaseError for the
    // caller's retry; a lost connection drops ours; a damaged file is named.
    [[noreturn]] void traduz(const DatabaseError &e)
    {
        switch (causaDoErro(e)) {
        case CausaErro::ConexaoPerdida: {
            const bool cortada = vigiada.cortada;
            disconnect();
            if (cortada)
                throw ConexaoPerdida(
                    QStringLiteral("O servidor do banco de dados (%1) não respondeu por %2 segundos e a conexão foi "
                                   "encerrada.")
                        .arg(database)
                        .arg(silencioMaximoServidor()),
                    QStringLiteral("Nada do que este comando fazia foi gravado. Verifique o servidor e "
                                   "a rede e repita o comando: o programa se conecta de novo sozinho."),
                    e);
            throw ConexaoPerdida(QStringLiteral("A conexão com o servidor do banco de dados (%1) foi perdida.").arg(database),
                                 QStringLiteral("Nada do que este comando fazia foi gravado. Verifique se o servidor "
                                                "está ligado e acessível pela rede e repita o comando: o programa se "
                                                "conecta de novo sozinho."),
                                 e);
        }
        case CausaErro::BancoDanificado: throw BancoDanificado(database, e);
        case CausaErro::SemPermissao: throw AcessoNegado(conta.usuario, conta.papel, e);
        default: throw;
        }
    }

    void releasePrepared(Prepared &p)
    {
        Status st(*api);
        if (p.input)
            p.input->release();
        if (p.output)
            p.output->release();
        if (p.statement) {
            p.statement->free(&st);
            if (st.failed()) {
                st.clear();
                p.statement->release();
            }
        }
        p = Prepared();
    }

    void clearCache()
    {
        for (Prepared &p : cache)
            releasePrepared(p);
        cache.clear();
    }

    void disconnect() noexcept
    {
        if (!att)
            return;
        detail::encerraSonda(vigiada);
        clearCache();
        rollbackQuietly(*api, scope);
        // The watch may still cut this attachment while it is detached: it
        // keeps a reference of its own until the watch lets it go.
        att->addRef();
        Status st(*api);
        {
            Chamada chamada(vigiada);
            att->detach(&st);
        }
        if (st.failed()) {
            st.clear();
            att->release();
        }
        {
            std::lock_guard lock(vigiada.mutex);
            vigiada.att = nullptr;
        }
        att->release();
        att = nullptr;
    }

    // Runs `work(transaction)` in the scope's transaction, or in one of its own
    // that is committed afterwards (rolled back when `work` throws). A
    // statement refused by a held row is tried again (see firebird.h).
    template <class F>
    auto run(F &&work)
    {
        using R = decltype(runOnce(work));
        // The result of the attempt that was not refused by a held row.
        std::optional<std::conditional_t<std::is_void_v<R>, int, R>> resultado;
        std::optional<DatabaseError> retido;
        const auto tentativa = [&] {
            connect();
            try {
                if constexpr (std::is_void_v<R>) {
                    aguarda([&] {
                        Chamada chamada(vigiada);
                        runOnce(work);
                    });
                    resultado.emplace(0);
                } else {
                    resultado.emplace(aguarda([&] {
                        Chamada chamada(vigiada);
                        return runOnce(work);
                    }));
                }
                return true;
            } catch (const DatabaseError &e) {
                if (!e.engineTextOnly())
                    throw;   // ours, or already in the user's words
                if (causaDoErro(e) != CausaErro::Bloqueio)
                    traduz(e);
                retido.emplace(e);
                return false;
            }
        };
        if (!esperaLimitada(tentativa, [](bool feita) { return !feita; }, semEspera ? 1 : Espera::tentativas))
            throw RegistroEmUso(*retido);
        if constexpr (!std::is_void_v<R>)
            return std::move(*resultado);
    }

    // Starts a transaction; a connection found lost (the server restarted or
    // the network dropped it since the last command) is made again first,
    // since nothing has been done in it yet.
    ITransaction *iniciaTransacao(bool espera)
    {
        connect();
        try {
            Chamada chamada(vigiada);
            return startTransaction(*api, att, espera);
        } catch (const DatabaseError &e) {
            // A server that did not answer is not asked again at once.
            if (causaDoErro(e) != CausaErro::ConexaoPerdida || vigiada.cortada)
                traduz(e);
        }
        disconnect();
        connect();
        try {
            Chamada chamada(vigiada);
            return startTransaction(*api, att, espera);
        } catch (const DatabaseError &e) {
            traduz(e);
        }
    }

    template <class F>
    auto runOnce(F &&work)
    {
        if (scope)
            return work(scope);
        ITransaction *tra = iniciaTransacao(true);
        try {
            if constexpr (std::is_void_v<decltype(work(tra))>) {
                work(tra);
                commit(tra);
            } else {
                auto result = work(tra);
                commit(tra);
                return result;
            }
        } catch (...) {
            rollbackQuietly(*api, tra);
            throw;
        }
    }

    void commit(ITransaction *&tra)
    {
        Status st(*api);
        tra->commit(&st);
        st.check();
        tra = nullptr;
    }

    // The statement's text in the database's default character set, which its
    // string literals take. A NUL or a character Windows-1252 lacks is refused.
    QByteArray statementText(const QString &sql) const
    {
        if (sql.contains(QChar(0)))
            throw ConvertError(QStringLiteral("The statement holds a NUL character (U+0000) and was not run: %1")
                                   .arg(QString(sql).replace(QChar(0), QStringLiteral("\\0"))));
        const QByteArray bytes = detail::storableBytes(sql);
        return dbUtf8 ? sql.toUtf8() : bytes;
    }

    // The statement prepared once for this connection (kept until it closes).
    Prepared &cached(ITransaction *tra, const QString &sql);

    Prepared prepare(ITransaction *tra, const QString &sql, bool wantOutput = false)
    {
        Status st(*api);
        const QByteArray text = statementText(sql);
        Prepared p;
        p.statement = att->prepare(&st, tra, unsigned(text.size()), text.constData(), 3,
                                   wantOutput ? IStatement::PREPARE_PREFETCH_METADATA
                                              : IStatement::PREPARE_PREFETCH_INPUT_PARAMETERS);
        st.check();
        try {
            IMessageMetadata *in = p.statement->getInputMetadata(&st);
            st.check();
            const unsigned count = in->getCount(&st);
            st.check();
            bool allNullable = true;
            for (unsigned i = 0; i < count; ++i) {
                allNullable = allNullable && (in->isNullable(&st, i));
                st.check();
            }
            if (!allNullable) {
                IMetadataBuilder *b = in->getBuilder(&st);
                st.check();
                for (unsigned i = 0; i < count; ++i)
                    b->setType(&st, i, in->getType(&st, i) | 1u);
                in->release();
                in = b->getMetadata(&st);
                b->release();
                st.check();
            }
            p.input = in;
            for (unsigned i = 0; i < count; ++i)
                p.inputColumns.push_back(columnInfo(st, in, i));
            p.inputBuffer = QByteArray(int(in->getMessageLength(&st)), '\0');
            st.check();
        } catch (...) {
            releasePrepared(p);
            throw;
        }
        return p;
    }

    void bind(Prepared &p, ITransaction *tra, const std::vector<Value> &params)
    {
        if (params.size() != p.inputColumns.size())
            throw DatabaseError(QStringLiteral("The statement takes %1 parameters, %2 were given")
                                    .arg(p.inputColumns.size())
                                    .arg(params.size()));
        unsigned char *buf = reinterpret_cast<unsigned char *>(p.inputBuffer.data());
        for (size_t i = 0; i < params.size(); ++i)
            writeValue(*api, att, tra, p.inputColumns[i], buf, params[i], unsigned(i), dbUtf8);
    }

    // Runs a SELECT in `tra` and fetches all its rows.
    QueryResult selectIn(ITransaction *tra, const QString &sql, const std::vector<Value> &params);
};

SQLConnection::SQLConnection(const QString &connectionName) : d(std::make_unique<Impl>())
{
    d->name = connectionName;
}

SQLConnection::~SQLConnection()
{
    close();
}

QString SQLConnection::connectionName() const { return d->name; }

void SQLConnection::setDatabase(const QString &location)
{
    close();
    if (location != d->database)
        d->bancoUtf8 = false;
    d->database = location;
}

QString SQLConnection::database() const { return d->database; }

void SQLConnection::setLibraryName(const QString &library)
{
    if (library == d->library)
        return;
    close();
    d->library = library;
    d->api = nullptr;
}

QString SQLConnection::libraryName() const { return d->library; }

void SQLConnection::setUserName(const QString &user)
{
    d->user = user;
    d->userSet = true;
}


void SQLConnection::setPassword(const QString &password)
{
    d->password = password;
    d->passwordSet = true;
}

void SQLConnection::open() { d->connect(); }

void SQLConnection::close() { d->disconnect(); }

bool SQLConnection::connected() const { return d->att != nullptr; }

bool SQLConnection::inTransaction() const { return d->scope != nullptr; }

quint64 SQLConnection::statementsRun() const { return d->statementsRun; }

int SQLConnection::executeDirect(const QString &sql)
{
    return execute(sql, {});
}

Prepared &SQLConnection::Impl::cached(ITransaction *tra, const QString &sql)
{
    auto it = cache.find(sql);
    if (it == cache.end()) {
        if (cache.size() > 200)
            clearCache();
        it = cache.insert(sql, prepare(tra, sql));
    }
    return *it;
}

int SQLConnection::execute(const QString &sql, const std::vector<Value> &params, RowCount rows)
{
    return d->run([&](ITransaction *tra) {
        Prepared &p = d->cached(tra, sql);
        d->bind(p, tra, params);
        Status st(*d->api);
        ++d->statementsRun;
        p.statement->execute(&st, tra, p.input, p.inputBuffer.data(), nullptr, nullptr);
        st.check();
        if (rows == RowCount::NotAsked)
            return -1;
        const ISC_UINT64 affected = p.statement->getAffectedRecords(&st);
        st.check();
        return int(affected);
    });
}

std::vector<Value> SQLConnection::executeReturning(const QString &sql, const std::vector<Value> &params)
{
    return d->run([&](ITransaction *tra) {
        Prepared &p = d->cached(tra, sql);
        Status st(*d->api);
        if (!p.output) {
            IMessageMetadata *out = p.statement->getOutputMetadata(&st);
            st.check();
            p.output = out;
            const unsigned count = out->getCount(&st);
            st.check();
            for (unsigned i = 0; i < count; ++i)
                p.outputColumns.push_back(columnInfo(st, out, i));
            p.outputBuffer = QByteArray(int(out->getMessageLength(&st)), '\0');
            st.check();
        }
        d->bind(p, tra, params);
        ++d->statementsRun;
        p.statement->execute(&st, tra, p.input, p.inputBuffer.data(), p.output, p.outputBuffer.data());
        st.check();
        const unsigned char *buf = reinterpret_cast<const unsigned char *>(p.outputBuffer.constData());
        std::vector<Value> row;
        row.reserve(p.outputColumns.size());
        for (const ColumnInfo &c : p.outputColumns)
            row.push_back(readValue(*d->api, d->att, tra, c, buf, d->dbUtf8));
        return row;
    });
}

QueryResult SQLConnection::select(const QString &sql, const std::vector<Value> &params)
{
    return d->run([&](ITransaction *tra) { return d->selectIn(tra, sql, params); });
}

QueryResult SQLConnection::Impl::selectIn(ITransaction *tra, const QString &sql, const std::vector<Value> &params)
{
    Prepared p = prepare(tra, sql, true);
    IMessageMetadata *out = nullptr;
    IResultSet *cursor = nullptr;
    Status st(*api);
    try {
        bind(p, tra, params);
        out = p.statement->getOutputMetadata(&st);
        st.check();
        QueryResult result;
        const unsigned count = out->getCount(&st);
        st.check();
        std::vector<ColumnInfo> cols;
        for (unsigned i = 0; i < count; ++i) {
            const ColumnInfo c = columnInfo(st, out, i);
            cols.push_back(c);
            ResultColumn rc;
            rc.name = QString::fromUtf8(out->getAlias(&st, i));
            st.check();
            rc.type = fieldTypeOf(c);
            rc.size = (c.type == SQL_TEXT || c.type == SQL_VARYING) ? int(c.length) / bytesPerChar(c.charSet) : 0;
            rc.scale = c.scale < 0 ? -c.scale : 0;
            result.columns.push_back(rc);
        }
        QByteArray buffer(int(out->getMessageLength(&st)), '\0');
        st.check();
        ++statementsRun;
        cursor = p.statement->openCursor(&st, tra, p.input, p.inputBuffer.data(), out, 0);
        st.check();
        const unsigned char *buf = reinterpret_cast<const unsigned char *>(buffer.constData());
        while (cursor->fetchNext(&st, buffer.data()) == IStatus::RESULT_OK) {
            vigiada.inicio = detail::agoraMs();   // the server answers
            std::vector<Value> row;
            row.reserve(count);
            for (const ColumnInfo &c : cols)
                row.push_back(readValue(*api, att, tra, c, buf, dbUtf8));
            result.rows.push_back(std::move(row));
        }
        st.check();
        cursor->close(&st);
        cursor = nullptr;
        st.check();
        out->release();
        releasePrepared(p);
        return result;
    } catch (...) {
        if (cursor) {
            st.clear();
            cursor->close(&st);
            if (st.failed())
                cursor->release();
        }
        if (out)
            out->release();
        releasePrepared(p);
        throw;
    }
}

void SQLConnection::createDatabase(const QString &location, const QString &charset, const QString &library,
                                   const QString &user, const QString &password)
{
    FbApi &a = loadLibrary(library.isEmpty() ? defaultClientLibrary() : library);
    const QByteArray dpb = dpbFor(a, user.isEmpty() ? envOr("ISC_USER", usuarioAdministrador()) : user,
                                  password.isEmpty() ? envOr("ISC_PASSWORD", senhaAdministrador()) : password,
                                  &charset);
    Status st(a);
    IAttachment *att = a.provider->createDatabase(&st, location.toUtf8().constData(), unsigned(dpb.size()),
                                                  reinterpret_cast<const unsigned char *>(dpb.constData()));
    st.check();
    att->detach(&st);
    st.check();
}

// ---- TransactionScope ------------------------------------------------------

TransactionScope::TransactionScope(SQLConnection &connection, Modo modo) : m_connection(&connection)
{
    SQLConnection::Impl &d = *connection.d;
    if (d.scope)
        throw Error(QStringLiteral("%1: a transaction is already active").arg(d.name));
    d.scope = d.iniciaTransacao(modo == Modo::Espera);
    d.semEspera = modo == Modo::Nenhuma;
    m_active = true;
}

TransactionScope::TransactionScope(SQLConnection &connection, Junta) : m_connection(&connection), m_joined(true) {}

TransactionScope TransactionScope::joinOrBegin(SQLConnection &connection)
{
    if (connection.inTransaction())
        return TransactionScope(connection, Junta{});
    return TransactionScope(connection);
}

TransactionScope::TransactionScope(TransactionScope &&other) noexcept
    : m_connection(other.m_connection), m_active(other.m_active), m_joined(other.m_joined)
{
    other.m_active = false;
    other.m_joined = false;
}

TransactionScope::~TransactionScope()
{
    rollback();
}

void TransactionScope::commit()
{
    if (m_joined)
        return;
    if (!m_active)
        throw Error(QStringLiteral("The transaction has already ended"));
    SQLConnection::Impl &d = *m_connection->d;
    m_active = false;
    if (!d.scope)
        throw DatabaseError(QStringLiteral("%1: the connection was closed; the transaction was rolled back").arg(d.name));
    Status st(*d.api);
    d.aguarda([&] {
        Chamada chamada(d.vigiada);
        d.scope->commit(&st);
    });
    if (st.failed()) {
        const QString message = st.text();
        std::vector<qint64> codes = st.codes();
        st.clear();
        rollbackQuietly(*d.api, d.scope);
        d.semEspera = false;
        try {
            throw DatabaseError(message, std::move(codes));
        } catch (const DatabaseError &e) {
            d.traduz(e);
        }
    }
    d.scope = nullptr;
    d.semEspera = false;
}

void TransactionScope::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    SQLConnection::Impl &d = *m_connection->d;
    d.semEspera = false;
    if (d.api) {
        Chamada chamada(d.vigiada);
        rollbackQuietly(*d.api, d.scope);
    }
}

bool TransactionScope::active() const
{
    return (m_active || m_joined) && m_connection->d->scope != nullptr;
}

} // namespace velix
