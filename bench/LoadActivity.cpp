#include "bench/LoadActivity.h"

#include <QFile>
#include <QStringList>

#include "host/db/Database.h"

namespace qvsearch::bench {

LoadActivity::LoadActivity(host::Database* postgres)
    : mPostgres(postgres), mStart(ReadCpuTimes()) {}

LoadActivity::CpuTimes LoadActivity::ReadCpuTimes() {
    // First line of /proc/stat: "cpu user nice system idle iowait irq softirq steal ...", in
    // clock ticks summed over all cores.
    QFile file(QStringLiteral("/proc/stat"));
    CpuTimes times;
    if (!file.open(QIODevice::ReadOnly)) return times;
    const QStringList fields =
        QString::fromLatin1(file.readLine()).simplified().split(QLatin1Char(' '));
    for (qsizetype i = 1; i < fields.size() && i <= 8; ++i) {
        const int64_t value = fields[i].toLongLong();
        times.total += value;
        if (i == 8) {
            times.steal = value;
        } else if (i != 4 && i != 5) {
            times.busy += value;  // neither idle nor waiting for the disk
        }
    }
    return times;
}

void LoadActivity::Sample() {
    if (!mPostgres) return;
    const host::SqlResult result = mPostgres->Run(
        QStringLiteral("SELECT COALESCE(wait_event_type || ':' || wait_event, 'CPU') FROM "
                       "pg_stat_activity WHERE datname = current_database() AND state = 'active' "
                       "AND backend_type = 'client backend' AND pid <> pg_backend_pid()"),
        {}, QStringLiteral("LoadActivity"));
    ++mSamples;
    for (const host::SqlResult::Row& row : result.Rows()) {
        ++mActive;
        ++mStates[row[0].toString()];
    }
}

LoadActivity::Figures LoadActivity::Finish() const {
    const CpuTimes now = ReadCpuTimes();
    Figures figures;
    const double total = static_cast<double>(now.total - mStart.total);
    if (total > 0) {
        figures.busyShare = static_cast<double>(now.busy - mStart.busy) / total;
        figures.stealShare = static_cast<double>(now.steal - mStart.steal) / total;
    }
    figures.samples = mSamples;
    if (mSamples > 0) {
        const double samples = static_cast<double>(mSamples);
        figures.activeBackends = static_cast<double>(mActive) / samples;
        for (const auto& [state, count] : mStates) {
            figures.states[state] = static_cast<double>(count) / samples;
        }
    }
    return figures;
}

}  // namespace qvsearch::bench
