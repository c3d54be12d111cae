#pragma once
// Connections to Firebird databases, through the Firebird client library's own
// interface (firebird/Interface.h), loaded at run time.
//
// Client library. The folder named by the first line of <root>/CaminhoGDS.txt
// (at most 100 characters; a '/' is added unless the line ends in '/' or '\'),
// followed by "libfbclient.so.2"; a missing file or an empty first line gives
// "libfbclient.so.2", found by the system's library search. The library is
// loaded at the first connect. Before it is loaded, FIREBIRD_LOCK is set to
// <root>/.firebird-lock (created) unless it is already set, so that the
// embedded engine keeps its lock files in a folder the user owns, the same
// folder the set-up scripts use.
//
// Locations. A location without a host part ("/home/x/korvante/dados/korvante.bd")
// is opened in this process by Firebird's embedded engine; "host:path" connects
// over TCP to a Firebird server on that host.
//
// Every connection uses SQL dialect 3 and read-committed, record-version,
// read-write transactions that wait on a row held by another transaction for
// at most Espera::segundosPorTentativa (Firebird's lock timeout).
//
// Held rows. A statement refused because a row it needs is held or was just
// changed by another transaction (lock time-out, update conflict, a row
// deleted meanwhile) is tried again, in the same transaction (Firebird undoes
// a failed statement whole), up to Espera::tentativas times in all; between
// two attempts the waiting hook (defineAvisoDeEspera, data/espera.h) runs (the one loop of
// every such wait: esperaLimitada, data/espera.h), which repaints the
// window and lets a stop request (ComandoExclusivo) end the command. After the
// last attempt RegistroEmUso is thrown: about Espera::segundosMaximos seconds
// after the first. A TransactionScope made with Espera::Nenhuma does not wait
// and tries once.
//
// Lost connections. When the server cannot be reached any more (it stopped,
// the network dropped the connection, or it is frozen: see below), the
// connection is dropped on our side: ConexaoPerdida is thrown, the server
// rolls back what the connection had not committed, and the next statement
// connects again. A connect that gets no answer gives up after
// Espera::segundosConexao seconds.
//
// Busy or frozen (data/fbvigia.h). A connection to a server keeps a second,
// idle attachment. While a statement has waited 2 seconds (the probe's
// period) for its answer, the server is asked on that attachment, every 2
// seconds, whether it still answers (a trivial statement): a server that
// answers works on our statement and is waited for, however long; a probe
// not answered within silencioMaximoServidor() seconds (20: the bound) means
// a frozen server or network, and the connection is cut. While a command
// shows its progress panel (EsperaNoTermometro), a statement to a server runs
// on a thread of the connection's own and the panel says "O servidor está
// processando… (N s)" once the server has answered a probe; a stop request
// (SIGTERM, "Cancelar") cancels the statement on the server
// (fb_cancel_operation) and the command ends with Cancelado.
//
// Texts. The connection's character set is NONE: the server converts no text,
// every text column is read and written in its own character set. In a column
// of a single-byte set (NONE, WIN1252, ISO8859_1, ...) the stored bytes are the
// Windows-1252 bytes of the program's text, unchanged both ways (every byte
// 20-FF round-trips, also 80-9F in ISO8859_1). A UTF8 (or UNICODE_FSS) column
// holds the same text as UTF-8. The statement's text, with its literals, is
// sent in the database's default character set (UTF-8 in a UTF8 database,
// read from RDB$DATABASE at connect; Windows-1252 bytes otherwise), its length
// given, so that it is exactly the text built. A text that is sent - a
// parameter, a statement - must be Windows-1252 text without NUL: a character
// the code page lacks or a NUL throws ConvertError and nothing is run.
//
// DECIMAL values travel as exact scaled integers (velix::Decimal); TIME and
// TIMESTAMP values with their whole 1/10,000 s (Value::subMillisecond()).
//
// Transactions. With no TransactionScope active on a connection, every
// statement runs in a transaction of its own that is committed at once (a
// failed statement rolls its transaction back). While a TransactionScope is
// active, every statement, query, dataset open, apply and refresh on that
// connection runs in the scope's transaction.
//
// The account. A connection to a server uses the account of
// contaDoServidor() (data/credenciais.h: the credentials file velix6.conf,
// ISC_USER / ISC_PASSWORD / VELIX6_ROLE, else the administrator), asks for
// its role, and for the wire compression unless it is turned off there. A
// role the server did not give the account (no such role in the database, or
// not granted to it: Firebird then connects without any role) ends the
// connect with a Portuguese message that names the account, the role and
// where they come from. The embedded engine is opened as ISC_USER (else
// "sysdba"), without a role, and the credentials file is not read for it.
// setUserName() / setPassword() (tools and tests) take the place of both.
// Nothing of the password ever reaches a message.
//
// Errors: every failure (library not found, missing database file, refused
// connection, wrong password, statement the database refuses) throws
// velix::DatabaseError carrying Firebird's own message text and error codes;
// a held row, a lost connection, a damaged database file, a refused account
// and a statement refused for lack of rights throw the subclasses below (or
// a DatabaseError in our words), whose messages are Portuguese and keep
// Firebird's text as their detail; an unusable credentials file throws
// CredenciaisInvalidas (data/credenciais.h) before anything is sent.
//
// All of it is to be used from one thread at a time (the main, user-interface
// thread in the program).

