/*
 * Finds, checks and parses the server credentials file, then merges its settings with environment
 * variables into the account a server connection uses. leCredenciais walks the candidate paths in
 * order and stops at the first that exists. It refuses that file on a wrong file type or loose
 * rights, or passes its bytes to interpretaCredenciais; a refusal is thrown, never passed over to
 * the next path. contaDoServidor and pastaServidorDasCredenciais each call leCredenciais afresh,
 * and both choose each value on its own: environment first, then file, then built-in defaults.
 */
#include "data/credenciais.h"

#include <QDir>
#include <QFile>
#include <QStringConverter>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace velix {
namespace {

// The server administrator's built-in password (9 characters).
const char builtInPassword[] = "masterkey";

// The size cap. leCredenciais reads one byte more than this, so interpretaCredenciais can tell an
// oversized file from one of exactly 64 KiB.
constexpr qsizetype tamanhoMaximo = 64 * 1024;

// A key's index here is its slot in linhaDe and its case in the switch of interpretaCredenciais: 0
// usuario, 1 senha, 2 papel, 3 compressao_rede (the default branch), 4 pasta_servidor. This list,
// nChaves and that switch change together.
const char *const chaves[] = {"usuario", "senha", "papel", "compressao_rede", "pasta_servidor"};
constexpr int nChaves = 5;

// The start of the per-line messages: a line is named by its 1-based number only, never by its
// text.
QString linhaN(int n)
{
    return QStringLiteral("a linha %1").arg(n);
}

// True for any C0 control character, tab included, and for DEL; a value with a tab between its
// words is refused.
bool temControle(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

} // namespace

QString usuarioAdministrador()
{
    return QStringLiteral("sysdba");
}

QString senhaAdministrador()
{
    return QLatin1String(builtInPassword);
}

bool interpretaCredenciais(const QByteArray &bruto, Credenciais &saida, QString &erro)
{
    // Cleared first, so a refusal partway through leaves no settings from the lines already read.
    saida = Credenciais();
    if (bruto.size() > tamanhoMaximo) {
        erro = QStringLiteral("o arquivo tem mais de 64 KiB: não é um arquivo de credenciais");
        return false;
    }
    QByteArray texto = bruto;
    // A UTF-8 byte order mark is dropped so the first key on the first line is still recognised.
    if (texto.startsWith("\xEF\xBB\xBF"))
        texto.remove(0, 3);
    // Split on LF only; the CR that CRLF files leave at a line's end is chopped below, so both
    // line endings give the same lines.
    const QList<QByteArray> linhas = texto.split('\n');
    // The 1-based line on which each key was seen, 0 while unseen; it detects repeats and names
    // both lines in the message.
    int linhaDe[nChaves] = {};
    // Set by the first accepted setting; comment and blank lines alone leave it false.
    bool algum = false;
    for (int i = 0; i < linhas.size(); ++i) {
        const int n = i + 1;
        QByteArray bytes = linhas[i];
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        if (bytes.contains('\0')) {
            erro = linhaN(n) + QStringLiteral(" contém um byte nulo: o arquivo não é texto");
            return false;
        }
        // A fresh stateless decoder per line, so a bad sequence is reported on the line that holds
        // it and does not carry into the next.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString linha = utf8.decode(bytes);
        if (utf8.hasError()) {
            erro = linhaN(n) + QStringLiteral(" não é texto em UTF-8");
            return false;
        }
        const QString limpa = linha.trimmed();
        // Comment markers count only at the start of the trimmed line; in "senha = a#b" the '#'
        // stays in the value.
        if (limpa.isEmpty() || limpa.startsWith(QLatin1Char('#')) || limpa.startsWith(QLatin1Char(';')))
            continue;
        // The first '=' splits: "senha = a=b" gives key senha and value a=b.
        const qsizetype igual = limpa.indexOf(QLatin1Char('='));
        if (igual < 0) {
            erro = linhaN(n) + QStringLiteral(" não está na forma chave = valor");
            return false;
        }
        // Keys are compared in lower case, so SENHA and Senha both match.
        const QString chave = limpa.left(igual).trimmed().toLower();
        QString valor = limpa.mid(igual + 1).trimmed();
        int k = -1;
        for (int j = 0; j < nChaves; ++j)
            if (chave == QLatin1String(chaves[j]))
                k = j;
        if (k < 0) {
            erro = linhaN(n)
                   + QStringLiteral(" traz uma chave que o VELIX6 não conhece (as chaves são usuario, senha, papel, "
                                    "compressao_rede e pasta_servidor)");
            return false;
        }
        // A repeated key is refused even when both lines give the same value.
        if (linhaDe[k]) {
            erro = QStringLiteral("a chave %1 aparece duas vezes (linhas %2 e %3)")
                       .arg(QLatin1String(chaves[k]))
                       .arg(linhaDe[k])
                       .arg(n);
            return false;
        }
        linhaDe[k] = n;
        // Quotes are stripped before the emptiness test, so a value written as "" is refused as
        // empty. Blanks inside the quotes survive because trimming happened outside them.
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        if (valor.isEmpty()) {
            erro = QStringLiteral("a chave %1 está vazia (linha %2)").arg(QLatin1String(chaves[k])).arg(n);
            return false;
        }
        if (temControle(valor)) {
            erro = QStringLiteral("o valor da chave %1 contém um caractere de controle (linha %2)")
                       .arg(QLatin1String(chaves[k]))
                       .arg(n);
            return false;
        }
        algum = true;
        switch (k) {
        case 0: saida.usuario = valor; break;
        case 1: saida.senha = valor; break;
        case 2: saida.papel = valor; break;
        case 4: saida.pastaServidor = valor; break;
        // Index 3, compressao_rede: only the exact texts 0 and 1 are accepted.
        default:
            if (valor == QLatin1String("0"))
                saida.compressaoRede = false;
            else if (valor == QLatin1String("1"))
                saida.compressaoRede = true;
            else {
                erro = QStringLiteral("compressao_rede deve ser 0 ou 1 (linha %1)").arg(n);
                return false;
            }
        }
    }
    if (!algum) {
        erro = QStringLiteral("o arquivo está vazio: não traz nenhuma das chaves usuario, senha, papel, "
                              "compressao_rede e pasta_servidor");
        return false;
    }
    // usuario without senha, or the reverse, is refused; the output is cleared again because by
    // now it holds the lines' values.
    if (saida.usuario.has_value() != saida.senha.has_value()) {
        erro = saida.usuario ? QStringLiteral("o arquivo traz o usuário (linha %1) mas não a senha").arg(linhaDe[0])
                             : QStringLiteral("o arquivo traz a senha (linha %1) mas não o usuário").arg(linhaDe[1]);
        saida = Credenciais();
        return false;
    }
    return true;
}

std::vector<ArquivoCredenciais> arquivosDeCredenciais()
{
    // An empty or relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    // The user's file comes first, so it shadows the computer's whenever it exists.
    return {{config + QStringLiteral("/korvante/velix6.conf"), false},
            {QStringLiteral("/etc/korvante/velix6.conf"), true}};
}

std::optional<CredenciaisLidas> leCredenciais(const std::vector<ArquivoCredenciais> &arquivos)
{
    const auto recusa = [](const QString &caminho, const QString &motivo) {
        return CredenciaisInvalidas(QStringLiteral("O arquivo de credenciais do VELIX6 %1 não pode ser usado: %2.")
                                        .arg(caminho, motivo));
    };
    // Only the first existing path counts: it is returned as soon as it parses, and its refusal is
    // thrown instead of trying the next.
    for (const ArquivoCredenciais &a : arquivos) {
        const QByteArray nome = QFile::encodeName(a.caminho);
        struct stat st {};
        // stat follows links; ENOENT from it together with a failing lstat means nothing is there
        // at all.
        if (::stat(nome.constData(), &st) != 0) {
            const int erro = errno;
            if (erro == ENOENT && ::lstat(nome.constData(), &st) != 0)
                continue;   // no file (a link to nothing is a file that cannot be read)
            throw recusa(a.caminho, QStringLiteral("não foi possível lê-lo (%1)").arg(QString::fromLocal8Bit(std::strerror(erro))));
        }
        // Not opened unless it is a plain file: a pipe would never end.
        if (!S_ISREG(st.st_mode))
            throw recusa(a.caminho, QStringLiteral("não é um arquivo comum"));
        QFile f(a.caminho);
        if (!f.open(QIODevice::ReadOnly))
            throw recusa(a.caminho, QStringLiteral("não foi possível lê-lo (%1)").arg(f.errorString()));
        // The rights of the file that was opened, not of a name that may have
        // changed meanwhile.
        if (::fstat(f.handle(), &st) != 0)
            throw recusa(a.caminho, QStringLiteral("não foi possível lê-lo (%1)").arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (!S_ISREG(st.st_mode))
            throw recusa(a.caminho, QStringLiteral("não é um arquivo comum"));
        // Read rights the file must not grant: others for the computer's file, group and others
        // for the user's. Write by group or others is refused for both. Example: mode 0644 on the
        // user's file trips S_IRGRP and draws the chmod 600 advice.
        const mode_t proibido = a.doSistema ? S_IROTH : (S_IRGRP | S_IROTH);
        const mode_t escrita = S_IWGRP | S_IWOTH;
        if (st.st_mode & (proibido | escrita)) {
            // When both reading and writing are open to others, the message names the reading.
            const bool le = st.st_mode & proibido;
            const QString quem = a.doSistema
                                     ? (le ? QStringLiteral("qualquer usuário deste computador pode lê-lo")
                                           : QStringLiteral("outros usuários deste computador podem alterá-lo"))
                                     : (le ? QStringLiteral("outros usuários deste computador podem lê-lo")
                                           : QStringLiteral("outros usuários deste computador podem alterá-lo"));
            throw CredenciaisInvalidas(
                QStringLiteral("O arquivo de credenciais do VELIX6 %1 não foi lido: %2, e ele guarda a senha da conta "
                               "do servidor.\nPara corrigir, num terminal:\n    chmod %3 %1\n(e troque a senha da "
                               "conta no servidor, se outra pessoa pode tê-la lido).")
                    .arg(a.caminho, quem, a.doSistema ? QStringLiteral("640") : QStringLiteral("600")));
        }
        // At most tamanhoMaximo + 1 bytes are read; a larger file arrives as 65537 bytes and the
        // size test in interpretaCredenciais refuses it.
        const QByteArray texto = f.read(tamanhoMaximo + 1);
        if (f.error() != QFileDevice::NoError)
            throw recusa(a.caminho, QStringLiteral("não foi possível lê-lo (%1)").arg(f.errorString()));
        CredenciaisLidas lidas;
        lidas.caminho = a.caminho;
        QString erro;
        // The parser's message never quotes a line, so rethrowing it keeps file values out of the
        // exception.
        if (!interpretaCredenciais(texto, lidas.credenciais, erro))
            throw recusa(a.caminho, erro);
        return lidas;
    }
    return std::nullopt;
}

QString pastaServidorDasCredenciais(const std::vector<ArquivoCredenciais> &arquivos)
{
    const std::optional<CredenciaisLidas> lidas = leCredenciais(arquivos);
    // Empty both when no file exists and when the file has no pasta_servidor; a file that exists
    // but is refused throws instead.
    return lidas && lidas->credenciais.pastaServidor ? *lidas->credenciais.pastaServidor : QString();
}

std::optional<bool> compressaoDoAmbiente()
{
    // Only the exact texts "0" and "1" count; unset, " 1" or "true" give nothing and leave the
    // choice to the caller.
    const QString valor = qEnvironmentVariable("VELIX6_COMPRESSAO_REDE");
    if (valor == QLatin1String("0"))
        return false;
    if (valor == QLatin1String("1"))
        return true;
    return std::nullopt;
}

ContaServidor contaDoServidor(const std::vector<ArquivoCredenciais> &arquivos)
{
    // The file is read even when the environment sets every value, so an unusable file still
    // throws.
    const std::optional<CredenciaisLidas> lidas = leCredenciais(arquivos);
    const Credenciais c = lidas ? lidas->credenciais : Credenciais();
    // Empty when no file was read; c then holds no settings, so no field below can take the file
    // branch.
    const QString doArquivo = lidas ? QStringLiteral("do arquivo ") + lidas->caminho : QString();

    ContaServidor conta;
    const QString envUsuario = qEnvironmentVariable("ISC_USER");
    const QString envSenha = qEnvironmentVariable("ISC_PASSWORD");
    const QString envPapel = qEnvironmentVariable("VELIX6_ROLE");

    QStringList origens;
    // Each field is chosen on its own: a non-empty variable, else the file's setting, else the
    // built-in administrator account. A variable that is set but empty counts as unset.
    if (!envUsuario.isEmpty()) {
        conta.usuario = envUsuario;
        origens << QStringLiteral("da variável ISC_USER");
    } else if (c.usuario) {
        conta.usuario = *c.usuario;
        origens << doArquivo;
    } else {
        conta.usuario = usuarioAdministrador();
    }
    if (!envSenha.isEmpty()) {
        conta.senha = envSenha;
        origens << QStringLiteral("da variável ISC_PASSWORD");
    } else if (c.senha) {
        conta.senha = *c.senha;
        // When the user and the password both come from the file, the file is named once. With
        // ISC_USER set and the password from the file, origem reads "da variável ISC_USER e do
        // arquivo …".
        if (!origens.contains(doArquivo))
            origens << doArquivo;
    } else {
        conta.senha = senhaAdministrador();
    }
    // Empty only when neither the user nor the password came from the environment or a file. The
    // message then says whether a file existed without them or no listed file existed.
    if (origens.isEmpty()) {
        QStringList nomes;
        for (const ArquivoCredenciais &a : arquivos)
            nomes << a.caminho;
        conta.origem = lidas ? QStringLiteral("da conta de administrador do servidor embutida no programa (%1 não "
                                              "traz usuário nem senha)")
                                   .arg(lidas->caminho)
                             : QStringLiteral("da conta de administrador do servidor embutida no programa (não há "
                                              "arquivo de credenciais: %1)")
                                   .arg(nomes.join(QStringLiteral(", ")));
    } else {
        conta.origem = origens.join(QStringLiteral(" e "));
    }

    // Without a variable or a file setting, papel and origemPapel stay empty, which means no role.
    if (!envPapel.isEmpty()) {
        conta.papel = envPapel;
        conta.origemPapel = QStringLiteral("da variável VELIX6_ROLE");
    } else if (c.papel) {
        conta.papel = *c.papel;
        conta.origemPapel = doArquivo;
    }

    // The environment wins over the file; with neither, compressaoRede keeps its default of true.
    if (const std::optional<bool> doAmbiente = compressaoDoAmbiente())
        conta.compressaoRede = *doAmbiente;
    else if (c.compressaoRede)
        conta.compressaoRede = *c.compressaoRede;
    return conta;
}

} // namespace velix
