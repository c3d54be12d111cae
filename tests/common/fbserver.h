#pragma once
// A Firebird server of the test's own on 127.0.0.1:3050 (the suites' port;
// a benchmark may give another), for the tests of the central-server route
// (host:path).
//
// start() prepares a private configuration folder (firebird.conf, a security
// database of its own whose SYSDBA password is the program's built-in one, a
// lock folder), then runs Debian's server binary /usr/sbin/firebird in the
// foreground as the current user with FIREBIRD pointing at that folder, and
// waits until port 3050 accepts connections. stop() (and the destructor)
// terminates it. The system's configuration and security database are not
// touched; no systemd service is used.
//
// The server holds the database files it opens exclusively: give it its own
// files, and do not open them with the embedded engine while it runs.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velix::test {

class FbServer {
public:
    FbServer();
    /// A server on `listenPort` instead of the suites' port.
    explicit FbServer(int listenPort);
    ~FbServer();

    /// Starts the server; false with error() when it could not be started
    /// (missing binary, port 3050 taken, no answer within 30 seconds).
    bool start();
    /// start(), but while another server holds port 3050 (another suite or
    /// benchmark on this machine) waits for the port, up to `minutes`;
    /// `who` names the caller in what it prints on stderr while waiting.
    bool startWhenPortFree(const char *who, int minutes = 30);
    /// Stops the server; true when it has ended. start() may run it again,
    /// on the same databases.
    bool stop();
    /// Ends the server at once (SIGKILL), as a crash or a power cut would.
    bool kill();
    /// The server's process id (0 when it does not run).
    qint64 pid() const { return m_process.processId(); }
    bool running() const;
    QString error() const { return m_error; }

    /// A folder the server can use for database files.
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    /// The pharmacy database as the program reaches it through this server
    /// once KORVANTE_SERVER_DIR is dataDir() (useAsServerRoot()):
    /// "127.0.0.1:<dataDir>/dados/korvante.bd".
    QString pharmacyDatabase() const { return host() + QLatin1Char(':') + dataDir() + QStringLiteral("/dados/korvante.bd"); }
    /// The server as a connection string names it: "127.0.0.1" on the
    /// suites' port, "127.0.0.1/<port>" on another.
    QString host() const;
    int listenPort() const { return m_port; }
    /// Points KORVANTE_SERVER_DIR at dataDir(), so that TDM("127.0.0.1") opens
    /// pharmacyDatabase().
    void useAsServerRoot() const;

    static constexpr int port = 3050;
    /// Another port for this server (before start(); tools that must not
    /// take the suites' port); its databases are then reached as
    /// "127.0.0.1/<port>:<path>".
    void setPort(int porta) { m_port = porta; }
    int currentPort() const { return m_port; }

private:
    int m_port = port;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};

/// Runs the isql script `script` (one of server/) on `database` ("host:path")
/// as the server's administrator, as the technician does; isql failing fails
/// the calling test with its output.
void runIsql(const QString &script, const QString &database);

/// True when something accepts TCP connections on 127.0.0.1:`port`.
bool portOpen(int port);

/// A TCP port on 127.0.0.1 that nothing listens on now (0 when none is found).
int freePort();

} // namespace velix::test
