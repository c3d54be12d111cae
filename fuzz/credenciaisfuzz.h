#pragma once
// The credentials file velix6.conf for the fuzz target: the input, readable
// by its owner alone (so that it is read, not refused for its rights), read as
// the user's file and turned into the server account.

#include <QString>

namespace velix::fuzz {

void leCredenciaisDoDono(const QString &path);

} // namespace velix::fuzz
