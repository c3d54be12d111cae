/*
 * Runs the installation check as a sequence of steps, each appending a passed or failed line to a
 * Verificacao, and stops early when later steps could not be checked. verificaInstalacao reads the
 * settings and looks for the report definition. It then either opens the local databases, or
 * probes the central server's port with a raw non-blocking socket, loads the account and opens the
 * pharmacy database with it. verificaBanco does the work for one database: open, character set,
 * then the role's existence, its grant and its rights compared with the table from
 * direitosNecessarios. Station databases are checked after the pharmacy one, because their list
 * may come from its ESTACOES table.
 */
#include "utilities/verificacao.h"

#include "data/columnvalue.h"
#include "data/credenciais.h"
#include "data/firebird.h"
#include "data/udm.h"
#include "platform/paths.h"
#include "report/uRM.h"
#include "settings/configuracoes.h"

#include <QFileInfo>
#include <QSet>

#include <ibase.h>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velix {
namespace {

// Named in every hint that sends the user to the central computer, so the command text is written
// once.
const QString comandoServidor = QStringLiteral("sudo velix6-servidor (veja man velix6-servidor)");

// Collects the points in the order the steps run; certo and errado differ only in the ok flag, and
// the list is what verificaInstalacao returns.
struct Verificacao {
    std::vector<ItemVerificacao> itens;
    void certo(const QString &t) { itens.push_back({true, t}); }
    void errado(const QString &t) { itens.push_back({false, t}); }
};

/// True when something accepts a TCP connection at host:porta within
/// `segundos`.
bool respondeNaPorta(const QString &host, int porta, int segundos)
{
    // AF_UNSPEC lets getaddrinfo return both IPv4 and IPv6 addresses for a name; SOCK_STREAM
    // restricts them to TCP.
    addrinfo dicas{};
    dicas.ai_family = AF_UNSPEC;
    dicas.ai_socktype = SOCK_STREAM;
    addrinfo *lista = nullptr;
    // A name that does not resolve counts as not responding; lista stays null then, so there is
    // nothing to free.
    if (getaddrinfo(host.toLocal8Bit().constData(), QByteArray::number(porta).constData(), &dicas, &lista) != 0)
        return false;
    bool responde = false;
    // Tries each resolved address until one answers; the timeout applies to each address, so a
    // name with two silent addresses can take twice `segundos`.
    for (addrinfo *a = lista; a && !responde; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0)
            continue;
        // Non-blocking, so connect returns at once and the wait is bounded by poll rather than by
        // the system's own connect timeout.
        fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
        if (::connect(s, a->ai_addr, a->ai_addrlen) == 0) {
            responde = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{s, POLLOUT, 0};
            if (poll(&p, 1, segundos * 1000) == 1) {
                int erro = 0;
                socklen_t n = sizeof erro;
                responde = getsockopt(s, SOL_SOCKET, SO_ERROR, &erro, &n) == 0 && erro == 0;
            }
        }
        ::close(s);
    }
    freeaddrinfo(lista);
    return responde;
}

QString texto(const Value &v)
{
    // A null column and a blank one both give an empty string; trimming drops the padding of
    // fixed-length text so names compare equal to their plain form.
    return v.isNull() ? QString() : columnText(v).trimmed();
}

