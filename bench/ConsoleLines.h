#pragma once

#include <QString>

namespace qvsearch::bench {

// One line of a runner's report on standard output, flushed at once.
void PrintLine(const QString& text);
// One line of progress or trouble on standard error, flushed at once.
void SayLine(const QString& text);

}  // namespace qvsearch::bench
