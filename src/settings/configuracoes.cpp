/*
 * Reads the fixed-column settings file into three globals and a table holding the value of every
 * recognised label, and converts integer text the way the colour setting needs. LeConfiguracoes()
 * clears all of that state, finds the file with arquivoConfiguracoes() and hands it to leLinhas().
 * leLinhas() streams the file in 64 KiB blocks and passes each line, cut to 110 bytes, to
 * trataLinha(). trataLinha() keeps a line only when its first 48 characters equal one of the
 * labels of kRotulos; armazena() then trims the value and stores it by the rule regraDe() gives
 * that label. A refused value throws out of the whole read, so the lines after it are never looked
 * at.
 */
#include "settings/configuracoes.h"

#include "platform/cp1252.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velix {
namespace {

// The labels in the order rotulosConfiguracao() returns them. A line counts only when its first 48
// characters equal one of these exactly, points and colon included.
constexpr std::array<const char *, 135> kRotulos = {
    "IP DO SERVIDOR CENTRAL.........................:",
    "IP DA ESTACAO DO USUARIO.......................:",
    "IP DO BACKUP DO BD LOCAL (BKPPED)..............:",
    "IP DO BACKUP DO BD CENTRAL.....................:",
    "CAMINHO DO BACKUP MANUAL DO BD DO SISTEMA......:",
    "COR DE FUNDO DAS TELAS.........................:",
    "LOG DE ATIVIDADES..............................:",
    "TIT.COL 4 F.FARMACEUTICA..(Preco Min./% Lucro).:",
    "PADRAO PRECO MINIMO............................:",
    "BOTAO MANIPULACAO EM ABERTO/EFETUADA...........:",
    "MODELO DA REQUISICAO...........................:",
    "USAR F.C. NO PRECO DE VENDA....................:",
    "ATENDENTE OBRIGATORIO..........................:",
    "MOSTRAR PRESCRICAO COMPLETA NA REQUISICAO......:",
    "MOSTRAR DESCONTO NA REQUISICAO.................:",
    "USAR PRECO PADRAO DAS FORMULAS PREDEFINIDAS....:",
    "LAGURA DA REQUISICAO (QDE TRACOS)..............:",
    "MOSTRAR CONVENIO NA REQUISICAO.................:",
    "SALTO FINAL APOS IMPRESSAO DA REQUISICAO.......:",
    "LOG ATIVADO....................................:",
    "USAR PRECO MINIMO POR FRASCO...................:",
    "ARREDONDAMENTO DO PRECO (1, 5, 10, 50, 100)....:",
    "MARGEM ESQUERDA DA REQUISICAO..................:",
    "MOSTRAR POSOLOGIA NA REQUISICAO................:",
    "LARGURA DA OM (QDE TRACOS).....................:",
    "MARGEM ESQUERDA DA OM..........................:",
    "EMBALAGEM OBRIGATORIA..........................:",
    "MOSTRAR VALIDADE NA REQUISICAO.................:",
    "FORMATA NOME DO CLIENTE........................:",
    "MOSTRAR ENDERECO NA REQUISICAO.................:",
    "REQUISICAO EM 1 OU 2 VIAS......................:",
    "ALERTAR QUANDO VALIDADE MENOR QUE N (DIAS).....:",
    "FORMA DE PAGAMENTO OBRIGATORIA.................:",
    "INCLUIR OBSERVACAO NA REQUISICAO...............:",
    "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........:",
    "QDE DIAS PARA ENTREGA APOS SEG A QUI...........:",
    "USAR HOMEOPATIA E FLORAIS......................:",
    "QDE GOTAS POR ML DO CONTA-GOTAS................:",
    "CALCULAR PRECOS HOMEOPATIA PELA QDE DE GOTAS...:",
    "HABILITAR BOTAO \"REPETIR PEDIDO\"...............:",
    "PARA O PRODUTO MANIPULADO, USAR A VALIDADE.....:",
    "USAR NOME FORMULA PRE-DEFIN NA REQ E NO ROTULO.:",
    "UNID USADA P/ COMPRIM E GLOBULOS NA HOMEOPATIA.:",
    "MOSTRAR MATRICULA NA REQUISICAO................:",
    "FORMATO DA VALIDADE DA FORMULA.................:",
    "VALOR DA HORA DE MANIPULACAO...................:",
    "ROTULO DADO AO CAMPO DE CUSTO DA FORMULA.......:",
    "BLOQUEIO DA ALTERACAO DO PEDIDO APOS IMPRESSAO.:",
    "IMPRESSAO OBRIGATORIA DA REQUISICAO............:",
    "MODELO ALTERNATIVO DE REQUISICAO...............:",
    "IMPRIMIR NA REQ. CABECALHO PORTARIA 3492 ART.68:",
    "ATUALIZAR DATAS SE FOR ALTER. O TIPO DO PEDIDO.:",
    "TEXTO PADRAO DA POSOLOGIA......................:",
    "MOSTRAR CAMPO DE CODIGO DE ENTREGA.............:",
    "PERMITIR PRODUTO DE REVENDA NA FORMULA.........:",
    "MOSTRAR CAMPOS DO CAIXA NA TELA DE PEDIDOS.....:",
    "COR PADRAO DAS CAPSULAS........................:",
    "CONTEUDO DO LIVRO DE RECEITUARIO MEDICO........:",
    "TEXTO DO CAMPO DE CONVENIO.....................:",
    "VISUALIZAR SITUACOES ESPECIAIS DOS DM.Componen.:",
    "LABORATORIO PADRAO.............................:",
    "POSOLOGIA OBRIGATORIA..........................:",
    "NOME DO CONVENIO PADRAO........................:",
    "USAR FAT. DILUICAO NO CALC. DO PRECO DE VENDA..:",
    "OBRIGA ESPECIFICAR ROTA NAS ENTREGAS EM DOMIC..:",
    "INCLUIR DADOS CLIENTE NA REQ. (ENTR. DOMICILIO):",
    "PERMITE FORMULA HOM SEM ESTOQUE DINAM INFERIOR.:",
    "ATIVAR MODO DE IMPLANTACAO DO SISTEMA..........:",
    "IMPEDE DIGITACAO DO NOME DO ATENDENTE..........:",
    "TEMPO PARA LOGOFF AUTOMATICO...................:",
    "USAR REDUCAO FRASCOS PARA DOSE UNICA.(QDEDU)...:",
    "EXIBIR BOTAO PLACEBO NA TELA DE HOMEOPATIA.....:",
    "LIMITE DE REG MANTIDOS PARA QUIT AUTOMATICA....:",
    "UTILIZAR TABELA DE ACRESCIMOS DA HOMEOPATIA....:",
    "CALCULAR PRECOS FLORAIS COM BASE NA............:",
    "PRECOS HOM COM ASSOCIACOES COM BASE............:",
    "COR DAS MENSAGENS DOS DM.Componen..............:",
    "COR USADA NAS MENSAGEM DE SITUACOES ESPECIAIS..:",
    "INCLUIR EXCIPIENTES E VEICULOS NOS ROTULOS.....:",
    "MOSTRAR PRECO NA OM E NA REQUISICAO............:",
    "INCLUIR TEXTO \"PEDIDO\" OU \"ORCAM\" NA REQUISICAO:",
    "MASCARA P/ FORMATACAO DO N.PEDIDO NA REQUISICAO:",
    "OCULTAR BOTAO \"INSERIR\" NA PESQUISA DE MEDICO..:",
    "REPETIR MESMA OBS DA FORMULA AO REPETIR PEDIDO.:",
    "IMPEDIR A REIMPRESSAO DA REQUISICAO............:",
    "FORMA DE INCLUSAO DA EMBALAGEM DA FORMULA......:",
    "PREENCHIMENTO OBRIGATORIO DOS DADOS DO SNGPC...:",
    "ECF UTILIZADO..................................:",
    "MOSTRAR OS EXCIPIENTES IDENTIFICADOS NA FORMULA:",
    "DEFINIR O EXCIPIENTE PELA DOSAGEM..............:",
    "VALOR DESC. P/ FLORAIS COM APENAS UMA ESSENCIA.:",
    "VAL DESC P/ FLORAIS C/ NO MAXIMO 20% DE BRANDY.:",
    "MOSTRAR CAMPO DE SINAL NA TELA DE PEDIDOS......:",
    "MOSTRAR NUM. DOCUMENTO DO CLIENTE NA REQUISICAO:",
    "OBRIGATORIO NOME/TELEFONE DO CLIENTE NO PEDIDO.:",
    "CONSERVANTE ADICION. NAS EMBALAGENS DE CAPSULAS:",
    "CAMINHO ARQ TEXTO PARA ECF CHART...............:",
    "CAMINHO ARQ TEXTO PARA ECF ATS.................:",
    "IP COMPUTADOR QUE GERA COD.SEQ. PARA ECF ATS...:",
    "IP COMPUT. QUE GERA COD.SEQ. P/ ECF SOFTPHARMA.:",
    "SUBST PR.TOT P/ PR.C/.DESC QDO DESC FOR NEGAT..:",
    "VERSAO DO ECF CHART............................:",
    "DAV/ECF ATIVO..................................:",
    "LIMITE DA QUANTIDADE DIARIA DE FORMULAS........:",
    "ORDENAR LIVRO RECEIT. PELO COD. LIVRO..........:",
    "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....:",
    "TIPO DE IMPRESSORA DA REQUISICAO...............:",
    "DEFINIR EXCIPIENTE PELA PRIORIDADE.............:",
    "UTILIZA CREDIARIO..............................:",
    "INCLUIR TAXA ENTREGA NO DAV DA ATS.............:",
    "OBRIGATORIO INFORMAR PRAZO DURACAO DA FORMULA..:",
    "MOSTRAR OBS SOBRE DOSAGEM FORA DA FAIXA NO OM..:",
    "ALTURA DA PAGINA DA OM.........................:",
    "MARGEM SUPERIOR DA OM..........................:",
    "SALTO FINAL APOS IMPRESSAO DA OM...............:",
    "MODELO DA OM...................................:",
    "FECHAR CAIXA DE DIALOGO APOS IMPRESSAO DA OM...:",
    "EM CASO DE DESDOBR, QDE CAPS A INFORMA NA OM...:",
    "MOSTRAR NOME DA FORMULA PREDEFINIDA NA OM......:",
    "MOSTRAR FICHA TECNICA DO MEDICAMENTO NA OM.....:",
    "MOSTRAR O CONVENIO NA OM.......................:",
    "MOSTRAR INFORM. MEDICAS DO PACIENTE NA OM......:",
    "CONVERTER A UNIDADE ML PARA G NA OM............:",
    "MOSTRAR DENSIDADE DO COMPONENTE NA OM..........:",
    "DESTACA OBS NA OM..............................:",
    "GERA/MOSTRA NA OM LOTES P/ FORM FEITAS EM CONJ.:",
    "IMPRIME UM TRACO HORIZONTAL NO FINAL DA OM.....:",
    "DEIXA ESPACO P/ PREENCH MAN. DE EXCIP E VEICULO:",
    "UTILIZA PARAM DE CONTROLE DE QUALIDADE NA OM...:",
    "DETALHAR EXCIPIENTE DA FORMULA NA OM...........:",
    "TEXTO REFERENTE A QUANTIDADE REAL A SER PESADA.:",
    "VOLUME TOTAL DA FORMULA A SER MOSTRADO NA OM...:",
    "SO INCLUIR NO LIVRO CLIENTES COM ENDER COMPLETO:",
    "INCLUIR NO LIVRO A DATA VALIDADE OU FABRICACAO.:",
    "ORDENAR VELIX6 POR DATA OU DCB, DATA, NUMNOTIF.:",
};

// A line shorter than this, once its CR is dropped, cannot hold a label and is skipped.
constexpr qsizetype kLarguraRotulo = 48;
constexpr qsizetype kInicioValor = 49;   // 0-based: column 50
// The value field is sixty columns wide, so the widest stored value (the central server's address,
// width 60) is the whole field.
constexpr qsizetype kLarguraValor = 60;  // columns 50-109
// What is kept of a line: columns 1-109 and the CR that may end them. The
// rest of a longer line counts for nothing and is passed over as it is read.
constexpr qsizetype kColunasLidas = kInicioValor + kLarguraValor + 1;

// How a recognised label's value is stored.
enum class Destino { Texto, IPServidor, CorFundo, Ordem };

// Tells armazena() where a label's value goes and how many of its trimmed characters are kept. The
// defaults (plain text, 30 characters) hold for every label regraDe() does not list.
struct Regra {
    Destino destino = Destino::Texto;
    qsizetype largura = 30;  // -1: any length
};

Regra regraDe(const QString &rotulo)
{
    // Only eight labels differ from the default. The lookup uses the exact 48-character label, so
    // any text not found here gets Regra{}.
    static const QHash<QString, Regra> excecoes = {
        {QStringLiteral("IP DO SERVIDOR CENTRAL.........................:"), {Destino::IPServidor, 60}},
        {QStringLiteral("COR DE FUNDO DAS TELAS.........................:"), {Destino::CorFundo, -1}},
        {QStringLiteral("ORDENAR VELIX6 POR DATA OU DCB, DATA, NUMNOTIF.:"), {Destino::Ordem, -1}},
        {QStringLiteral("IP DA ESTACAO DO USUARIO.......................:"), {Destino::Texto, 40}},
        {QStringLiteral("IP DO BACKUP DO BD LOCAL (BKPPED)..............:"), {Destino::Texto, 40}},
        {QStringLiteral("IP DO BACKUP DO BD CENTRAL.....................:"), {Destino::Texto, 40}},
        {QStringLiteral("LOG DE ATIVIDADES..............................:"), {Destino::Texto, 3}},
        {QStringLiteral("CAMINHO DO BACKUP MANUAL DO BD DO SISTEMA......:"), {Destino::Texto, -1}},
    };
    return excecoes.value(rotulo, Regra{});
}

// Every recognised label with the value last read for it.
QHash<QString, QString> &valores()
{
    // Filled only by armazena() and emptied only by LeConfiguracoes(). A label that appears on two
    // lines keeps the value of the later one.
    static QHash<QString, QString> v;
    return v;
}

bool reconhecido(const QString &rotulo)
{
    // Built once from rotulosConfiguracao(), which returns a reference to one static list, so both
    // iterators walk the same container. After that, each line costs one hash lookup instead of a
    // scan of the list.
    static const QSet<QString> rotulos(rotulosConfiguracao().cbegin(), rotulosConfiguracao().cend());
    return rotulos.contains(rotulo);
}

// Removes blanks (code 32 only) from both ends; tabs and other controls stay.
QString tiraBrancos(const QString &s)
{
    // Example: "  10 " gives "10", but "\t10 " gives "\t10", because the tab stops the scan. A
    // value of only blanks gives an empty string.
    qsizetype ini = 0;
    qsizetype fim = s.size();
    while (ini < fim && s[ini] == QLatin1Char(' '))
        ++ini;
    while (fim > ini && s[fim - 1] == QLatin1Char(' '))
        --fim;
    return s.mid(ini, fim - ini);
}

// Where a setting stands, as the messages name it: "<file>, linha <n>: ".
struct Lugar {
    // Held by reference. A Lugar lives only for the one armazena() call made from trataLinha(),
    // and the file name it refers to outlives that call.
    const QString &arquivo;
    qint64 linha;
    QString texto() const
    {
        // Example: "KORVANTE.INI, linha 3: ". toNativeSeparators() shows the path with the
        // platform's own separators.
        return QDir::toNativeSeparators(arquivo) + QStringLiteral(", linha ") + QString::number(linha)
               + QStringLiteral(": ");
    }
};

bool controle(QChar c)
{
    // Other_Control is the Unicode Cc category: codes 0-31 and 127-159. NUL, tab and a stray CR
    // all count; the blank (32) does not.
    return c.category() == QChar::Other_Control;
}

// A value as a message shows it: a control character as "[código <n>]".
QString visivel(const QString &valor)
{
    // Example: "A\tB" is shown as "A[código 9]B"; every other character is copied as it is.
    QString v;
    for (const QChar c : valor)
        v += controle(c) ? QStringLiteral("[código %1]").arg(c.unicode()) : QString(c);
    return v;
}

// Stores one recognised label's value. bruto holds columns 50-109 of the line, or fewer when the
// line is shorter. Each case puts into valores() the same text the matching global holds, so
// valorConfiguracao() and the globals agree.
void armazena(const QString &rotulo, const QString &bruto, const Lugar &lugar)
{
    const QString valor = tiraBrancos(bruto);
    const Regra regra = regraDe(rotulo);
    switch (regra.destino) {
    case Destino::IPServidor: {
        // A control character is never trimmed away: the first one in the
        // value's columns is the first one in the value.
        const auto c = std::find_if(bruto.cbegin(), bruto.cend(), controle);
        // The search runs on bruto before any cutting, so a control character anywhere in columns
        // 50-109 refuses the address. Example: a NUL as the third character of bruto is reported
        // as column 49 + 1 + 2 = 52.
        if (c != bruto.cend())
            throw EnderecoServidorInvalido(lugar.texto()
                               + QStringLiteral("o endereço do servidor central (IP DO SERVIDOR CENTRAL) tem um "
                                                "caractere de controle (código %1) na coluna %2. Escreva a partir da "
                                                "coluna 50 apenas o endereço IP ou o nome do servidor, ou deixe o "
                                                "valor em branco para usar o banco de dados deste computador.")
                                     .arg(c->unicode())
                                     .arg(kInicioValor + 1 + (c - bruto.cbegin())));
        // left(60) changes nothing, because bruto never holds more than 60 characters.
        IPServidorCentral = valor.left(regra.largura);
        valores().insert(rotulo, IPServidorCentral);
        break;
    }
    case Destino::CorFundo:
        try {
            // StrToInt sees the trimmed text, so blanks around the number are allowed but none
            // inside it. "$C9C1A7" and "13222311" give the same integer.
            CorFundoTelas = StrToInt(valor);
        } catch (const ConvertError &) {
            throw ConvertError(lugar.texto()
                               + QStringLiteral("a cor de fundo das telas \"%1\" não é um número inteiro. Escreva a "
                                                "partir da coluna 50 a cor como número inteiro, decimal ou hexadecimal "
                                                "após \"$\" (por exemplo 13222311 ou $C9C1A7).")
                                     .arg(visivel(valor)));
        }
        // Stored as the decimal text of the result. "$C9C1A7" reads back as "13222311", and a
        // hexadecimal value with its top bit set reads back as a negative number.
        valores().insert(rotulo, QString::number(CorFundoTelas));
        break;
    case Destino::Ordem:
        // Kept whole: regra.largura is -1 for this label, and this case does not consult it.
        OrdemVelix6 = valor;
        valores().insert(rotulo, OrdemVelix6);
        break;
    case Destino::Texto:
        // A negative width means no cut. Otherwise, for example, "SIMPLES" under "LOG DE
        // ATIVIDADES" (width 3) is stored as "SIM".
        valores().insert(rotulo, regra.largura < 0 ? valor : valor.left(regra.largura));
        break;
    }
}

// One line of the file (at most kColunasLidas bytes of it), numbered from 1.
void trataLinha(QByteArrayView bytes, qint64 numero, const QString &arquivo)
{
    // The CR of a CR LF line is the last kept byte only when the line has at most 109 columns. On
    // a longer line the 110th kept byte is text and stays, but the mid() below stops at column 109
    // and never reaches it.
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.size() < kLarguraRotulo)
        return;
    const QString linha = fromCp1252(bytes);
    const QString rotulo = linha.left(kLarguraRotulo);
    // Unrecognised labels, other text and blank lines are dropped without complaint. Column 49 is
    // never checked, so any character may separate the label from the value.
    if (!reconhecido(rotulo))
        return;
    // On a line of 48 or 49 characters, mid() gives an empty value. That empty value is still
    // stored and replaces any earlier one.
    armazena(rotulo, linha.mid(kInicioValor, kLarguraValor), Lugar{arquivo, numero});
}

