/*
 * Runs a private Firebird server process for tests. start() builds a root folder in m_dir from
 * links to the system installation plus its own configuration, creates a security database with
 * isql-fb once, launches the server and polls until its port accepts connections. stop() and
 * kill() end the process, and the destructor calls stop(). startWhenPortFree() retries start()
 * while another server holds the port. portOpen() serves both for finding a busy port and for
 * detecting that the server is ready.
 */
#include "fbserver.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace velix::test {

bool portOpen(int port)
{
    // True only when a TCP connect to the loopback address on that port succeeds; any failure,
    // including of socket(), counts as closed.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return false;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(quint16(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(s);
    return ok;
}

int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    // Port 0 lets the kernel choose an unused port, which getsockname then reads back. The socket
    // is closed before returning, so the port can be taken again before the caller binds it; 0
    // means failure.
    addr.sin_port = 0;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    ::close(s);
    return port;
}

FbServer::FbServer(int listenPort) : m_port(listenPort) {}

QString FbServer::host() const
{
    return m_port == port ? QStringLiteral("127.0.0.1") : QStringLiteral("127.0.0.1/%1").arg(m_port);
}
FbServer::FbServer() = default;

FbServer::~FbServer()
{
    stop();
}

bool FbServer::running() const
{
    return m_process.state() != QProcess::NotRunning;
}

bool FbServer::start()
{
    const QString binary = QStringLiteral("/usr/sbin/firebird");
    if (!m_dir.isValid())
        return m_error = QStringLiteral("no temporary folder"), false;
    if (!QFile::exists(binary))
        return m_error = binary + QStringLiteral(" is missing: install firebird3.0-server (scripts/install-deps.sh)"), false;
    // Refuses a busy port: otherwise the readiness poll below would see the other server and
    // report success.
    if (portOpen(m_port))
        return m_error = QStringLiteral("port %1 is already in use (another Firebird server?)").arg(m_port), false;

    // Debian's Firebird root folder: plugins, character sets, messages.
    QString systemRoot;
    // Each architecture folder that has a Firebird 3.0 plugins folder is checked, and the last
    // match found wins.
    for (const QString &arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFile::exists(QStringLiteral("/usr/lib/%1/firebird/3.0/plugins").arg(arch)))
            systemRoot = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(arch);
    if (systemRoot.isEmpty())
        return m_error = QStringLiteral("Firebird's root folder /usr/lib/*/firebird/3.0 was not found"), false;

    // A root folder of our own: links to everything of the system's root but
    // the configuration files, which are ours, and the character-set folder,
    // which is copied (the server does not find the character sets through a
    // linked folder).
    const QString dir = m_dir.path();
    for (const QString &entry : QDir(systemRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString from = systemRoot + QLatin1Char('/') + entry;
        const QString to = dir + QLatin1Char('/') + entry;
        // Left out so that the firebird.conf written below is ours and databases.conf is absent.
        if (entry == QLatin1String("firebird.conf") || entry == QLatin1String("databases.conf"))
            continue;
        if (entry == QLatin1String("intl")) {
            QDir().mkpath(to);
            for (const QString &file : QDir(from).entryList(QDir::Files))
                QFile::copy(QFileInfo(from + QLatin1Char('/') + file).canonicalFilePath(), to + QLatin1Char('/') + file);
            continue;
        }
        QFile::link(from, to);
    }
    QDir().mkpath(dir + QStringLiteral("/lock"));
    QDir().mkpath(dataDir());
    {
        QFile conf(dir + QStringLiteral("/firebird.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return m_error = conf.errorString(), false;
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2/security3.fdb\n"
                                  "AuthServer = Srp\n"
                                  "UserManager = Srp\n")
                       .arg(m_port)
                       .arg(dir)
                       .toUtf8());
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), dir);
    // A lock folder of the server's own, kept apart from the one useProcessLockFolder sets for the
    // embedded engine in the test process.
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir + QStringLiteral("/lock"));
    // Removed so that inherited credentials cannot change which user isql-fb and the server act
    // as.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));

    // The server's own security database with SYSDBA / the built-in password,
    // made by the embedded engine under the private configuration (once).
    if (!QFile::exists(dir + QStringLiteral("/security3.fdb"))) {
        {
            QFile script(dir + QStringLiteral("/security.sql"));
            if (!script.open(QIODevice::WriteOnly))
                return m_error = script.errorString(), false;
            script.write(QStringLiteral("CREATE DATABASE '%1/security3.fdb';\n"
                                        "CREATE USER SYSDBA PASSWORD 'masterkey' USING PLUGIN Srp;\n"
                                        "COMMIT;\n")
                             .arg(dir)
                             .toUtf8());
        }
        QProcess isql;
        isql.setProcessEnvironment(env);
        isql.setProcessChannelMode(QProcess::MergedChannels);
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                               QStringLiteral("SYSDBA"), QStringLiteral("-i"), dir + QStringLiteral("/security.sql")});
        // A timeout, a crash or a non-zero exit all fail; the message joins isql's merged output
        // with QProcess's error text.
        if (!isql.waitForFinished(60000) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
            return m_error = QStringLiteral("creating the security database failed: ") + QString::fromLocal8Bit(isql.readAll())
                             + isql.errorString(),
                   false;
    }

    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The server ends with the test process, even when the test crashes.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(binary, {});
    if (!m_process.waitForStarted(10000))
        return m_error = QStringLiteral("%1 did not start: %2").arg(binary, m_process.errorString()), false;
    // Polls every 100 ms for up to 30 s, and stops early if the server process has already exited.
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (portOpen(m_port))
            return true;
        if (m_process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the server did not answer on port %1: %2").arg(m_port).arg(QString::fromLocal8Bit(m_process.readAll()));
    // Ends a server that started but never answered, so a failed start leaves no process running.
    stop();
    return false;
}

