#pragma once
// Errors of this program travel as exceptions of these types and become
// messages only at the window's edge: in the general error handler or in a
// command's own message.

#include <QString>
#include <stdexcept>
#include <vector>

namespace velix {

/// Base of every error this program raises. `className()` names the kind of
/// error as the error dialog shows it ("EConvertError", "EDatabaseError", ...).
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message, const QString &className = QStringLiteral("Exception"));
    QString message() const { return m_message; }
    QString className() const { return m_className; }
    /// What the user needs beyond the message (the places looked at, what to
    /// run); empty for most errors. The error dialog shows it under the message.
    QString details() const { return m_details; }
    void setDetails(const QString &details) { m_details = details; }

private:
    QString m_message;
    QString m_className;
    QString m_details;
};

/// A text that is not a valid number or date.
class ConvertError : public Error {
public:
    explicit ConvertError(const QString &message) : Error(message, QStringLiteral("EConvertError")) {}
};

/// Reading or writing one of the program's files failed.
class FileError : public Error {
public:
    explicit FileError(const QString &message) : Error(message, QStringLiteral("EInOutError")) {}
};

/// The database or the cached-dataset layer refused an operation. `codes`
/// are the database engine's error codes in the order it gave them (empty for
/// a refusal of the program's own layer); `engineText` is the engine's own
/// text when the message wraps it in words of the program's.
class DatabaseError : public Error {
public:
    explicit DatabaseError(const QString &message, const QString &className = QStringLiteral("EDatabaseError"))
        : Error(message, className) {}
    DatabaseError(const QString &message, std::vector<qint64> codes, const QString &engineText = QString(),
                  const QString &className = QStringLiteral("EDatabaseError"))
        : Error(message, className), m_codes(std::move(codes)), m_engineText(engineText) {}

    const std::vector<qint64> &codes() const { return m_codes; }
    bool hasCode(qint64 code) const;
    /// The engine's text: message() itself unless the message wraps it.
    QString engineText() const { return m_engineText.isEmpty() ? message() : m_engineText; }
    /// True when message() is the engine's text alone, with no words of ours.
    bool engineTextOnly() const { return !m_codes.empty() && m_engineText.isEmpty(); }

private:
    std::vector<qint64> m_codes;
    QString m_engineText;
};

/// Work stopped on request ("EAbort"): "Cancelar" in its status window
/// ("Operação interrompida."), or the program ending (a long command stopped
/// by ComandoExclusivo::verificaCancelamento(), platform/exclusivo.h, with
/// its own text). Not an error for the user: the command that started the
/// work catches it and returns quietly, as if the work had never begun.
class Interrupted : public Error {
public:
    Interrupted() : Interrupted(QStringLiteral("Operação interrompida.")) {}
    explicit Interrupted(const QString &message) : Error(message, QStringLiteral("EAbort")) {}
};

/// What the general error handler shows of an error nobody caught.
struct ErrorReport {
    QString message;   ///< the error's text
    QString kind;      ///< the name of the error's kind
    QString where;     ///< the command or event in which it happened
    QString details;   ///< the error's details() (empty: none)
};

/// Turns the exception in flight into a report; call only inside a catch block.
ErrorReport describeCurrentException(const QString &where);

/// The general error handler: shows the report of the exception in flight through
/// the modal seam. A refusal that carries only the database engine's own text
/// (English) is shown inside a Portuguese sentence that keeps the engine's text
/// as its detail. Call only inside a catch block. Never throws.
void reportCurrentException(const QString &where) noexcept;

/// Runs one command inside the general error handler. Whatever it throws is
/// reported and swallowed, so the program goes on. Returns true when the
/// command ended normally.
template <class F>
bool guarded(const QString &where, F &&command) noexcept
{
    try {
        command();
        return true;
    } catch (...) {
        reportCurrentException(where);
        return false;
    }
}

} // namespace velix
