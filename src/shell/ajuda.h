#pragma once
// "Sobre o VELIX6" (F1): the version, the files and folders the program uses
// and what each finding of the error report means.

#include <QString>
#include <QStringList>

namespace velix {

/// The files and folders the program uses, as this run finds them.
struct LocaisDoPrograma {
    QString versao;
    QString configuracoes;        ///< KORVANTE.INI
    QString definicaoRelatorios;  ///< RPT/VELIX6.rav
    QString relatorioErros;       ///< DM.VELIX6.TXT
    QStringList credenciais;      ///< velix6.conf, in the order they are looked for
    QString bancoFarmacia;
    QString bancoInterface;       ///< of the user's workstation ("<estação>" before the login)
    QString pastaLog;
};

/// This run's files and folders.
LocaisDoPrograma locaisDoPrograma();

/// The help text: the program's name and version; "Arquivos e pastas", one
/// line each (label, ": ", place); "Inconsistências do relatório de erros",
/// for each of the eleven checks its message and the sentence of what it
/// means and where it is mended; "Teclado", the keys of the window.
/// Paragraphs are separated by a blank line.
QString textoAjuda(const LocaisDoPrograma &locais);

} // namespace velix
