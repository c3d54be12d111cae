/*
 * Makes the file at path readable and writable by its owner alone, then reads it through
 * contaDoServidor as the user's credentials file.
 */
#include "credenciaisfuzz.h"

#include "data/credenciais.h"

#include <QFile>

namespace velix::fuzz {

void leCredenciaisDoDono(const QString &path)
{
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    contaDoServidor({{path, false}});
}

} // namespace velix::fuzz
