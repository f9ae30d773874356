#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qvsearch::bench {

// Runs a program to its end with its standard output thrown away and its standard error kept,
// and reports what the system measured of it: exit status, peak resident memory, elapsed and
// processor time. Linux only. Safe to call from several threads at once: the descriptors it
// opens are closed on exec, so no child inherits another's pipe.
class ChildRun {
public:
    struct Result {
        int exitCode = -1;    // -1 when it could not be started or did not exit normally
        int64_t peakKib = 0;  // the child's maximum resident set size
        double elapsedMs = 0;
        double cpuMs = 0;      // the child's user and system time
        QByteArray errorText;  // what it wrote to standard error
    };

    static Result Run(const QString& program, const QStringList& arguments);
};

}  // namespace qvsearch::bench
