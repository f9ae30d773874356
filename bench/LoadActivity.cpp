#include "bench/LoadActivity.h"

#include <unistd.h>

#include <QFile>
#include <QStringList>

#include "host/db/Database.h"

namespace qvsearch::bench {

namespace {

// The fields of /proc/<pid>/stat after the command name (which may hold blanks), from the
// state on: index 0 is field 3 of proc(5).
QStringList StatFields(int64_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromLatin1(file.readAll());
    return text.mid(text.lastIndexOf(QLatin1Char(')')) + 1).simplified().split(QLatin1Char(' '));
}

}  // namespace

LoadActivity::LoadActivity(host::Database* postgres) : mPostgres(postgres), mStart(ReadCpuTimes()) {
    if (!mPostgres) return;
    // The server runs on this machine (a Unix socket): its main process is the parent of this
    // connection's server process.
    mPostmaster =
        ParentOf(mPostgres->QueryValue(QStringLiteral("SELECT pg_backend_pid()")).toLongLong());
    if (mPostmaster > 0) mServerStartMs = ChildrenCpuMs(mPostmaster);
}

int64_t LoadActivity::ParentOf(int64_t pid) {
    const QStringList fields = StatFields(pid);
    return fields.size() > 1 ? fields[1].toLongLong() : 0;
}

double LoadActivity::ChildrenCpuMs(int64_t pid) {
    // Fields 16 and 17: cutime and cstime, in clock ticks.
    const QStringList fields = StatFields(pid);
    if (fields.size() < 15) return 0;
    const double ticks = static_cast<double>(fields[13].toLongLong() + fields[14].toLongLong());
    return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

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
    figures.cores = static_cast<int32_t>(sysconf(_SC_NPROCESSORS_ONLN));
    if (mPostmaster > 0) figures.endedServerCpuMs = ChildrenCpuMs(mPostmaster) - mServerStartMs;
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
