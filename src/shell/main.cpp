// VELIX6: the monthly list of list-"B2" controlled-substance dispensings.

#include "shell/application.h"
#include "shell/startup.h"
#include "shell/widgetmodal.h"
#include "platform/sinais.h"
#include "utilities/verificacao.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// velix6 --verificar [ESTACAO...]: the set-up's check on the standard output,
// without a window; exit status 0 only when every point holds.
int verifica(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList estacoes;
    static const QRegularExpression estacao(QStringLiteral("^[0-9]{1,2}$"));
    for (int i = 2; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (!estacao.match(a).hasMatch()) {
            std::fprintf(stderr, "velix6: estação inválida: %s (use o número da estação, por exemplo 01)\n",
                         a.toLocal8Bit().constData());
            return 2;
        }
        estacoes << a.rightJustified(2, QLatin1Char('0'));
    }
    const auto itens = velix::verificaInstalacao(estacoes);
    std::fputs(velix::textoDaVerificacao(itens).toUtf8().constData(), stdout);
    std::fflush(stdout);
    return velix::verificacaoPassou(itens) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 2 && std::strcmp(argv[1], "--verificar") == 0)
        return verifica(argc, argv);
    // Before any thread exists, so that every thread inherits it.
    velix::bloqueiaSinaisDeEncerramento();
    velix::VelixApplication app(argc, argv);
    velix::WidgetModal dialogos;
    velix::setModal(&dialogos);
    int resultado = 0;
    {
        velix::Programa programa;
        resultado = programa.executa();
    }
    velix::setModal(nullptr);
    return resultado;
}
