#pragma once
// The check of a station's set-up, "velix6 --verificar": what the program needs
// to start, reach its databases and run its commands, each point a line that
// says whether it holds and, when it does not, what to do. It changes nothing:
// it reads the settings file, looks for the report definition, opens the
// databases and reads their system tables, and commits no change.
//
// The points, in order (a point that cannot be checked because an earlier one
// failed is not listed; the earlier one already says what to do):
//   - the settings file KORVANTE.INI: where it was found, or the two places
//     looked at and the command that creates it;
//   - the report definition: <root>/RPT/VELIX6.rav, else the installed copy;
//   - with a central server (IP DO SERVIDOR CENTRAL): the server answers at its
//     address and port; the credentials file can be used; the server accepts
//     the account and its password; then for the pharmacy database and for
//     each station's interface database: it opens (and its character set is
//     one the program reads: NONE, WIN1252, ISO8859_1, UTF8), the role is
//     granted to the account, and the role holds every right the commands use
//     (direitosNecessarios(), read from RDB$USER_PRIVILEGES);
//   - without a server: both databases of this computer open, with their
//     character sets.
// The stations are those given; none given, every station of ESTACOES.

#include <QString>
#include <QStringList>

#include <vector>

namespace velix {

/// One point of the check.
struct ItemVerificacao {
    bool ok = false;
    QString texto;   ///< what was found, or what is wrong and what to do
};

/// Runs the check (see above). Reads the settings file itself (the settings'
/// globals keep what it read). Never throws: whatever goes wrong is a point.
std::vector<ItemVerificacao> verificaInstalacao(const QStringList &estacoes = {});

/// The points one a line, "✔ texto" or "✘ texto", each ending in a newline.
QString textoDaVerificacao(const std::vector<ItemVerificacao> &itens);

/// True when every point holds (and there is at least one).
bool verificacaoPassou(const std::vector<ItemVerificacao> &itens);

/// A right the program's commands use, granted to the role: the privilege
/// ('S' select, 'I' insert, 'U' update, 'D' delete), the table and, for an
/// update of some columns only, the column (empty: the whole table).
struct DireitoNecessario {
    char privilegio;
    const char *tabela;
    const char *coluna;
};

/// The rights of server/grants.sql (pharmacy database) and of
/// server/grants-interface.sql (a station's interface database).
const std::vector<DireitoNecessario> &direitosNecessarios(bool bancoDeInterface);

/// A right as the check names it: "SELECT em USUARIOS", "UPDATE (DESCRICAO) em DCB".
QString nomeDoDireito(const DireitoNecessario &d);

/// The host and port of an address of IP DO SERVIDOR CENTRAL ("192.168.0.10",
/// "192.168.0.10/3051", "servidor/3050"); the port is 3050 unless given.
/// False when the port given is not a number from 1 to 65535.
bool enderecoEPorta(const QString &endereco, QString &host, int &porta);

} // namespace velix
