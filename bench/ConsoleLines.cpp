/*
 * Writes one line to standard output or standard error through a shared helper. The helper
 * converts the text to the local 8-bit encoding, appends a newline and flushes.
 */
#include "bench/ConsoleLines.h"

#include <cstdio>

namespace qvsearch::bench {

namespace {
void WriteLine(const QString& text, FILE* stream) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}
}  // namespace

void PrintLine(const QString& text) { WriteLine(text, stdout); }

void SayLine(const QString& text) { WriteLine(text, stderr); }

}  // namespace qvsearch::bench