// Both callers rely on this never returning. errorString() describes the last failure of f.
[[noreturn]] void falhaDeLeitura(const QString &arquivo, const QFile &f)
{
    throw FileError(QStringLiteral("Não foi possível ler o arquivo de configurações %1: %2.")
                        .arg(QDir::toNativeSeparators(arquivo), f.errorString()));
}

// Reads the file block by block and hands every line, '\n' ending it, to
// trataLinha(), cut to its first kColunasLidas bytes: however long a line or
// the file, no more than one block and one cut line are held.
void leLinhas(const QString &arquivo)
{
    QFile f(arquivo);
    // Unbuffered because leLinhas() fills its own 64 KiB block; a Qt buffer would only add a
    // second copy.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        falhaDeLeitura(arquivo, f);
    // Holds the current line's first kColunasLidas bytes. tamanho counts them and never passes
    // 110, because each copy is capped by the room left.
    std::array<char, kColunasLidas> linha{};
    qsizetype tamanho = 0;
    // Counts the '\n' bytes seen, plus one, so the numbers in error messages match the line
    // numbers an editor shows.
    qint64 numero = 1;
    QByteArray bloco(64 * 1024, Qt::Uninitialized);
    for (;;) {
        // A partial line at a block's end stays in linha and is continued by the next block. A
        // line split across blocks is therefore handled like any other.
        const qint64 lidos = f.read(bloco.data(), bloco.size());
        if (lidos < 0)
            falhaDeLeitura(arquivo, f);
        if (lidos == 0)
            break;
        const char *p = bloco.constData();
        const char *const fim = p + lidos;
        while (p < fim) {
            const auto *quebra = static_cast<const char *>(std::memchr(p, '\n', size_t(fim - p)));
            const char *ate = quebra ? quebra : fim;
            // Example: a 200-byte line copies 110 bytes. The remaining 90, in this block or the
            // next, copy 0 bytes each time until its '\n' is found.
            const qsizetype cabe = std::min<qsizetype>(ate - p, kColunasLidas - tamanho);
            std::memcpy(linha.data() + tamanho, p, size_t(cabe));
            tamanho += cabe;
            if (!quebra)
                break;
            // The '\n' itself is never copied, so the line handed on ends with its CR if it has
            // one.
            trataLinha(QByteArrayView(linha.data(), tamanho), numero, arquivo);
            tamanho = 0;
            ++numero;
            p = quebra + 1;
        }
    }
    // Hands on whatever follows the last '\n'. When the file ends with '\n' or is empty, this is
    // an empty line, and trataLinha() drops it at the length test.
    trataLinha(QByteArrayView(linha.data(), tamanho), numero, arquivo);
}

} // namespace

