/*
 * Gathers the version and the paths this run uses into a LocaisDoPrograma, and turns them,
 * together with the error report's checks and the key list, into the help text. locaisDoPrograma()
 * reads state set elsewhere (the settings globals, the report module, the logged-in station), so
 * its result depends on when it is called. textoAjuda() only formats what it is given, plus
 * verificacoes().
 */
#include "shell/ajuda.h"

#include "book/inconsistencias.h"
#include "data/credenciais.h"
#include "data/udm.h"
#include "platform/paths.h"
#include "platform/programa.h"
#include "platform/system.h"
#include "report/uRM.h"
#include "settings/configuracoes.h"

#include <QDir>

namespace velix {

LocaisDoPrograma locaisDoPrograma()
{
    LocaisDoPrograma l;
    l.versao = programFileVersion();
    l.configuracoes = QDir::toNativeSeparators(arquivoConfiguracoes());
    // When RM is null, the report definitions are shown at their default place under the root path
    // instead of the project file of the report module.
    l.definicaoRelatorios = QDir::toNativeSeparators(RM ? RM->rvprjct1.ProjectFile
                                                        : rootPath(QStringLiteral("RPT/VELIX6.rav")));
    l.relatorioErros = QDir::toNativeSeparators(arquivoInconsistencias());
    for (const ArquivoCredenciais &a : arquivosDeCredenciais())
        l.credenciais << QDir::toNativeSeparators(a.caminho);
    l.bancoFarmacia = pharmacyDatabaseLocation(IPServidorCentral);
    // Before the login EstacaoAtual is empty, so the placeholder "<estação>" stands in the
    // interface database path.
    l.bancoInterface = interfaceDatabaseLocation(
        IPServidorCentral, EstacaoAtual.isEmpty() ? QStringLiteral("<estação>") : EstacaoAtual);
    l.pastaLog = QDir::toNativeSeparators(programWriteDir() + QStringLiteral("LOG"));
    return l;
}

QString textoAjuda(const LocaisDoPrograma &l)
{
    QStringList t;
    t << QStringLiteral("VELIX6 - Relação Mensal de Notificações de Receita \"B2\"\nVersão ") + l.versao;
    t << QStringLiteral("Arquivos e pastas\n")
             + QStringList{
                 QStringLiteral("Configurações: ") + l.configuracoes,
                 QStringLiteral("Definição dos relatórios: ") + l.definicaoRelatorios,
                 QStringLiteral("Relatório de erros: ") + l.relatorioErros,
                 QStringLiteral("Credenciais do servidor (o primeiro que existir): ")
                     + l.credenciais.join(QStringLiteral(", ")),
                 QStringLiteral("Banco da farmácia: ") + l.bancoFarmacia,
                 QStringLiteral("Banco de interface da estação: ") + l.bancoInterface,
                 QStringLiteral("Registro dos acessos: ") + l.pastaLog,
             }.join(QLatin1Char('\n'));
    QStringList achados;
    for (const Verificacao &v : verificacoes())
        achados << v.mensagem.trimmed() + QStringLiteral("\n    ") + v.significado;
    t << QStringLiteral("Inconsistências do relatório de erros\n"
                        "Cada linha começa pela estação, o pedido e a fórmula (estação.pedido.fórmula). "
                        "Enter ou um duplo clique numa linha mostra a linha do livro.\n")
             + achados.join(QLatin1Char('\n'));
    t << QStringLiteral("Teclado\n"
                        "F1: esta ajuda. F10 ou Alt com a letra sublinhada: os menus.\n"
                        "Enter no campo Nome passa à Senha; Enter na Senha ou em \"OK\" entra; "
                        "Esc na identificação: \"Cancela\", que encerra o programa.\n"
                        "No relatório de inconsistências: Enter abre a linha; a tecla de menu ou Shift+F10 "
                        "abre \"Acertar Qde. Caps. Prescrita\".\n"
                        "Na visualização do livro: Ctrl+P imprime, Ctrl+S salva, + e - mudam o tamanho, "
                        "Ctrl+1 página inteira, Ctrl+2 largura da página, Esc fecha.");
    // The sections are joined by a blank line, so each one reads as its own paragraph.
    return t.join(QStringLiteral("\n\n"));
}

} // namespace velix
