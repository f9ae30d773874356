/*
 * Reads the benchmark's settings from environment variables, falling back to defaults when a
 * variable is missing or unusable. Numbers parses the comma-separated lists; single values take
 * the list's first element.
 */
#include "bench/BenchSettings.h"

#include <QDir>
#include <QStringList>
#include <QtGlobal>

#include "host/demo/DemoNotebookGenerator.h"

namespace qvsearch::bench {

namespace {

// Items are trimmed and parsed, and anything non-numeric, zero or negative is dropped; if nothing
// remains, the fallback is returned. For example "100, x, -5,,20" gives {100, 20}, while "0" gives
// the fallback.
std::vector<int32_t> Numbers(const char* variable, std::vector<int32_t> fallback) {
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (text.isEmpty()) return fallback;
    std::vector<int32_t> numbers;
    for (const QString& item : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int32_t value = item.trimmed().toInt(&ok);
        if (ok && value > 0) numbers.push_back(value);
    }
    return numbers.empty() ? fallback : numbers;
}

}  // namespace

BenchSettings BenchSettings::FromEnvironment() {
    BenchSettings settings;
    settings.cacheDirectory = qEnvironmentVariable("QVSEARCH_BENCH_CACHE");
    if (settings.cacheDirectory.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CACHE_HOME");
        settings.cacheDirectory = xdg.isEmpty()
                                      ? QStringLiteral("/var/tmp/qvsearch-bench")
                                      : QDir(xdg).filePath(QStringLiteral("qvsearch-bench"));
    }
    settings.sizes = Numbers("QVSEARCH_BENCH_SIZES", {10000, 100000});
    settings.kinds = Numbers("QVSEARCH_BENCH_KINDS", {1, 2});
    bool ok = false;
    // A variable that is unset or does not parse leaves the generator's default seed; an explicit
    // 0 parses and is kept.
    const uint64_t seed = qEnvironmentVariable("QVSEARCH_BENCH_SEED").toULongLong(&ok);
    settings.seed = ok ? seed : host::DemoNotebookOptions::kDefaultSeed;
    // An unset variable gives an empty list, which means every search.
    settings.searches =
        qEnvironmentVariable("QVSEARCH_BENCH_SEARCHES").split(QLatin1Char(','), Qt::SkipEmptyParts);
    settings.postgresConnInfo = qEnvironmentVariable("QVSEARCH_BENCH_PG");
    // Since Numbers drops 0, an explicit 0 also ends up at the fallback of 0; values after the
    // first are ignored.
    settings.searchIterations = Numbers("QVSEARCH_BENCH_ITERATIONS", {0}).front();
    // Only the exact text "1" turns this on.
    settings.skipHand = qEnvironmentVariable("QVSEARCH_BENCH_NO_HAND") == QLatin1String("1");
    settings.loadSize = Numbers("QVSEARCH_BENCH_LOAD_SIZE", {100000}).front();
    settings.loadSessions = Numbers("QVSEARCH_BENCH_LOAD_SESSIONS", {1, 2, 4, 8});
    settings.loadSeconds = Numbers("QVSEARCH_BENCH_LOAD_SECONDS", {60}).front();
    settings.loadSearches = Numbers("QVSEARCH_BENCH_LOAD_SEARCHES", {0}).front();
    return settings;
}

}  // namespace qvsearch::bench