#include "data/tabelas.h"
#include "platform/errors.h"
#include "data/value.h"

#include <QString>

#include <memory>
#include <vector>

namespace velix {

/// The bounds of waiting on the database (see above).
namespace Espera {
inline constexpr int segundosPorTentativa = 1;
inline constexpr int tentativas = 6;
inline constexpr int segundosMaximos = segundosPorTentativa * tentativas;
inline constexpr int segundosConexao = 10;
} // namespace Espera

/// The seconds the watch's probe may go without an answer from a server
/// before the connection is cut (see "Busy or frozen"): 20, or
/// VELIX6_SILENCIO_SERVIDOR when set (1 or more).
int silencioMaximoServidor();

/// What the program does about a refusal of the database.
enum class CausaErro {
    Outra,
    Bloqueio,          ///< a row held or changed meanwhile by another transaction
    ConexaoPerdida,    ///< the server cannot be reached any more
    BancoDanificado,   ///< the database file is damaged or not a database this engine opens
    SemPermissao,      ///< the account lacks a right the statement needs
};
CausaErro causaDoErro(const DatabaseError &e);

/// A row this command needs stayed held by another transaction for the whole
/// wait; the statement was not run.
class RegistroEmUso : public DatabaseError {
public:
    explicit RegistroEmUso(const DatabaseError &causa);
    RegistroEmUso(const QString &mensagem, const DatabaseError &causa);
};

/// The connection to the server was lost (or cut after a silence); nothing of
/// the open transaction was committed. The next statement connects again.
class ConexaoPerdida : public DatabaseError {
public:
    ConexaoPerdida(const QString &mensagem, const DatabaseError &causa);
    /// `oQueHouve` (what happened to the connection), a line break, then
    /// `gravado` (what is stored and what to do), then Firebird's text.
    ConexaoPerdida(const QString &oQueHouve, const QString &gravado, const DatabaseError &causa);
    /// What happened to the connection, without what is stored (the first
    /// part of the message).
    QString oQueHouve() const { return m_oQueHouve; }

private:
    QString m_oQueHouve;
};

/// The database file cannot be read as a database.
class BancoDanificado : public DatabaseError {
public:
    BancoDanificado(const QString &local, const DatabaseError &causa);
};

/// The server refused a statement because the connection's account (with
/// its role) lacks a right it needs: the message says in Portuguese what was
/// refused ("alterar a tabela PEDIDOS") and for which account. The statement
/// changed nothing; the command's transaction is rolled back as for any error.
class AcessoNegado : public DatabaseError {
public:
    AcessoNegado(const QString &usuario, const QString &papel, const DatabaseError &causa);
};

/// What a refusal for lack of rights refused, in Portuguese ("alterar a tabela
/// PEDIDOS"), from Firebird's text ("no permission for UPDATE access to TABLE
/// PEDIDOS"); empty when the text says no more.
QString operacaoRecusada(const QString &textoDoFirebird);

/// The client library's file name as <root>/CaminhoGDS.txt gives it (see above).
/// Throws FileError when the file exists but cannot be read.
QString clientLibraryFromFile();

/// The name of the client library loaded when none is set: "libfbclient.so.2".
QString defaultClientLibrary();

/// One column of a result: its name and the kind of value it carries.
struct ResultColumn {
    QString name;        ///< the column's name (alias when the statement gives one)
    FieldType type;      ///< Text, FixedText, Integer, Decimal, Float, Date, Time, Timestamp or Blob
    int size = 0;        ///< characters, for Text and FixedText
    int scale = 0;       ///< digits after the point, for Decimal
};

/// All rows of a SELECT, fetched at once; blobs are fetched whole.
struct QueryResult {
    std::vector<ResultColumn> columns;
    std::vector<std::vector<Value>> rows;
};

class TransactionScope;

/// A connection to one database (DM.sqlcon1, DM2.SQLConnection1). Created
/// disconnected; the first statement connects it, and it stays connected until
/// close() or destruction.
class SQLConnection {
public:
    explicit SQLConnection(const QString &connectionName);
    ~SQLConnection();
    SQLConnection(const SQLConnection &) = delete;
    SQLConnection &operator=(const SQLConnection &) = delete;