bool FbServer::startWhenPortFree(const char *who, int minutes)
{
    QElapsedTimer waiting;
    waiting.start();
    bool told = false;
    for (;;) {
        // If start() fails while the port is still free, the failure is the server's own and is
        // reported at once. If the port became busy in the meantime, another server took it, and
        // the loop keeps waiting.
        if (!portOpen(m_port)) {
            if (start())
                return true;
            if (!portOpen(m_port)) {
                std::fprintf(stderr, "%s: server: %s\n", who, qPrintable(error()));
                return false;
            }
        }
        // The limit is only checked between attempts, so the total wait may pass the given minutes
        // by up to one 10-second sleep.
        if (waiting.elapsed() > qint64(minutes) * 60 * 1000) {
            std::fprintf(stderr, "%s: port %d is still in use after %d minutes\n", who, m_port, minutes);
            return false;
        }
        // The waiting notice is printed once; later rounds only sleep 10 s.
        if (!told)
            std::fprintf(stderr, "%s: port %d is in use (another Firebird server): waiting for it\n", who, m_port);
        told = true;
        QThread::sleep(10);
    }
}

void FbServer::useAsServerRoot() const
{
    // Points KORVANTE_SERVER_DIR at the server's data folder for the code under test.
    qputenv("KORVANTE_SERVER_DIR", QFile::encodeName(dataDir()));
}

bool FbServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    // Unlike stop(), sends SIGKILL at once without asking the server to shut down, then waits up
    // to 10 s.
    m_process.kill();
    m_process.waitForFinished(10000);
    return m_process.state() == QProcess::NotRunning;
}

bool FbServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    // Asks for an orderly exit first and waits 15 s; only then kills and waits another 5 s.
    // Returns false if the process still runs.
    m_process.terminate();
    if (!m_process.waitForFinished(15000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    return m_process.state() == QProcess::NotRunning;
}

void runIsql(const QString &script, const QString &database)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), QStringLiteral("-password"),
                                        QStringLiteral("masterkey"), QStringLiteral("-i"), script, database});
    // QVERIFY and QVERIFY2 return from this void function and fail the running test, so a failure
    // stops here without throwing.
    QVERIFY(p.waitForFinished(60000));
    const QString saida = QString::fromLocal8Bit(p.readAll());
    QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(saida));
}

} // namespace velix::test