const QStringList &rotulosConfiguracao()
{
    // Built on first use and kept for the program's life. The labels are plain ASCII, so Latin-1
    // decoding gives them unchanged.
    static const QStringList lista = [] {
        QStringList l;
        for (const char *r : kRotulos)
            l << QString::fromLatin1(r);
        return l;
    }();
    return lista;
}

QString valorConfiguracao(const QString &rotulo)
{
    // An unknown label, or one the file had no line for, gives an empty QString.
    return valores().value(rotulo);
}

QString arquivoConfiguracoes()
{
    const QString aoLado = programDir() + QStringLiteral("KORVANTE.INI");
    // QFileInfo::exists() is true for a folder as well, so anything of that name beside the
    // executable wins.
    if (QFileInfo::exists(aoLado))
        return aoLado;
    const QString doUsuario = userConfigDir() + QStringLiteral("KORVANTE.INI");
    // When neither file exists, the program-folder path is returned. LeConfiguracoes() then finds
    // nothing there and reports the file as missing.
    return QFileInfo::exists(doUsuario) ? doUsuario : aoLado;
}

ArquivoConfiguracoesAusente::ArquivoConfiguracoesAusente()
    : Error(QStringLiteral("Arquivo KORVANTE.INI não encontrado. Execute o programa Instalio.exe para criá-lo."),
            QStringLiteral("EFileNotFound"))
{
    // The details list both places arquivoConfiguracoes() looks, in the order it looks at them.
    setDetails(QStringLiteral("Procurado em:\n    %1\n    %2\n\n"
                              "Para criá-lo nesta estação, com o servidor central da farmácia:\n"
                              "    velix6-estacao --servidor ENDEREÇO-DO-SERVIDOR --estacao NN\n"
                              "Para experimentar com a farmácia de demonstração:\n"
                              "    velix6-demo")
                   .arg(programDir() + QStringLiteral("KORVANTE.INI"), userConfigDir() + QStringLiteral("KORVANTE.INI")));
}

