/*
 * Builds and fills real Firebird databases for tests. createDatabase makes an empty file, then
 * runs one half of the project's schema script on it. runSql cuts a script into statements with
 * statements() and executes each through a connection of its own; query and cell read results back
 * the same way. FbFixture's constructor creates the pharmacy and interface databases under a
 * TempFolders root and, for Demo, loads the demo scripts into both. Each entry point that opens a
 * connection first calls useProcessLockFolder, so the engine's lock folder is fixed before the
 * first connection.
 */
#include "fbfixture.h"

#include "platform/cp1252.h"
#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velix::test {
namespace {

// Splits a script into statements at ';' outside quotes and comments.
QStringList statements(const QString &script)
{
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        // A "--" comment outside quotes is skipped up to its newline, and only that newline is
        // kept. A ';' or an apostrophe inside the comment therefore never splits a statement or
        // flips the quote state.
        if (!quoted && c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        // Each apostrophe flips the state, so an escaped '' inside a literal flips twice and
        // leaves it quoted. The apostrophe itself is still kept in the statement.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char(';')) {
            // Empty pieces are dropped: "a;;b" gives only "a" and "b".
            if (!current.trimmed().isEmpty())
                out << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    // Text after the last ';' still becomes a statement, so a script need not end with ';'.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QString readUtf8(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1: %2").arg(file, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

void useProcessLockFolder()
{
    // Static, so the temporary folder lives until the process exits. The variable is only set when
    // it is missing, which leaves a caller's own setting in place.
    static QTemporaryDir lockDir;
    if (!qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(lockDir.path()));
}

void createDatabase(const QString &file, DbKind kind, const QString &charset)
{
    useProcessLockFolder();
    // "host:path" creates the file through that server; the folder is made here
    // (the tests' server runs on this computer).
    const qsizetype colon = file.indexOf(QLatin1Char(':'));
    const QString local = colon > 0 && !file.startsWith(QLatin1Char('/')) ? file.mid(colon + 1) : file;
    QDir().mkpath(QFileInfo(local).absolutePath());
    SQLConnection::createDatabase(file, charset);
    const QString schema = readUtf8(sourceDir() + QStringLiteral("/src/data/schema.sql"));
    // The line that starts with "-- Interface database" divides the script.
    const qsizetype split = schema.indexOf(QStringLiteral("\n-- Interface database"));
    if (split < 0)
        throw Error(QStringLiteral("schema.sql has no interface part"));
    // The pharmacy part ends just before the marker's newline; the interface part starts at that
    // newline.
    runSql(file, kind == DbKind::Pharmacy ? schema.left(split) : schema.mid(split));
}

void runSql(const QString &database, const QString &sql)
{
    useProcessLockFolder();
    SQLConnection con(QStringLiteral("fixture"));
    con.setDatabase(database);
    for (const QString &statement : statements(sql))
        con.executeDirect(statement);
}

void runScript(const QString &database, const QString &scriptFile)
{
    runSql(database, readUtf8(scriptFile));
}

QueryResult query(const QString &database, const QString &sql)
{
    useProcessLockFolder();
    SQLConnection con(QStringLiteral("fixture"));
    con.setDatabase(database);
    return con.select(sql);
}

QString cell(const FbFixture &db, const QString &sql)
{
    const QueryResult r = db.pharmacyQuery(sql);
    if (r.rows.empty() || r.rows[0][0].isNull())
        return QStringLiteral("<null>");
    const Value &v = r.rows[0][0];
    switch (v.kind()) {
    case Value::Kind::Text: return v.textValue();
    case Value::Kind::Integer: return QString::number(v.integerValue());
    case Value::Kind::Decimal: return v.decimalValue().toString();
    default: return QStringLiteral("<other>");
    }
}

FbFixture::FbFixture(const TempFolders &folders, Contents contents, const QString &charset, const QString &station)
    : m_pharmacy(folders.root() + QStringLiteral("/dados/korvante.bd")),
      m_interface(folders.root() + QStringLiteral("/interfac") + station + QStringLiteral("/korvante.bd"))
{
    createDatabase(m_pharmacy, DbKind::Pharmacy, charset);
    createDatabase(m_interface, DbKind::Interface, charset);
    if (contents == Demo) {
        runScript(m_pharmacy, sourceDir() + QStringLiteral("/tools/demo/pharmacy.sql"));
        runScript(m_interface, sourceDir() + QStringLiteral("/tools/demo/interface.sql"));
    }
}

} // namespace velix::test