/// The database's default character set, and whether the program reads it.
QString conjuntoDeCaracteres(SQLConnection &con, bool &aceito)
{
    const QueryResult r =
        con.select(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    // No row and an empty name both become NONE; upper-casing makes the set lookup below
    // independent of how the name is stored.
    QString nome = r.rows.empty() ? QString() : texto(r.rows[0][0]).toUpper();
    if (nome.isEmpty())
        nome = QStringLiteral("NONE");
    // Built once on the first call; NONE is listed so a database with no declared character set
    // passes.
    static const QSet<QString> aceitos = {QStringLiteral("NONE"), QStringLiteral("WIN1252"),
                                          QStringLiteral("ISO8859_1"), QStringLiteral("UTF8"),
                                          QStringLiteral("UNICODE_FSS")};
    aceito = aceitos.contains(nome);
    return nome;
}

/// What the engine said, without our words around it.
QString textoDoBanco(const DatabaseError &e)
{
    // The engine's text may span lines; joining them keeps each point on one line of the report.
    return e.engineText().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

/// One database: opens it (as `conta` without a role when there is a server),
/// then with a role checks the grant and the role's rights. Returns false when
/// it did not open.
bool verificaBanco(Verificacao &v, const QString &nome, const QString &local, const ContaServidor *conta,
                   bool bancoDeInterface, const QString &dicaAusente, SQLConnection *aberta = nullptr)
{
    // Used only when no open connection is passed; otherwise the caller's connection is checked
    // and its settings are left alone.
    SQLConnection propria(QStringLiteral("verificacao"));
    SQLConnection &con = aberta ? *aberta : propria;
    if (!aberta) {
        con.setDatabase(local);
        // Without an account no user or password is set, as for the databases of this computer.
        if (conta) {
            con.setUserName(conta->usuario);
            con.setPassword(conta->senha);
        }
    }
    bool aceito = false;
    QString conjunto;
    try {
        // A failure to open, or to read the character set right after, is reported with the
        // caller's hint appended and makes the caller skip what depends on this database.
        con.open();
        conjunto = conjuntoDeCaracteres(con, aceito);
    } catch (const DatabaseError &e) {
        v.errado(QStringLiteral("%1 (%2) não abre: %3.%4").arg(nome, local, textoDoBanco(e), dicaAusente));
        return false;
    }
    if (aceito)
        v.certo(QStringLiteral("%1 (%2) abre; conjunto de caracteres %3.").arg(nome, local, conjunto));
    else
        v.errado(QStringLiteral("%1 (%2) abre, mas o seu conjunto de caracteres %3 não é um dos que o VELIX6 lê "
                                "(NONE, WIN1252, ISO8859_1, UTF8).")
                     .arg(nome, local, conjunto));
    // Without an account or a role, the check of this database ends at opening and reading its
    // character set.
    if (!conta || conta->papel.isEmpty())
        return true;

    // Upper-cased because the system tables hold unquoted role and user names in upper case, so a
    // role written in lower case in the credentials still matches.
    const QString papel = conta->papel.toUpper();
    const QString usuario = conta->usuario.toUpper();
    try {
        const bool existe =
            !con.select(QStringLiteral("SELECT 1 FROM RDB$ROLES WHERE RDB$ROLE_NAME = ?"), {Value::text(papel)})
                 .rows.empty();
        // The grant query runs only when the role exists; a row with privilege 'M' for this user
        // and role is what the check takes as the grant.
        const bool concedido =
            existe
            && !con.select(QStringLiteral("SELECT 1 FROM RDB$USER_PRIVILEGES WHERE RDB$USER = ? AND "
                                          "RDB$RELATION_NAME = ? AND RDB$PRIVILEGE = 'M'"),
                           {Value::text(usuario), Value::text(papel)})
                    .rows.empty();
        // The script named in the hints depends on which kind of database is being checked.
        const QString script = bancoDeInterface ? QStringLiteral("server/grants-interface.sql")
                                                : QStringLiteral("server/grants.sql");
        if (!existe) {
            v.errado(QStringLiteral("O papel %1 não existe no %2. No computador central, rode %3 (ele aplica %4).")
                         .arg(papel, nome.toLower(), comandoServidor, script));
            // Returns true even on these failures: the database opened, so the caller goes on to
            // the other databases.
            return true;
        }
        if (!concedido) {
            v.errado(QStringLiteral("O papel %1 não foi concedido à conta \"%2\" no %3. No computador central, rode "
                                    "%4, ou como SYSDBA: GRANT %1 TO USER %2;")
                         .arg(papel, conta->usuario, nome.toLower(), comandoServidor));
            return true;
        }
        v.certo(QStringLiteral("Papel %1 concedido à conta \"%2\" no %3.").arg(papel, conta->usuario, nome.toLower()));

        // The role's rights: a grant on the whole table covers its columns.
        QSet<QString> tem;
        // Every right held by the role, each kept as a key privilege|table|column; a grant on a
        // whole table has no column, so its key ends in the separator.
        const QueryResult r = con.select(
            QStringLiteral("SELECT RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$USER_PRIVILEGES "
                           "WHERE RDB$USER = ? AND RDB$USER_TYPE = 13"),
            {Value::text(papel)});
        for (const auto &row : r.rows)
            tem.insert(texto(row[0]) + QLatin1Char('|') + texto(row[1]) + QLatin1Char('|') + texto(row[2]));
        QStringList faltam;
        const auto &lista = direitosNecessarios(bancoDeInterface);
        for (const DireitoNecessario &d : lista) {
            // Example: {'U', "DCB", "DESCRICAO"} gives base "U|DCB|", satisfied by the whole-table
            // key "U|DCB|" or by the column key "U|DCB|DESCRICAO". A right with no column can only
            // match the whole-table key.
            const QString base = QChar::fromLatin1(d.privilegio) + QLatin1Char('|') + QLatin1String(d.tabela)
                                 + QLatin1Char('|');
            if (!tem.contains(base) && !(d.coluna[0] && tem.contains(base + QLatin1String(d.coluna))))
                faltam << nomeDoDireito(d);
        }
        // The success line states the count of required rights, 28 for the pharmacy database and 4
        // for an interface database; with more than one missing, the %1 turns Falta into Faltam.
        if (faltam.isEmpty())
            v.certo(QStringLiteral("O papel %1 tem no %2 os %3 direitos que os comandos usam.")
                        .arg(papel, nome.toLower())
                        .arg(lista.size()));
        else
            v.errado(QStringLiteral("Falta%1 ao papel %2 no %3: %4. No computador central, rode de novo %5 "
                                    "(ele aplica %6).")
                         .arg(faltam.size() > 1 ? QStringLiteral("m") : QString(), papel, nome.toLower(),
                              faltam.join(QStringLiteral("; ")), comandoServidor, script));
    } catch (const Error &e) {
        // Any error while reading the system tables becomes one failed point; the database still
        // counts as opened.
        v.errado(QStringLiteral("Não foi possível ler os direitos do papel %1 no %2: %3")
                     .arg(papel, nome.toLower(), e.message()));
    }
    return true;
}

/// The stations of ESTACOES, read as the program reads them (through a server:
/// the account with its role); false with `erro` when they cannot be read.
bool estacoesDoBanco(const QString &local, QStringList &estacoes, QString &erro)
{
    // Sets only the database, with no user or password, unlike the connections verificaBanco opens
    // with an account.
    SQLConnection con(QStringLiteral("verificacao"));
    con.setDatabase(local);
    try {
        // DISTINCT lists a station once even when several users share it, ORDER BY 1 keeps the
        // report's order stable, and blank or null stations are skipped.
        for (const auto &row : con.select(QStringLiteral("SELECT DISTINCT ESTACAO FROM ESTACOES ORDER BY 1")).rows)
            if (!texto(row[0]).isEmpty())
                estacoes << texto(row[0]);
    } catch (const Error &e) {
        erro = e.message();
        return false;
    }
    return true;
}

/// The stations to check: those asked for, else those of ESTACOES; a point
/// when there are none.
QStringList estacoesAVerificar(Verificacao &v, const QStringList &pedidas, const QString &local)
{
    // Stations given on the command line are used as given, without reading ESTACOES or checking
    // that they exist there.
    if (!pedidas.isEmpty())
        return pedidas;
    QStringList estacoes;
    QString erro;
    if (!estacoesDoBanco(local, estacoes, erro))
        v.errado(QStringLiteral("Os bancos das estações não foram verificados: a tabela ESTACOES não pôde ser lida "
                                "(%1). Indique a estação: velix6 --verificar 01")
                     .arg(erro));
    else if (estacoes.isEmpty())
        v.errado(QStringLiteral("A tabela ESTACOES do banco da farmácia não tem estações: o sistema da farmácia "
                                "cadastra cada estação e o seu usuário."));
    // On either failure the list is empty, so the caller's loop over stations checks nothing
    // further.
    return estacoes;
}

} // namespace

bool enderecoEPorta(const QString &endereco, QString &host, int &porta)
{
    const qsizetype barra = endereco.indexOf(QLatin1Char('/'));
    host = (barra < 0 ? endereco : endereco.left(barra)).trimmed();
    // Set before the slash test so an address without a port yields the default.
    porta = 3050;
    if (barra < 0)
        return true;
    bool ok = false;
    porta = endereco.mid(barra + 1).trimmed().toInt(&ok);
    return ok && porta >= 1 && porta <= 65535;
}

const std::vector<DireitoNecessario> &direitosNecessarios(bool bancoDeInterface)
{
    // Static tables built on first use; the returned reference stays valid for the whole run. An
    // empty column string means the right covers the whole table.
    static const std::vector<DireitoNecessario> farmacia = {
        {'S', "USUARIOS", ""},   {'S', "ESTACOES", ""}, {'S', "TABLAB", ""},   {'S', "PEDIDOS", ""},
        {'S', "PEDIFORM", ""},   {'S', "COMPEDID", ""}, {'S', "COMPONEN", ""}, {'S', "DCB", ""},
        {'S', "DADOSGER", ""},   {'S', "VELIX6", ""},   {'I', "VELIX6", ""},   {'D', "VELIX6", ""},
        {'U', "PEDIFORM", "QDE_CAPS_PRESCRITA"},        {'U', "DCB", "DESCRICAO"},
        {'U', "DADOSGER", "SECRETARIA_SAUDE"},          {'U', "DADOSGER", "AUTORIDADE_SANITARIA"},
        {'U', "DADOSGER", "FIRMA"},                     {'U', "DADOSGER", "ENDERECO"},
        {'U', "DADOSGER", "NLICENCA_FUNC"},             {'U', "DADOSGER", "FARMACEUTICO"},
        {'U', "DADOSGER", "CRF_Q"},                     {'U', "DADOSGER", "MES"},
        {'U', "DADOSGER", "EXERCICIO"},                 {'U', "DADOSGER", "CGC"},
        {'I', "DADOSGER", ""},
        {'S', "VELIX6_ENTREGA", ""}, {'I', "VELIX6_ENTREGA", ""}, {'G', "GEN_VELIX6_ENTREGA", ""},
    };
    static const std::vector<DireitoNecessario> interface = {
        {'S', "PERIODO", ""},
        {'I', "PERIODO", ""},
        {'U', "PERIODO", "DATAINICIAL"},
        {'U', "PERIODO", "DATAFINAL"},
    };
    return bancoDeInterface ? interface : farmacia;
}

// Example: {'U', "DCB", "DESCRICAO"} gives "UPDATE (DESCRICAO) em DCB"; an unknown privilege
// letter is shown as the letter itself.
QString nomeDoDireito(const DireitoNecessario &d)
{
    QString op;
    switch (d.privilegio) {
    case 'S': op = QStringLiteral("SELECT"); break;
    case 'I': op = QStringLiteral("INSERT"); break;
    case 'U': op = QStringLiteral("UPDATE"); break;
    case 'D': op = QStringLiteral("DELETE"); break;
    case 'G': op = QStringLiteral("USAGE"); break;
    default: op = QChar::fromLatin1(d.privilegio); break;
    }
    // Tests the first character because an empty C string marks a whole-table right.
    if (d.coluna[0])
        op += QStringLiteral(" (") + QLatin1String(d.coluna) + QLatin1Char(')');
    return op + QStringLiteral(" em ") + QLatin1String(d.tabela);
}

// Each step that fails returns the points gathered so far, since the later steps need what it
// checks.
std::vector<ItemVerificacao> verificaInstalacao(const QStringList &estacoesPedidas)
{
    Verificacao v;
    const QString criaConfiguracoes =
        QStringLiteral("velix6-estacao --servidor ENDEREÇO-DO-SERVIDOR --estacao NN");

    // The settings file.
    bool configuracoes = false;
    const QString arquivo = arquivoConfiguracoes();
    try {
        // Reads the settings into their globals; the missing-file case is caught first because it
        // gets its own hint naming both places searched.
        LeConfiguracoes();
        configuracoes = true;
        v.certo(QStringLiteral("Arquivo de configurações: %1").arg(arquivo));
    } catch (const ArquivoConfiguracoesAusente &) {
        v.errado(QStringLiteral("Arquivo de configurações KORVANTE.INI não encontrado (procurado em %1 e em %2). "
                                "Crie-o com: %3")
                     .arg(programDir() + QStringLiteral("KORVANTE.INI"),
                          userConfigDir() + QStringLiteral("KORVANTE.INI"), criaConfiguracoes));
    } catch (const Error &e) {
        v.errado(QStringLiteral("Arquivo de configurações %1: %2").arg(arquivo, e.message()));
    }

    // The report definition.
    const QString relatorio = arquivoRelatorioEncontrado();
    // Checked even when the settings failed, so both problems are reported in one run.
    if (!relatorio.isEmpty())
        v.certo(QStringLiteral("Definição do relatório: %1").arg(relatorio));
    else
        v.errado(ondeProcurarRelatorio(rootPath(QStringLiteral("RPT/VELIX6.rav"))));

    // Everything after this needs the server address and paths from the settings.
    if (!configuracoes)
        return v.itens;

    // Copied because estacoesAVerificar may replace it with the stations read from the database.
    QStringList estacoes = estacoesPedidas;
    const QString farmacia = QStringLiteral("Banco da farmácia");
    const auto nomeEstacao = [](const QString &e) { return QStringLiteral("Banco da estação %1").arg(e); };

    // An empty server address means local databases: no account, no port probe and no role checks.
    if (IPServidorCentral.isEmpty()) {
        v.certo(QStringLiteral("Sem servidor central (IP DO SERVIDOR CENTRAL vazio em KORVANTE.INI): os bancos "
                               "de dados são os deste computador, em %1.")
                    .arg(rootDir()));
        const QString local = pharmacyDatabaseLocation(QString());
        // If the pharmacy database does not open, the station list cannot be read from it, so the
        // check ends.
        if (!verificaBanco(v, farmacia, local, nullptr, false, QString()))
            return v.itens;
        estacoes = estacoesAVerificar(v, estacoes, local);
        for (const QString &e : estacoes)
            verificaBanco(v, nomeEstacao(e), interfaceDatabaseLocation(QString(), e), nullptr, true, QString());
        return v.itens;
    }

    // A central server: its address and port.
    QString host;
    int porta = 3050;
    // An empty host is rejected here because enderecoEPorta accepts one.
    if (!enderecoEPorta(IPServidorCentral, host, porta) || host.isEmpty()) {
        v.errado(QStringLiteral("O endereço do servidor central \"%1\" (IP DO SERVIDOR CENTRAL em %2) não é um "
                                "endereço: escreva-o como 192.168.0.10, ou 192.168.0.10/3050 com a porta.")
                     .arg(IPServidorCentral, arquivo));
        return v.itens;
    }
    // The probe comes before any database call, so an unreachable server gets a network hint
    // within 5 seconds per address instead of a database error.
    if (!respondeNaPorta(host, porta, 5)) {
        v.errado(QStringLiteral("O servidor %1, porta %2, não responde. No computador central, confira se o "
                                "Firebird está rodando (sudo systemctl status firebird3.0, ou sudo service "
                                "firebird3.0 status), se RemoteBindAddress em /etc/firebird/3.0/firebird.conf "
                                "deixa a rede da farmácia entrar, e se um firewall libera a porta %2/TCP.")
                     .arg(host)
                     .arg(porta));
        return v.itens;
    }
    v.certo(QStringLiteral("Servidor %1, porta %2: responde.").arg(host).arg(porta));

    // The account.
    ContaServidor conta;
    try {
        // Unusable credentials end the check; the exception's message already says what is wrong.
        conta = contaDoServidor();
    } catch (const CredenciaisInvalidas &e) {
        v.errado(e.message());
        return v.itens;
    }
    const QString local = pharmacyDatabaseLocation(IPServidorCentral);
    SQLConnection con(QStringLiteral("verificacao"));
    con.setDatabase(local);
    con.setUserName(conta.usuario);
    con.setPassword(conta.senha);
    try {
        con.open();
    } catch (const DatabaseError &e) {
        // Only a login refusal ends the check here. Any other open error falls through, and
        // verificaBanco, which calls open on this same connection again, reports it with the
        // database hint.
        if (e.hasCode(isc_login)) {
            v.errado(QStringLiteral("O servidor recusou a conta \"%1\" ou a sua senha (a conta e a senha vêm %2). "
                                    "Confira a senha com o técnico, ou grave-a de novo com velix6-estacao "
                                    "--substituir; a conta é criada no computador central por %3.")
                         .arg(conta.usuario, conta.origem, comandoServidor));
            return v.itens;
        }
        // Refusals of the database itself come after the account was accepted.
    }
    v.certo(QStringLiteral("Conta \"%1\" e senha aceitas pelo servidor (vêm %2).").arg(conta.usuario, conta.origem));

    const QString semBanco =
        QStringLiteral(" Confira pasta_servidor no arquivo de credenciais e se o banco está nessa pasta do "
                       "computador central.");
    // The connection opened above is passed in, so the pharmacy database is checked under the
    // accepted account.
    if (!verificaBanco(v, farmacia, local, &conta, false, semBanco, &con))
        return v.itens;
    // Closed before the stations are read and checked; each of those steps opens its own
    // connection.
    con.close();
    estacoes = estacoesAVerificar(v, estacoes, local);
    // A station whose database fails to open gets a hint to run the server command for that
    // station; the loop goes on with the next.
    for (const QString &e : estacoes)
        verificaBanco(v, nomeEstacao(e), interfaceDatabaseLocation(IPServidorCentral, e), &conta, true,
                      QStringLiteral(" No computador central, rode %1 com a estação %2: ele cria o banco que falta.")
                          .arg(comandoServidor, e));

    // The program's own connect asks for the role: one open proves the
    // server gives it as the program asks.
    if (!conta.papel.isEmpty() && verificacaoPassou(v.itens)) {
        // Gets no user or password, unlike the connections above; any error is reported in the
        // error's own words as one more point.
        SQLConnection comoPrograma(QStringLiteral("verificacao"));
        comoPrograma.setDatabase(local);
        try {
            comoPrograma.open();
        } catch (const Error &e) {
            v.errado(e.message());
        }
    }
    return v.itens;
}

QString textoDaVerificacao(const std::vector<ItemVerificacao> &itens)
{
    QString t;
    // Embedded newlines become spaces so each item stays exactly one line; the copy is needed
    // because replace changes the string in place and the item is const.
    for (const ItemVerificacao &i : itens)
        t += (i.ok ? QStringLiteral("✔ ") : QStringLiteral("✘ ")) + QString(i.texto).replace(QLatin1Char('\n'), QLatin1Char(' '))
             + QLatin1Char('\n');
    return t;
}

bool verificacaoPassou(const std::vector<ItemVerificacao> &itens)
{
    // An empty list fails, so a run that produced no points is never reported as passed.
    if (itens.empty())
        return false;
    for (const ItemVerificacao &i : itens)
        if (!i.ok)
            return false;
    return true;
}

} // namespace velix
