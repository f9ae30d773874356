#pragma once

#include <QString>
#include <vector>

namespace qvsearch::test {

// Texts that mean something to SQL, to a parser or to a terminal (quotes, comment markers,
// semicolons, UNION SELECT, backslashes, wildcards, parameter markers, control characters, very
// long, non-ASCII and right-to-left texts), given as every text a user can put anywhere: the
// injection corpus of the command line, the cells and the HTTP API.
std::vector<QString> InjectionPayloads();
// Longer than any column: for places where nothing is stored.
std::vector<QString> LongInjectionPayloads();
// A text with a NUL character in it.
QString InjectionWithNul();

}  // namespace qvsearch::test