// Takes one optional sign, then at most one prefix, then at least one digit. For example, "-$10"
// gives -16, while "0x" or "+" alone throws because no digit follows.
qint32 StrToInt(const QString &text)
{
    const auto invalido = [&text] {
        return ConvertError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    };
    qsizetype i = 0;
    bool negativo = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negativo = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    // mid() returns a shorter or empty string near the end of the text, so these tests need no
    // length check.
    if (text.mid(i, 1) == QLatin1String("$")) {
        base = 16;
        i += 1;
    } else if (text.mid(i, 2).compare(QLatin1String("0x"), Qt::CaseInsensitive) == 0) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        throw invalido();
    // Decimal values must fit a signed 32-bit integer; hexadecimal ones may use
    // all 32 bits (the top bit then makes them negative).
    const std::uint64_t limite = base == 16 ? 0xFFFFFFFFu
                                            : std::uint64_t(std::numeric_limits<qint32>::max()) + (negativo ? 1 : 0);
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        int digito = -1;
        if (c >= u'0' && c <= u'9')
            digito = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digito = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digito = c - u'A' + 10;
        if (digito < 0)
            throw invalido();
        // Before each step v is at most the limit, so v * 16 + 15 stays far below 2^64 and cannot
        // wrap before the check. Leading zeros add nothing to v, so only the value is bounded, not
        // the number of digits.
        v = v * base + digito;
        if (v > limite)
            throw invalido();
    }
    // Example: decimal "-2147483648" gives v = 2147483648, which passes the raised limit. bits is
    // 0x80000000, and 0u - bits is 0x80000000 again, which becomes the smallest qint32.
    // "$FFFFFFFF" is returned as -1. Negating in unsigned arithmetic avoids signed overflow.
    const auto bits = static_cast<std::uint32_t>(v);
    const auto valor = static_cast<qint32>(bits);
    return negativo ? static_cast<qint32>(0u - bits) : valor;
}

void LeConfiguracoes()
{
    // Reset before the file is looked for, so even a missing file leaves no value from an earlier
    // read. Settings on lines after a refused one keep these initial values.
    IPServidorCentral.clear();
    CorFundoTelas = 0;
    OrdemVelix6.clear();
    valores().clear();

    const QString arquivo = arquivoConfiguracoes();
    // Tested here rather than left to QFile, so that a missing file gets its own error listing
    // both places looked at.
    if (!QFileInfo::exists(arquivo))
        throw ArquivoConfiguracoesAusente();

    leLinhas(arquivo);
}

} // namespace velix
