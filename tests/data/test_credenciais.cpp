// The credentials file velix6.conf: its text, who may read it, which file
// wins, and what the environment overrides.

#include "data/credenciais.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace velix;

namespace {

// The password of every case: no message may ever show it.
const QByteArray segredo = "s3gr3do-Xy";

// Maps an absent optional to the same "<nenhum>" marker the data tables use, so that present and
// absent values compare as plain strings.
QString ouVazio(const std::optional<QString> &v)
{
    return v ? *v : QStringLiteral("<nenhum>");
}

// Sets or unsets the environment for one case and puts it back afterwards.
class Ambiente {
public:
    // Records whether the variable was set, and its old bytes, before touching it. A null valor
    // unsets the variable, while an empty but non-null QString sets it to empty; ambiente relies
    // on that difference in its "empty variables count as unset" row.
    Ambiente(const char *nome, const QString &valor) : m_nome(nome), m_tinha(qEnvironmentVariableIsSet(nome)), m_antes(qgetenv(nome))
    {
        if (valor.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, valor.toUtf8());
    }
    // Runs when the case's scope ends, on success or QVERIFY failure alike. It puts back the
    // previous value, or unsets the variable if there was none, so no case leaks environment into
    // the next one.
    ~Ambiente()
    {
        if (m_tinha)
            qputenv(m_nome, m_antes);
        else
            qunsetenv(m_nome);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller in this file
    // passes a string literal.
    const char *m_nome;
    bool m_tinha;
    QByteArray m_antes;
};

} // namespace

// dir is one temporary folder shared by every slot and row, which is why the helpers remove and
// rewrite files before each case instead of expecting a fresh folder.
class TestCredenciais : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes texto into dir under nome with the given permissions and returns the full path. It
    // returns an empty string if the file cannot be opened, which callers check. The old file is
    // removed first so that neither its contents nor its mode carry over. Permissions are set
    // after the write and close, so the file can be written even when the final mode is read-only,
    // such as 0400.
    QString escreve(const QString &nome, const QByteArray &texto, QFile::Permissions permissoes)
    {
        const QString caminho = dir.path() + QLatin1Char('/') + nome;
        QFile::remove(caminho);
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write(texto);
        f.close();
        QFile::setPermissions(caminho, permissoes);
        return caminho;
    }

private slots:
    void texto_data()
    {
        QTest::addColumn<QByteArray>("texto");
        // The expected refusal only has to appear as a substring of the message, so one row can
        // check a fragment such as a line number without spelling out the whole text.
        QTest::addColumn<QString>("erro");       // a part of the refusal; empty: accepted
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("papel");
        QTest::addColumn<QString>("compressao");
        const QString nada = QStringLiteral("<nenhum>");

        QTest::newRow("account, password, role")
            << QByteArray("usuario = velixop\nsenha = " + segredo + "\npapel = VELIX6\n") << QString() << "velixop"
            << QString::fromLatin1(segredo) << "VELIX6" << nada;
        // One accepted file mixing a UTF-8 byte-order mark, CRLF endings, comments starting with #
        // or ;, blank lines, upper-case keys and a tab before the value. Trailing blanks after the
        // password are dropped.
        QTest::newRow("comments, blank lines, CRLF, BOM, keys in capitals")
            << QByteArray("\xEF\xBB\xBF# conta da farmacia\r\n\r\n  ; outra nota\r\nUSUARIO=velixop\r\n"
                          "Senha =\t" + segredo + "  \r\ncompressao_rede = 0\r\n")
            << QString() << "velixop" << QString::fromLatin1(segredo) << nada << "0";
        // Inside double quotes the blanks at both ends are kept and a # is part of the value
        // rather than the start of a comment.
        QTest::newRow("quoted value keeps its blanks and a #")
            << QByteArray("usuario = velixop\nsenha = \"  a # b \"\n") << QString() << "velixop" << "  a # b " << nada << nada;
        QTest::newRow("accented password in UTF-8")
            << QByteArray("usuario = ana\nsenha = ma\xC3\xA7\xC3\xA3\n") << QString() << "ana" << QString::fromUtf8("maçã")
            << nada << nada;
        // A role or a compression setting alone is accepted; only a user or a password on its own
        // is refused (see the rows "account without password" and "password without account").
        QTest::newRow("role alone") << QByteArray("papel = VELIX6\n") << QString() << nada << nada << "VELIX6" << nada;
        QTest::newRow("compression alone") << QByteArray("compressao_rede = 1") << QString() << nada << nada << nada << "1";

        QTest::newRow("empty") << QByteArray() << "o arquivo está vazio" << nada << nada << nada << nada;
        // A file holding only comments and blank lines counts as empty, just like a zero-byte
        // file.
        QTest::newRow("comments only") << QByteArray("# usuario = x\n\n") << "o arquivo está vazio" << nada << nada << nada << nada;
        QTest::newRow("password alone on a line")
            << QByteArray("usuario = velixop\n" + segredo + "\n") << "a linha 2 não está na forma chave = valor" << nada
            << nada << nada << nada;
        // Here the unknown key is the password itself, so the message must name the line and list
        // the known keys without echoing the text it rejected.
        QTest::newRow("unknown key")
            << QByteArray(segredo + " = x\n") << "a linha 1 traz uma chave que o VELIX6 não conhece (as chaves são usuario, senha, papel, compressao_rede e "
                  "pasta_servidor)" << nada << nada << nada << nada;
        // Keys are matched without regard to case, so "usuario" and "Usuario" count as the same
        // key, and both line numbers are reported.
        QTest::newRow("key twice") << QByteArray("usuario = a\nsenha = " + segredo + "\nUsuario = b\n")
                                   << "a chave usuario aparece duas vezes (linhas 1 e 3)" << nada << nada << nada << nada;
        QTest::newRow("empty password") << QByteArray("usuario = a\nsenha =\n") << "a chave senha está vazia (linha 2)" << nada
                                        << nada << nada << nada;
        // Empty quotes count as an empty value, just as nothing after "=" does.
        QTest::newRow("empty quotes") << QByteArray("usuario = a\nsenha = \"\"\n") << "a chave senha está vazia" << nada << nada
                                      << nada << nada;
        QTest::newRow("account without password")
            << QByteArray("usuario = velixop\npapel = VELIX6\n") << "traz o usuário (linha 1) mas não a senha" << nada << nada
            << nada << nada;
        QTest::newRow("password without account")
            << QByteArray("senha = " + segredo + "\n") << "traz a senha (linha 1) mas não o usuário" << nada << nada << nada << nada;
        QTest::newRow("compression neither 0 nor 1") << QByteArray("compressao_rede = sim\n")
                                                     << "compressao_rede deve ser 0 ou 1 (linha 1)" << nada << nada << nada << nada;
        QTest::newRow("control character in a value")
            << QByteArray("usuario = a\nsenha = " + segredo + "\x01x\n")
            << "o valor da chave senha contém um caractere de controle (linha 2)" << nada << nada << nada << nada;
        // A NUL byte is reported for its line with its own message, separate from the other
        // control characters.
        QTest::newRow("NUL byte") << QByteArray("usuario = a\nsenha = " + segredo + QByteArray(1, '\0') + "\n")
                                  << "a linha 2 contém um byte nulo" << nada << nada << nada << nada;
        QTest::newRow("not UTF-8") << QByteArray("usuario = jo\xE3o\nsenha = " + segredo + "\n") << "a linha 1 não é texto em UTF-8"
                                   << nada << nada << nada << nada;
        QTest::newRow("garbage")
            << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR" + segredo, 20 + segredo.size()) << "a linha 1 não é texto em UTF-8"
            << nada << nada << nada << nada;
        // A 70 KiB comment line pushes the file past the 64 KiB limit, so the size refusal comes
        // before any key is read.
        QTest::newRow("over 64 KiB") << QByteArray("# " + QByteArray(70 * 1024, 'x') + "\nusuario = a\nsenha = " + segredo)
                                     << "mais de 64 KiB" << nada << nada << nada << nada;
    }

