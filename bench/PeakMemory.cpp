#include "bench/PeakMemory.h"

#include <malloc.h>

#include <QFile>
#include <QString>

namespace qvsearch::bench {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in kibibytes.
int64_t StatusKib(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix)) continue;
        const QList<QByteArray> parts = line.mid(prefix.size()).simplified().split(' ');
        return parts.isEmpty() ? 0 : parts.first().toLongLong();
    }
    return 0;
}

}  // namespace

void PeakMemory::Start() {
    // Free heap that malloc still holds would hide new allocations from the resident size.
    malloc_trim(0);
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    mBaseline = ResidentKib();
}

int64_t PeakMemory::Growth() const { return PeakKib() - mBaseline; }

int64_t PeakMemory::ResidentKib() { return StatusKib("VmRSS"); }

int64_t PeakMemory::PeakKib() { return StatusKib("VmHWM"); }

}  // namespace qvsearch::bench
