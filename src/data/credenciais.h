#pragma once
// The account the program uses on a central Firebird server, and the file in
// which a pharmacy keeps it: velix6.conf.
//
// Where. The user's file, $XDG_CONFIG_HOME/korvante/velix6.conf (or
// ~/.config/korvante/velix6.conf), and the computer's,
// /etc/korvante/velix6.conf. The first of them that exists is read, whole; the
// other is then not looked at (the user's wins, no merging).
//
// Format (interpretaCredenciais). UTF-8 text, one setting per line,
// "chave = valor"; blanks around the key and the value are dropped, and a
// value may stand between double quotes to keep blanks of its own (the
// quotes are not part of it). Empty lines and lines whose first non-blank
// character is '#' or ';' are comments; a '#' inside a value is part of it.
// The keys (in any case):
//   usuario          the server account
//   senha            its password (a non-empty value)
//   papel            the role the connection asks for ("VELIX6")
//   compressao_rede  1: the wire compression to the server (the default), 0: none
//   pasta_servidor   the root folder on the server (/srv/korvante), in which
//                    dados/korvante.bd and interfacNN/korvante.bd lie there
// usuario and senha go together: both or neither. A file with no setting at
// all, a line without '=', an unknown key, a key given twice, an empty value,
// a value holding a control character, text that is not UTF-8, a NUL byte, or
// a file over 64 KiB is refused, with the line number; the refusal never
// quotes the line, so that no part of a password reaches a message.
//
// Who may read it. A file that its owner's group or anybody else can read is
// refused without being read (the user's file: "chmod 600"); the computer's
// file may be readable by its group (root:<the pharmacy's users>, "chmod 640"),
// never by everybody else. Who may change it: its owner only. A file that its
// group or anybody else can write is refused in the same way (the same
// "chmod" advice): whoever can change it can point the program at another
// server or account.
//
// Precedence (contaDoServidor): ISC_USER, ISC_PASSWORD and VELIX6_ROLE, when
// set and not empty, win over the file's usuario, senha and papel, each on its
// own; VELIX6_COMPRESSAO_REDE (0 or 1) over compressao_rede; KORVANTE_SERVER_DIR
// over pasta_servidor (data/udm.h). Without either,
// the server's administrator "sysdba" with the built-in password, no role,
// compression on.
//
// Only connections to a server use any of this; the embedded engine is
// opened as today, and the file is not even read then.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace velix {

/// What a credentials file says; a setting it leaves out stays empty.
struct Credenciais {
    std::optional<QString> usuario;
    std::optional<QString> senha;
    std::optional<QString> papel;
    std::optional<bool> compressaoRede;
    std::optional<QString> pastaServidor;
};

/// The text of a credentials file read by the rule above. Returns false with
/// `erro` (Portuguese, naming the line, never its content) when the text is
/// refused.
bool interpretaCredenciais(const QByteArray &texto, Credenciais &saida, QString &erro);

/// A credentials file to look for.
struct ArquivoCredenciais {
    QString caminho;
    bool doSistema = false;   ///< the computer's file (its group may read it)
};

/// The user's file, then the computer's (see above).
std::vector<ArquivoCredenciais> arquivosDeCredenciais();

/// A credentials file that exists but cannot be used: unreadable, readable by
/// others, or refused by the rule above. The message names the file and what
/// to do; it never holds a value of the file.
class CredenciaisInvalidas : public Error {
public:
    explicit CredenciaisInvalidas(const QString &mensagem) : Error(mensagem, QStringLiteral("ECredenciais")) {}
};

/// The file that was read: its settings, or nullopt when none of `arquivos`
/// exists. Throws CredenciaisInvalidas.
struct CredenciaisLidas {
    QString caminho;
    Credenciais credenciais;
};
std::optional<CredenciaisLidas> leCredenciais(const std::vector<ArquivoCredenciais> &arquivos);

/// The account a connection to a server uses, with where it came from.
struct ContaServidor {
    QString usuario;
    QString senha;
    QString papel;              ///< empty: no role
    bool compressaoRede = true;
    /// Where the account and its password come from, for messages ("A conta
    /// vem ..."): "do arquivo /home/ana/.config/korvante/velix6.conf", "da
    /// variável ISC_USER e da variável ISC_PASSWORD", ... Never a value.
    QString origem;
    /// Where the role comes from (empty without a role).
    QString origemPapel;
};

/// The wire compression VELIX6_COMPRESSAO_REDE asks for: "0" off, "1" on;
/// nothing when it is not set or holds anything else (the file's setting,
/// else on, then decides). The one rule for the variable.
std::optional<bool> compressaoDoAmbiente();

/// The account by the precedence above. Throws CredenciaisInvalidas.
ContaServidor contaDoServidor(const std::vector<ArquivoCredenciais> &arquivos = arquivosDeCredenciais());

/// The root folder on the server that the credentials file names (empty
/// when there is no file or it names none). Throws CredenciaisInvalidas.
QString pastaServidorDasCredenciais(const std::vector<ArquivoCredenciais> &arquivos = arquivosDeCredenciais());

/// The server administrator's account that is used when nothing else is set.
QString usuarioAdministrador();
QString senhaAdministrador();

} // namespace velix