    void texto()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QString, erro);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, papel);
        QFETCH(QString, compressao);
        Credenciais c;
        QString obtido;
        // interpretaCredenciais fills c and, on refusal, puts the reason in obtido; its boolean
        // result says which of the two happened.
        const bool ok = interpretaCredenciais(texto, c, obtido);
        // This check comes before the branch so that no message, whether for an accepted file or a
        // refused one, may ever contain the password.
        QVERIFY(!obtido.contains(QString::fromLatin1(segredo)));
        if (!erro.isEmpty()) {
            QVERIFY2(!ok, qPrintable(ouVazio(c.senha)));
            QVERIFY2(obtido.contains(erro), qPrintable(obtido));
            return;
        }
        QVERIFY2(ok, qPrintable(obtido));
        QCOMPARE(ouVazio(c.usuario), usuario);
        QCOMPARE(ouVazio(c.senha), senha);
        QCOMPARE(ouVazio(c.papel), papel);
        // compressaoRede is an optional flag: it is printed as 0 or 1 when present and as the
        // marker when absent, so it compares like the other columns.
        QCOMPARE(c.compressaoRede ? QString::number(int(*c.compressaoRede)) : QStringLiteral("<nenhum>"), compressao);
    }

    // Which file is read, and what refuses it.
    void arquivo_data()
    {
        // Any value other than the three markers is the file's text. An empty non-null string with
        // a nonzero mode writes a zero-byte file (the "empty" row), while a null string writes
        // nothing at all.
        QTest::addColumn<QString>("usuarioArquivo");   // what lies at the user's path: null none, "dir", "link", "fifo"
        // The modes are octal Unix permission bits; 0 means no file is written at that path.
        QTest::addColumn<int>("permUsuario");
        QTest::addColumn<QString>("sistemaArquivo");
        QTest::addColumn<int>("permSistema");
        // The placeholders stand for the user's and the system's paths, and arquivo replaces them
        // before matching.
        QTest::addColumn<QString>("erro");             // with "<u>" / "<s>" for the two paths
        QTest::addColumn<QString>("usuario");

        const QString boa = QStringLiteral("usuario = ana\nsenha = ") + QString::fromLatin1(segredo) + QLatin1Char('\n');
        const QString doSistema = QStringLiteral("usuario = sistema\nsenha = ") + QString::fromLatin1(segredo) + QLatin1Char('\n');
        // With neither file present the account is sysdba, and its origin must name both paths
        // that were looked at.
        QTest::newRow("none: the administrator") << QString() << 0 << QString() << 0 << QString() << "sysdba";
        QTest::newRow("user's, 600") << boa << 0600 << QString() << 0 << QString() << "ana";
        QTest::newRow("user's, 400") << boa << 0400 << QString() << 0 << QString() << "ana";
        // Both files are valid here, and the user's file is the one read.
        QTest::newRow("user's wins over the computer's") << boa << 0600 << doSistema << 0640 << QString() << "ana";
        // The system file may be readable by its group (0640), while the user's file must be 0600
        // or 0400; the rows below show that the user's file is refused at 0640.
        QTest::newRow("computer's, 640") << QString() << 0 << doSistema << 0640 << QString() << "sistema";
        QTest::newRow("computer's, 600") << QString() << 0 << doSistema << 0600 << QString() << "sistema";
        QTest::newRow("user's readable by all")
            << boa << 0644 << QString() << 0 << "O arquivo de credenciais do VELIX6 <u> não foi lido: outros usuários deste "
                                              "computador podem lê-lo"
            << QString();
        // The advice rows check that the message carries the exact chmod command with the path,
        // 600 for the user's file and 640 for the system's.
        QTest::newRow("user's readable by its group: the fix") << boa << 0640 << doSistema << 0640 << "chmod 600 <u>" << QString();
        QTest::newRow("user's writable by its group")
            << boa << 0620 << doSistema << 0640 << "O arquivo de credenciais do VELIX6 <u> não foi lido: outros usuários "
                                                    "deste computador podem alterá-lo"
            << QString();
        QTest::newRow("user's writable by its group: the fix") << boa << 0620 << QString() << 0 << "chmod 600 <u>" << QString();
        QTest::newRow("user's writable by all: the fix") << boa << 0602 << QString() << 0 << "chmod 600 <u>" << QString();
        QTest::newRow("computer's writable by its group: the fix") << QString() << 0 << doSistema << 0660 << "chmod 640 <s>" << QString();
        QTest::newRow("computer's writable by all")
            << QString() << 0 << doSistema << 0642 << "<s> não foi lido: outros usuários deste computador podem alterá-lo"
            << QString();
        QTest::newRow("computer's readable by all: the fix") << QString() << 0 << doSistema << 0644 << "chmod 640 <s>" << QString();
        // The user's path is unusable here while a valid system file exists, and the expected
        // result is still a refusal: a bad user file is reported, not passed over in favour of the
        // system one.
        QTest::newRow("a folder in its place") << "dir" << 0700 << doSistema << 0640
                                               << "O arquivo de credenciais do VELIX6 <u> não pode ser usado" << QString();
        // A symbolic link pointing at a path that does not exist.
        QTest::newRow("a link to nothing") << "link" << 0 << doSistema << 0640 << "<u> não pode ser usado: não foi possível lê-lo"
                                           << QString();
        QTest::newRow("a pipe") << "fifo" << 0 << doSistema << 0640 << "<u> não pode ser usado: não é um arquivo comum" << QString();
        QTest::newRow("empty") << "" << 0600 << QString() << 0 << "<u> não pode ser usado: o arquivo está vazio" << QString();
        // The password follows the key with a blank instead of "=", so the line is not in key =
        // value form, and the message must not show it.
        QTest::newRow("garbage") << QStringLiteral("senha ") + QString::fromLatin1(segredo) << 0600 << QString() << 0
                                 << "<u> não pode ser usado: a linha 1 não está na forma chave = valor" << QString();
    }

    void arquivo()
    {
        QFETCH(QString, usuarioArquivo);
        QFETCH(int, permUsuario);
        QFETCH(QString, sistemaArquivo);
        QFETCH(int, permSistema);
        QFETCH(QString, erro);
        QFETCH(QString, usuario);
        // All four variables are cleared for the duration of the case, so that only the files
        // decide the account.
        Ambiente u("ISC_USER", QString()), s("ISC_PASSWORD", QString()), p("VELIX6_ROLE", QString()),
            c("VELIX6_COMPRESSAO_REDE", QString());

        const QString caminhoU = dir.path() + QStringLiteral("/usuario/velix6.conf");
        const QString caminhoS = dir.path() + QStringLiteral("/etc/velix6.conf");
        // Both folders are removed and recreated on every row because dir is shared, so a folder,
        // link or pipe from an earlier row cannot remain.
        QDir(dir.path() + QStringLiteral("/usuario")).removeRecursively();
        QDir(dir.path() + QStringLiteral("/etc")).removeRecursively();
        QDir().mkpath(dir.path() + QStringLiteral("/usuario"));
        QDir().mkpath(dir.path() + QStringLiteral("/etc"));
        // Turns an octal mode into Qt permission flags one bit at a time; for example 0640 gives
        // ReadOwner, WriteOwner and ReadGroup. Execute bits for group and others are not mapped,
        // and no row uses them.
        const auto perm = [](int m) {
            QFile::Permissions p;
            if (m & 0400) p |= QFile::ReadOwner;
            if (m & 0200) p |= QFile::WriteOwner;
            if (m & 0100) p |= QFile::ExeOwner;
            if (m & 0040) p |= QFile::ReadGroup;
            if (m & 0020) p |= QFile::WriteGroup;
            if (m & 0004) p |= QFile::ReadOther;
            if (m & 0002) p |= QFile::WriteOther;
            return p;
        };
        if (usuarioArquivo == QLatin1String("dir"))
            QDir().mkpath(caminhoU);
        else if (usuarioArquivo == QLatin1String("link"))
            QFile::link(dir.path() + QStringLiteral("/nada"), caminhoU);
        else if (usuarioArquivo == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(caminhoU).constData(), 0600), 0);
        else if (permUsuario)
            QVERIFY(!escreve(QStringLiteral("usuario/velix6.conf"), usuarioArquivo.toUtf8(), perm(permUsuario)).isEmpty());
        if (permSistema)
            QVERIFY(!escreve(QStringLiteral("etc/velix6.conf"), sistemaArquivo.toUtf8(), perm(permSistema)).isEmpty());

        // The user's file comes first, and the second field marks the system file (doSistema in
        // lugares).
        const std::vector<ArquivoCredenciais> arquivos{{caminhoU, false}, {caminhoS, true}};
        if (!erro.isEmpty()) {
            erro.replace(QStringLiteral("<u>"), caminhoU).replace(QStringLiteral("<s>"), caminhoS);
            try {
                // contaDoServidor reports an unusable file by throwing CredenciaisInvalidas, so
                // returning normally means a file the row expects to be refused was accepted.
                contaDoServidor(arquivos);
                QFAIL("the file was used");
            } catch (const CredenciaisInvalidas &e) {
                QVERIFY2(e.message().contains(erro), qPrintable(e.message()));
                QVERIFY(!e.message().contains(QString::fromLatin1(segredo)));
            }
            return;
        }
        const ContaServidor conta = contaDoServidor(arquivos);
        QCOMPARE(conta.usuario, usuario);
        // For the administrator the password must be whatever senhaAdministrador() gives; every
        // file-based row uses the shared password.
        QCOMPARE(conta.senha, usuario == QLatin1String("sysdba") ? senhaAdministrador() : QString::fromLatin1(segredo));
        QVERIFY(!conta.origem.contains(QString::fromLatin1(segredo)));
        // The sysdba origin names both paths that were tried; a file-based origin is exactly "do
        // arquivo " followed by the path that was read.
        if (usuario == QLatin1String("sysdba"))
            QVERIFY2(conta.origem.contains(caminhoU) && conta.origem.contains(caminhoS), qPrintable(conta.origem));
        else
            QCOMPARE(conta.origem, QStringLiteral("do arquivo ") + (usuario == QLatin1String("ana") ? caminhoU : caminhoS));
    }

    // ISC_USER, ISC_PASSWORD, VELIX6_ROLE and VELIX6_COMPRESSAO_REDE win over
    // the file, each on its own.
    void ambiente_data()
    {
        QTest::addColumn<QString>("iscUser");
        QTest::addColumn<QString>("iscPassword");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("compressao");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("papel");
        QTest::addColumn<bool>("comprime");
        QTest::addColumn<QString>("origem");
        const QString arq = QStringLiteral("do arquivo <u>");
        QTest::newRow("the file alone") << QString() << QString() << QString() << QString() << "ana" << "arquivo" << "VELIX6"
                                        << false << arq;
        // Ambiente sets these variables to the empty string, since the values are non-null, and
        // the account must still come entirely from the file.
        QTest::newRow("empty variables count as unset") << "" << "" << "" << "" << "ana" << "arquivo" << "VELIX6" << false << arq;
        QTest::newRow("ISC_USER and ISC_PASSWORD")
            << "outra" << "dela" << QString() << QString() << "outra" << "dela" << "VELIX6" << false
            << "da variável ISC_USER e da variável ISC_PASSWORD";
        // When the sources are mixed, the origin names each of them, in the order account then
        // password.
        QTest::newRow("ISC_PASSWORD alone") << QString() << "dela" << QString() << QString() << "ana" << "dela" << "VELIX6"
                                            << false << "do arquivo <u> e da variável ISC_PASSWORD";
        QTest::newRow("VELIX6_ROLE") << QString() << QString() << "OUTRO" << QString() << "ana" << "arquivo" << "OUTRO" << false
                                     << arq;
        // The file says compressao_rede = 0, so a true result can only come from the variable.
        QTest::newRow("VELIX6_COMPRESSAO_REDE=1") << QString() << QString() << QString() << "1" << "ana" << "arquivo" << "VELIX6"
                                                  << true << arq;
    }

    void ambiente()
    {
        QFETCH(QString, iscUser);
        QFETCH(QString, iscPassword);
        QFETCH(QString, role);
        QFETCH(QString, compressao);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, papel);
        QFETCH(bool, comprime);
        QFETCH(QString, origem);
        Ambiente u("ISC_USER", iscUser), s("ISC_PASSWORD", iscPassword), p("VELIX6_ROLE", role),
            c("VELIX6_COMPRESSAO_REDE", compressao);
        // Every key in this file holds a value that differs from the ones the variables set, so
        // the row shows which source won; the mode is owner-only so the file is accepted.
        const QString caminho = escreve(QStringLiteral("amb.conf"),
                                        "usuario = ana\nsenha = arquivo\npapel = VELIX6\ncompressao_rede = 0\n",
                                        QFile::ReadOwner | QFile::WriteOwner);
        const ContaServidor conta = contaDoServidor({{caminho, false}});
        QCOMPARE(conta.usuario, usuario);
        QCOMPARE(conta.senha, senha);
        QCOMPARE(conta.papel, papel);
        QCOMPARE(conta.compressaoRede, comprime);
        QCOMPARE(conta.origem, QString(origem).replace(QStringLiteral("<u>"), caminho));
    }

    // Without any file or variable: the administrator, no role, compression on.
    void semNada()
    {
        Ambiente u("ISC_USER", QString()), s("ISC_PASSWORD", QString()), p("VELIX6_ROLE", QString()),
            c("VELIX6_COMPRESSAO_REDE", QString());
        // The only path listed does not exist, which produces the built-in defaults.
        const ContaServidor conta = contaDoServidor({{dir.path() + QStringLiteral("/nao-ha.conf"), false}});
        QCOMPARE(conta.usuario, QStringLiteral("sysdba"));
        // The administrator's password is not spelled out here; only its length is fixed.
        QCOMPARE(conta.senha.size(), 9);
        QVERIFY(conta.papel.isEmpty());
        QVERIFY(conta.compressaoRede);
    }

    // The root folder on the server, which the file may name.
    void pastaServidor_data()
    {
        // "-" means the case removes the file and writes none.
        QTest::addColumn<QByteArray>("texto");   // "-": no file
        QTest::addColumn<QString>("pasta");
        QTest::newRow("named") << QByteArray("papel = VELIX6\npasta_servidor = /srv/korvante\n") << "/srv/korvante";
        // A quoted value keeps its inner blank and its non-ASCII letters.
        QTest::newRow("with blanks, quoted") << QByteArray("pasta_servidor = \"/srv/farmácia central\"\n")
                                             << QString::fromUtf8("/srv/farmácia central");
        QTest::newRow("not named") << QByteArray("papel = VELIX6\n") << QString();
        QTest::newRow("no file") << QByteArray("-") << QString();
    }
    void pastaServidor()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QString, pasta);
        const QString caminho = dir.path() + QStringLiteral("/pasta.conf");
        QFile::remove(caminho);
        if (texto != "-")
            escreve(QStringLiteral("pasta.conf"), texto, QFile::ReadOwner | QFile::WriteOwner);
        // An empty QString comes back both when the key is missing and when there is no file at
        // all.
        QCOMPARE(pastaServidorDasCredenciais({{caminho, false}}), pasta);
    }

    // The user's file is looked for in XDG_CONFIG_HOME, then ~/.config.
    void lugares()
    {
        {
            // With XDG_CONFIG_HOME set, the user's path is built under it. The system path is
            // fixed under /etc, and the list holds exactly these two, user first.
            Ambiente x("XDG_CONFIG_HOME", QStringLiteral("/srv/cfg"));
            const auto a = arquivosDeCredenciais();
            QCOMPARE(a.size(), size_t(2));
            QCOMPARE(a[0].caminho, QStringLiteral("/srv/cfg/korvante/velix6.conf"));
            QVERIFY(!a[0].doSistema);
            QCOMPARE(a[1].caminho, QStringLiteral("/etc/korvante/velix6.conf"));
            QVERIFY(a[1].doSistema);
        }
        // This Ambiente comes after the block, whose object has already restored the variable;
        // unsetting it here makes the lookup fall back to the home folder's .config.
        Ambiente x("XDG_CONFIG_HOME", QString());
        QCOMPARE(arquivosDeCredenciais()[0].caminho, QDir::homePath() + QStringLiteral("/.config/korvante/velix6.conf"));
    }
};

QTEST_GUILESS_MAIN(TestCredenciais)
#include "test_credenciais.moc"