    QString connectionName() const;

    /// The database location ("host:path" or a local path). Setting it
    /// disconnects the connection.
    void setDatabase(const QString &location);
    QString database() const;

    /// The client library to load (a file name or a full path). Only the first
    /// connect of a connection loads it; the default is defaultClientLibrary().
    void setLibraryName(const QString &library);
    QString libraryName() const;

    /// User and password sent with every connect instead of the account
    /// described above (tools and tests).
    void setUserName(const QString &user);
    void setPassword(const QString &password);

    /// Connects now (nothing happens when already connected).
    void open();
    /// Disconnects; rolls back an active scope's transaction. Never throws.
    void close();
    bool connected() const;

    /// Runs a statement that returns no rows ("DELETE FROM VELIX6 where ...");
    /// returns the number of rows it changed.
    int executeDirect(const QString &sql);

    /// Whether execute() asks how many rows the statement changed: through a
    /// server, that question is a round trip of its own.
    enum class RowCount { Asked, NotAsked };

    /// Runs a statement with '?' parameters taking `params` in order; returns
    /// the number of rows it changed, or -1 when `rows` is NotAsked. Values
    /// are passed exactly (no quoting).
    int execute(const QString &sql, const std::vector<Value> &params = {}, RowCount rows = RowCount::Asked);

    /// Runs a statement that gives back one row ("INSERT ... RETURNING ...")
    /// and returns that row's values, in the clause's order; prepared once
    /// like execute().
    std::vector<Value> executeReturning(const QString &sql, const std::vector<Value> &params = {});

    /// Runs a SELECT (with '?' parameters when given) and fetches all its rows.
    QueryResult select(const QString &sql, const std::vector<Value> &params = {});

    /// True while a TransactionScope is active on this connection.
    bool inTransaction() const;

    /// Statements executed or opened on this connection so far (each one
    /// waits for a round trip through a server; fetches and prepares are not
    /// counted). For tests and benchmarks that count a command's statements.
    quint64 statementsRun() const;

    /// Creates an empty database at `location` with the default character set
    /// `charset` ("WIN1252", "NONE", "ISO8859_1", "UTF8"), dialect 3, page size 8192, through the
    /// client library `library` (empty: the default). For set-up tools and
    /// tests; the program itself creates no database.
    static void createDatabase(const QString &location, const QString &charset,
                               const QString &library = QString(),
                               const QString &user = QString(), const QString &password = QString());

    struct Impl;

private:
    friend class TransactionScope;
    std::unique_ptr<Impl> d;
};

/// A transaction of its own for a command: every statement, query, dataset
/// open, apply and refresh on `connection` runs in it until commit() or the
/// scope's end. commit() makes all of it permanent; a scope that ends without
/// commit() (an exception, an early return) rolls all of it back. One scope
/// per connection at a time (a second one throws Error).
///
/// Never hold a scope open across a modal dialog: end (commit or roll back)
/// before any message box, question or preview is shown, so that no lock is
/// held while the program waits for the user.
class TransactionScope {
public:
    enum class Modo { Espera, Nenhuma };
    /// `modo` Nenhuma: a held row refuses a statement at once (no wait, no
    /// second attempt).
    explicit TransactionScope(SQLConnection &connection, Modo modo = Modo::Espera);
    /// The transaction running on `connection` when a scope is active there
    /// (this scope then joins it: its commit() and its end do nothing, the
    /// running scope's owner ends it), otherwise a new one of its own.
    static TransactionScope joinOrBegin(SQLConnection &connection);
    ~TransactionScope();
    TransactionScope(const TransactionScope &) = delete;
    TransactionScope &operator=(const TransactionScope &) = delete;
    /// Hands the transaction over: `other` is left ended (its end does nothing).
    TransactionScope(TransactionScope &&other) noexcept;
    TransactionScope &operator=(TransactionScope &&) = delete;

    /// Commits; throws DatabaseError when the database refuses (the scope is
    /// then rolled back and ended).
    void commit();
    /// Rolls back now; never throws.
    void rollback();
    bool active() const;

private:
    struct Junta {};
    TransactionScope(SQLConnection &connection, Junta);

    SQLConnection *m_connection;
    bool m_active = false;
    bool m_joined = false;
};

} // namespace velix
