/*
 * Registers and runs Google Benchmark cases over generated notebooks: engine searches timed
 * against hand-written and floor SQL, three ways of listing the hits, the qvsearch command-line
 * listing, and the hit list view with its column sorts. Configs crosses the backends (SQLite
 * always, PostgreSQL when a connection string is set) with the configured sizes and database
 * kinds. NotebookFor opens each notebook once and keeps it for every later case of that config.
 * MeasureSearch stores its medians in mResults, which PrintSummary tabulates after the run.
 * Explain prints each search's statements, with timings and plans, instead of benchmarking.
 */
#include "bench/BenchRunner.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>

#include "bench/BenchNotebook.h"
#include "bench/ChildRun.h"
#include "bench/HandSearch.h"
#include "bench/PeakMemory.h"
#include "host/db/Database.h"
#include "host/db/StatementObserverScope.h"
#include "host/gui/HitListView.h"
#include "host/model/Framework.h"
#include "host/model/HitCollection.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::bench {

namespace {

using Clock = std::chrono::steady_clock;

// Rows per keyset page in the paged listing.
constexpr int kListingPage = 1000;

// Converts a steady-clock duration to fractional milliseconds.
double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Processor time of the calling thread, in milliseconds. On a machine shared with other work it
// varies far less than the elapsed time; it leaves out waiting for the disk and, on PostgreSQL,
// the server's work.
double ThreadCpuMs() {
    // Seconds and nanoseconds are combined into milliseconds, e.g. 2 s and 500,000,000 ns give
    // 2500 ms.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Processor time of the whole process, in milliseconds: work done on threads of its own (a
// sort of the results list) while the calling thread waits.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes the values by copy, so sorting leaves the caller's vector as it was. An empty vector gives
// 0, which the ratio guards below treat as no figure. For example {3, 1, 2} gives 2, and {4, 1, 3,
// 2} gives (2 + 3) / 2 = 2.5.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* BackendName(host::Backend backend) {
    // Any backend other than SQLite is named postgresql.
    return backend == host::Backend::kSqlite ? "sqlite" : "postgresql";
}

const char* LabelOf(SearchKind kind) {
    // A linear scan of the kind table; an unknown kind gives "?".
    for (const SearchKindDef& def : BenchSearches::Kinds()) {
        if (def.kind == kind) return def.label;
    }
    return "?";
}

// The position in BenchSearches::Kinds, or -1 when absent. mResults keys on it, so the summary
// rows follow the table's order rather than the enum values.
int IndexOf(SearchKind kind) {
    const auto& kinds = BenchSearches::Kinds();
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i].kind == kind) return static_cast<int>(i);
    }
    return -1;
}

void Print(const QString& text) {
    // Written in the local 8-bit encoding, each text on a line of its own.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fputc('\n', stdout);
}

// The first word of a statement, upper case.
QString Verb(const QString& sql) { return sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper(); }

// The plan of one statement as the backend gives it, one line per step. Placeholders are bound
// to value; on PostgreSQL the statement runs (EXPLAIN ANALYZE) in a transaction that is rolled
// back.
// Parameters are keys: ":u" the user's, every other one the session's.
QStringList PlanOf(host::Database& database, const QString& sql, int32_t sessionKey,
                   int32_t userKey) {
    // Binds ":u" to the user key and every other placeholder name to the session key.
    const auto valueOf = [sessionKey, userKey](const QString& name) {
        return name == QLatin1String("u") ? userKey : sessionKey;
    };
    QStringList lines;
    QSqlDatabase& db = database.QtDatabase();
    const bool sqlite = database.GetBackend() == host::Backend::kSqlite;
    // EXPLAIN ANALYZE really runs the statement, and an INSERT or DELETE would change the
    // session's hits. The transaction, rolled back at the end, keeps the notebook as it was.
    if (!sqlite && !db.transaction()) return {QStringLiteral("(cannot open a transaction)")};
    QSqlQuery query(db);
    // Matches ":name" only when the colon follows neither a colon nor a word character, so a
    // "::type" cast is not taken for a placeholder. Group 1 is the name without the colon.
    static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):(\\w+)"));
    bool ok = false;
    if (sqlite) {
        ok = query.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        if (ok) {
            // A set, so a placeholder used twice is bound once.
            std::set<QString> names;
            for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
                names.insert(it.next().captured(1));
            }
            for (const QString& name : names) {
                query.bindValue(QLatin1Char(':') + name, valueOf(name));
            }
            ok = query.exec();
        }
    } else {
        // The driver would prepare a statement with placeholders, and EXPLAIN cannot be
        // prepared: the value (a key) goes into the text.
        QString text;
        // Splices each key into the text. For example, "WHERE s = :s AND u = :u" with session 7
        // and user 3 becomes "WHERE s = 7 AND u = 3". done marks the end of the last match copied.
        qsizetype done = 0;
        for (auto it = placeholder.globalMatch(sql); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            text += sql.mid(done, match.capturedStart() - done) +
                    QString::number(valueOf(match.captured(1)));
            done = match.capturedEnd();
        }
        text += sql.mid(done);
        // COSTS OFF and TIMING ON show real step times without estimates.
        ok = query.exec(QStringLiteral("EXPLAIN (ANALYZE, COSTS OFF, TIMING ON) ") + text);
    }
    // A failed prepare or run yields one line carrying the driver's error instead of a plan.
    if (!ok) {
        lines << QStringLiteral("(no plan: ") + query.lastError().text() + QLatin1Char(')');
    } else if (sqlite) {
        // Rows: id, parent, notused, detail; children are indented below their parent.
        std::map<int, int> depth{{0, 0}};
        while (query.next()) {
            const int id = query.value(0).toInt();
            const int parent = query.value(1).toInt();
            const int level = depth.count(parent) ? depth[parent] + 1 : 1;
            depth[id] = level;
            lines << QString(level * 2, QLatin1Char(' ')) + query.value(3).toString();
        }
    } else {
        while (query.next()) lines << QStringLiteral("  ") + query.value(0).toString();
    }
    // The query is finished before the rollback, so no open result is left on the transaction.
    query.finish();
    if (!sqlite) db.rollback();
    return lines;
}

}  // namespace

BenchRunner::BenchRunner(BenchSettings settings)
    : mSettings(std::move(settings)), mCache(mSettings) {}

BenchRunner::~BenchRunner() = default;

std::vector<BenchRunner::Config> BenchRunner::Configs() const {
    // SQLite always takes part; PostgreSQL only when a connection string is set.
    std::vector<host::Backend> backends{host::Backend::kSqlite};
    if (!mSettings.postgresConnInfo.isEmpty()) backends.push_back(host::Backend::kPostgres);
    std::vector<Config> configs;
    // Backend is the outer loop, then size, then database kind. Two sizes and two kinds with both
    // backends give 8 configs.
    for (const host::Backend backend : backends) {
        for (const int32_t size : mSettings.sizes) {
            for (const int32_t kind : mSettings.kinds) configs.push_back({backend, size, kind});
        }
    }
    return configs;
}

BenchNotebook& BenchRunner::NotebookFor(const Config& config) {
    // Notebooks are keyed by Config::Key(). The first case of a config opens its notebook, and
    // every later case of that config reuses it, along with its cached statements.
    std::unique_ptr<BenchNotebook>& notebook = mNotebooks[config.Key()];
    if (!notebook) {
        // The cache supplies the connection settings for the size and kind on the config's
        // backend.
        const host::ConnectionSettings settings = config.backend == host::Backend::kSqlite
                                                      ? mCache.Sqlite(config.size, config.kind)
                                                      : mCache.Postgres(config.size, config.kind);
        notebook = std::make_unique<BenchNotebook>(settings);
    }
    return *notebook;
}

void BenchRunner::Register() {
    for (const Config& config : Configs()) {
        for (const SearchKindDef& def : BenchSearches::Kinds()) {
            // For example "Search/<label>/sqlite/collections:1000/kind:2". The label comes first,
            // so the filters of the benchmark library can select one search.
            const std::string name = QStringLiteral("Search/%1/%2/collections:%3/kind:%4")
                                         .arg(QLatin1String(def.label))
                                         .arg(QLatin1String(BackendName(config.backend)))
                                         .arg(config.size)
                                         .arg(config.kind)
                                         .toStdString();
            const SearchKind kind = def.kind;
            // Manual time: only the engine search, given to SetIterationTime, counts as the case's
            // time. The hand and floor runs in the same loop appear only in counters.
            benchmark::internal::Benchmark* search =
                benchmark::RegisterBenchmark(name.c_str(),
                                             [this, config, kind](benchmark::State& state) {
                                                 MeasureSearch(state, config, kind);
                                             })
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            // A positive setting fixes the iteration count; otherwise the library chooses it.
            if (mSettings.searchIterations > 0) search->Iterations(mSettings.searchIterations);
        }
    }
    // Listing does not depend on the database kind: the first kind serves.
    std::set<std::pair<int, int32_t>> listed;
    for (const Config& config : Configs()) {
        if (!listed.insert({static_cast<int>(config.backend), config.size}).second) continue;
        for (const auto& [listing, label] :
             {std::pair{Listing::kRecordset, "Recordset"}, std::pair{Listing::kPaged, "Paged"},
              std::pair{Listing::kCursor, "Cursor"}}) {
            const std::string name = QStringLiteral("Listing/%1/%2/collections:%3")
                                         .arg(QLatin1String(label))
                                         .arg(QLatin1String(BackendName(config.backend)))
                                         .arg(config.size)
                                         .toStdString();
            const Listing way = listing;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [this, config, way](benchmark::State& state) {
                                             MeasureListing(state, config, way);
                                         })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
        const std::string cli = QStringLiteral("Listing/Cli/%1/collections:%2")
                                    .arg(QLatin1String(BackendName(config.backend)))
                                    .arg(config.size)
                                    .toStdString();
        benchmark::RegisterBenchmark(
            cli.c_str(),
            [this, config](benchmark::State& state) { MeasureCliListing(state, config); })
            ->Iterations(3)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        const std::string results = QStringLiteral("Results/%1/collections:%2")
                                        .arg(QLatin1String(BackendName(config.backend)))
                                        .arg(config.size)
                                        .toStdString();
        benchmark::RegisterBenchmark(
            results.c_str(),
            [this, config](benchmark::State& state) { MeasureResults(state, config); })
            ->Iterations(mSettings.searchIterations > 0 ? mSettings.searchIterations : 5)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

void BenchRunner::MeasureSearch(benchmark::State& state, const Config& config, SearchKind kind) {
    try {
        BenchNotebook& notebook = NotebookFor(config);
        const std::shared_ptr<IQVSearchEngine> engine = notebook.Search(kind)->Engine();
        HandSearch& hand = notebook.Hand(kind);
        HandSearch& floor = notebook.Floor(kind);
        // A refine search needs the starting hits in place first. For other kinds start does
        // nothing, so every run begins from the same state.
        const auto start = [&notebook, kind]() {
            if (kind == SearchKind::kRefine) notebook.RefineStart().Run();
        };

        // All three must leave the same hits, or the comparison means nothing.
        start();
        // The untimed first engine search gives the reference hits.
        engine->Search(nullptr);
        const std::vector<BenchNotebook::Hit> engineHits = notebook.Hits();
        std::vector<HandSearch*> others{&floor};
        // Hand is inserted before floor, so the hand-written SQL is checked first. With skipHand
        // only the floor is checked.
        if (!mSettings.skipHand) others.insert(others.begin(), &hand);
        for (HandSearch* other : others) {
            start();
            other->Run();
            const std::vector<BenchNotebook::Hit> otherHits = notebook.Hits();
            // The vectors are sorted, so a mismatch in either count or keys fails the case before
            // any timing.
            if (engineHits != otherHits) {
                state.SkipWithError(QStringLiteral("the engine found %1 hits, the %2 SQL %3 "
                                                   "(or other keys)")
                                        .arg(engineHits.size())
                                        .arg(other == &hand ? QStringLiteral("hand-written")
                                                            : QStringLiteral("floor"))
                                        .arg(otherHits.size())
                                        .toStdString()
                                        .c_str());
                return;
            }
        }

        std::vector<double> engineTimes;
        std::vector<double> handTimes;
        std::vector<double> engineCpu;
        std::vector<double> handCpu;
        std::vector<double> floorTimes;
        std::vector<double> floorCpu;
        // start() runs before both clocks are read, so the refine setup is never timed. The CPU
        // figure is for this thread only.
        const auto timed = [&start](HandSearch& search, std::vector<double>& times,
                                    std::vector<double>& cpu) {
            start();
            const double cpuStart = ThreadCpuMs();
            const Clock::time_point wallStart = Clock::now();
            search.Run();
            times.push_back(Milliseconds(Clock::now() - wallStart));
            cpu.push_back(ThreadCpuMs() - cpuStart);
        };
        // Each iteration runs hand (unless skipped), floor, then engine, each after its own
        // start(). The order is fixed, so any cache warmed by one run favours the next one in the
        // same way on every iteration.
        for (auto _ : state) {
            if (!mSettings.skipHand) timed(hand, handTimes, handCpu);
            timed(floor, floorTimes, floorCpu);
            start();
            const double engineCpuStart = ThreadCpuMs();
            const Clock::time_point engineStart = Clock::now();
            engine->Search(nullptr);
            const Clock::duration engineTime = Clock::now() - engineStart;
            engineCpu.push_back(ThreadCpuMs() - engineCpuStart);
            engineTimes.push_back(Milliseconds(engineTime));
            // Only the engine's elapsed time goes to the library; the other figures are medians
            // reported as counters.
            state.SetIterationTime(std::chrono::duration<double>(engineTime).count());
        }
        Figures figures;
        figures.engineMs = Median(engineTimes);
        figures.handMs = Median(handTimes);
        figures.engineCpuMs = Median(engineCpu);
        figures.handCpuMs = Median(handCpu);
        figures.floorMs = Median(floorTimes);
        figures.floorCpuMs = Median(floorCpu);
        figures.hits = static_cast<int64_t>(engineHits.size());
        // The last thing run was an engine search, so the live count must still equal the
        // reference count from before the loop.
        if (notebook.HitCount() != figures.hits) {
            state.SkipWithError("the last engine search left another number of hits");
            return;
        }
        state.counters["hits"] = static_cast<double>(figures.hits);
        state.counters["engine_ms"] = figures.engineMs;
        state.counters["hand_ms"] = figures.handMs;
        // The guard gives 0 when hand was skipped (handMs is the median of an empty vector). For
        // example, engine 12 ms against hand 8 ms gives 1.5.
        state.counters["ratio"] = figures.handMs > 0 ? figures.engineMs / figures.handMs : 0;
        state.counters["engine_cpu_ms"] = figures.engineCpuMs;
        state.counters["hand_cpu_ms"] = figures.handCpuMs;
        state.counters["cpu_ratio"] =
            figures.handCpuMs > 0 ? figures.engineCpuMs / figures.handCpuMs : 0;
        state.counters["floor_ms"] = figures.floorMs;
        state.counters["floor_cpu_ms"] = figures.floorCpuMs;
        state.counters["floor_ratio"] =
            figures.floorMs > 0 ? figures.engineMs / figures.floorMs : 0;
        state.counters["floor_cpu_ratio"] =
            figures.floorCpuMs > 0 ? figures.engineCpuMs / figures.floorCpuMs : 0;
        // Keyed by backend, kind index and database kind, then by size, so each summary row holds
        // one search across all sizes. A later run of the same case overwrites it.
        mResults[{static_cast<int>(config.backend), IndexOf(kind), config.kind}][config.size] =
            figures;
    } catch (const Error& error) {
        // Any Error from setup, checking or timing turns into a skipped case carrying its message.
        state.SkipWithError(error.ToString().toStdString().c_str());
    }
}

void BenchRunner::MeasureListing(benchmark::State& state, const Config& config, Listing listing) {
    try {
        BenchNotebook& notebook = NotebookFor(config);
        host::Database& database = notebook.HostDatabase();
        // Every lab collection is a hit.
        notebook.Hand(SearchKind::kTypeDomain).Run();
        // The expected row count, checked against the last iteration's listing.
        const int64_t hits = notebook.HitCount();
        // The join produces the same rows for each way; only recordset and cursor add the ORDER
        // BY, while the paged way adds its own key bound and ORDER BY.
        const QString rows =
            QStringLiteral(
                "SELECT h.collection_key, c.name FROM eln_hit_lists h, eln_collections "
                "c WHERE h.session_key = %1 AND c.section_set_key = h.collection_key")
                .arg(notebook.SessionKey());
        const QString ordered = rows + QStringLiteral(" ORDER BY h.collection_key");
        int64_t peakGrowth = 0;
        int64_t listed = 0;
        for (auto _ : state) {
            // A new PeakMemory per iteration measures growth during that listing alone; the case
            // keeps the largest.
            PeakMemory peak;
            peak.Start();
            int64_t count = 0;
            int64_t characters = 0;
            switch (listing) {
                case Listing::kRecordset: {
                    const std::shared_ptr<IQVRecordset> recordset =
                        database.OpenRecordset(ordered, 0, 1, 1);
                    for (; !recordset->AtEnd(); recordset->MoveNext()) {
                        // Summing the name lengths forces each row's name to be read;
                        // DoNotOptimize below keeps the sum alive.
                        characters += recordset->Field(QStringLiteral("name")).toString().size();
                        ++count;
                    }
                    recordset->Close();
                    break;
                }
                case Listing::kPaged: {
                    // Keyset pages: each page starts after the last key of the one before.
                    int32_t last = 0;
                    for (;;) {
                        const host::SqlResult page = database.Run(
                            rows + QStringLiteral(" AND h.collection_key > :last ORDER BY "
                                                  "h.collection_key LIMIT %1")
                                       .arg(kListingPage),
                            {{QStringLiteral(":last"), last}}, QStringLiteral("Listing"));
                        for (const host::SqlResult::Row& row : page.Rows()) {
                            last = row[0].toInt();
                            characters += row[1].toString().size();
                            ++count;
                        }
                        // A short page ends the loop. For example 2500 hits read as pages of 1000,
                        // 1000 and 500; 2000 hits need a third, empty page before stopping.
                        if (page.Rows().size() < static_cast<size_t>(kListingPage)) break;
                    }
                    break;
                }
                case Listing::kCursor: {
                    QSqlQuery query(database.QtDatabase());
                    // Forward-only, so the driver need not keep rows already passed.
                    query.setForwardOnly(true);
                    if (!query.exec(ordered)) {
                        throw Error(Error::kObjectError, QStringLiteral("Listing"),
                                    query.lastError().text());
                    }
                    while (query.next()) {
                        characters += query.value(1).toString().size();
                        ++count;
                    }
                    break;
                }
            }
            benchmark::DoNotOptimize(characters);
            peakGrowth = std::max(peakGrowth, peak.Growth());
            listed = count;
        }
        // A count that differs from the hits fails the case rather than reporting figures for a
        // partial listing.
        if (listed != hits) {
            state.SkipWithError("the listing did not read every hit");
            return;
        }
        state.counters["rows"] = static_cast<double>(listed);
        state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
        // The growth is in KiB, so it is scaled to bytes, e.g. 2048 KiB over 1000 rows gives about
        // 2097 bytes per row. Zero rows give 0.
        state.counters["bytes_per_row"] =
            listed > 0 ? static_cast<double>(peakGrowth) * 1024.0 / static_cast<double>(listed) : 0;
    } catch (const Error& error) {
        state.SkipWithError(error.ToString().toStdString().c_str());
    }
}

void BenchRunner::MeasureCliListing(benchmark::State& state, const Config& config) {
    // The qvsearch program is expected in this program's own directory.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch");
    if (!QFile::exists(program)) {
        state.SkipWithError("no qvsearch program next to this one: build the target qvsearch");
        return;
    }
    // A named session, so the child process can resume it by name and list its hits.
    const QString sessionName = QStringLiteral("bench-listing");
    try {
        BenchNotebook& notebook = NotebookFor(config);
        host::Database& database = notebook.HostDatabase();
        const host::ConnectionSettings& settings = notebook.Settings();
        // SQLite becomes "path?kind=N"; PostgreSQL becomes the connection string followed by
        // schema and kind.
        const QString url =
            settings.backend == host::Backend::kSqlite
                ? settings.sqlitePath + QStringLiteral("?kind=%1").arg(settings.databaseKind)
                : settings.postgresConnInfo + QStringLiteral(" schema=%1 kind=%2")
                                                  .arg(settings.postgresSchema)
                                                  .arg(settings.databaseKind);
        const std::shared_ptr<host::HostSession> session =
            host::HostSession::Resume(database, notebook.UserKey(), sessionName);
        // Fills the named session's hit list, so the child has hits to print.
        HandSearch(database, SearchKind::kTypeDomain, session->Key(), notebook.UserKey()).Run();
        // Counted in the named session, not the notebook's own, since that is what the child
        // lists.
        const int64_t hits =
            database
                .QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_hit_lists WHERE "
                                           "session_key = %1")
                                .arg(session->Key()))
                .toLongLong();
        const QStringList arguments{
            QStringLiteral("--db"),      url,
            QStringLiteral("--user"),    NotebookCache::BenchLogin(settings),
            QStringLiteral("--session"), sessionName,
            QStringLiteral("--log"),     QString(),
            QStringLiteral("hits"),      QStringLiteral("--format"),
            QStringLiteral("csv")};
        int64_t peak = 0;
        bool failed = false;
        // Each iteration starts a fresh child. One nonzero exit fails the case, and the peak kept
        // is the largest of the child peaks.
        for (auto _ : state) {
            const ChildRun::Result run = ChildRun::Run(program, arguments);
            failed = failed || run.exitCode != 0;
            peak = std::max(peak, run.peakKib);
        }
        // The named session is ended after all runs, before the failure check.
        session->End(database);
        if (failed) {
            state.SkipWithError("qvsearch hits failed");
            return;
        }
        state.counters["rows"] = static_cast<double>(hits);
        state.counters["child_peak_KiB"] = static_cast<double>(peak);
    } catch (const Error& error) {
        state.SkipWithError(error.ToString().toStdString().c_str());
    }
}

void BenchRunner::MeasureResults(benchmark::State& state, const Config& config) {
    try {
        BenchNotebook& notebook = NotebookFor(config);
        // Every lab collection is a hit.
        const std::shared_ptr<IQVSearchEngine> engine =
            notebook.Search(SearchKind::kTypeDomain)->Engine();
        // The framework is shared, so each list is initialized with the notebook's own.
        const std::shared_ptr<host::Framework> framework = notebook.GetNotebook().SharedFramework();
        std::vector<double> queryTimes;
        std::vector<double> listTimes;
        std::vector<double> queryCpu;
        std::vector<double> listCpu;
        std::vector<double> sortNameTimes;
        std::vector<double> sortCreatedTimes;
        std::vector<double> sortStateTimes;
        // Processor time of the sorts by column, ascending (-1: the other direction).
        std::map<int, std::vector<double>> sortCpu;
        std::vector<double> flipTimes;
        int64_t peakGrowth = 0;
        int64_t heldRows = 0;
        int64_t fetchedRows = 0;
        int64_t rows = 0;
        // Starts true and is ANDed each iteration, so one bad iteration fails the case.
        bool lastRowShown = true;
        if (config.backend == host::Backend::kPostgres) {
            // The notebook's statistics were taken before any session had hits, and PostgreSQL
            // then plans a page of 100,000 hits as a sort of all of them. A notebook in use has
            // statistics of such a list: autovacuum analyzes a table after a large change, as
            // here after one search.
            engine->Search(nullptr);
            // ANALYZE runs once, before the loop, after the search above has filled the hit list.
            notebook.HostDatabase().ExecuteNative(QStringLiteral("ANALYZE eln_hit_lists"),
                                                  QStringLiteral("MeasureResults"));
        }
        for (auto _ : state) {
            const double queryCpuStart = ThreadCpuMs();
            const Clock::time_point queryStart = Clock::now();
            // The search time is measured separately, so list_share can compare the list against
            // it.
            engine->Search(nullptr);
            queryTimes.push_back(Milliseconds(Clock::now() - queryStart));
            queryCpu.push_back(ThreadCpuMs() - queryCpuStart);

            // The session's hits in a shown list, painted once, as the window opens them.
            const auto ShowHitList = [&](host::HitListView& list) {
                QTableView* const view = list.View();
                view->resize(1000, 700);
                view->show();
                list.Initialize(nullptr, nullptr, framework);
                list.ShowSections(std::make_shared<host::HitCollection>(framework), 1, false,
                                  false);
                view->grab();
                return view;
            };
            PeakMemory peak;
            peak.Start();
            const double listCpuStart = ThreadCpuMs();
            const Clock::time_point listStart = Clock::now();
            {
                host::HitListView list;
                QTableView* const view = ShowHitList(list);
                // Scrolling to the bottom and painting again forces the last rows to be fetched
                // and drawn.
                view->scrollToBottom();
                view->grab();
                const host::HitListModel& model = *list.Model();
                // With zero rows the index is row -1 and invalid. Its data is then empty, so
                // lastRowShown turns false and the case fails.
                const QModelIndex last = model.index(model.rowCount() - 1, 0);
                lastRowShown = lastRowShown && !last.data().toString().isEmpty() &&
                               view->visualRect(last).isValid();
                heldRows = std::max(heldRows, model.PeakHeldRows());
                fetchedRows = std::max(fetchedRows, model.FetchedRows());
                // Only the last iteration's row count is checked against the hits.
                rows = model.rowCount();
            }
            const Clock::duration listTime = Clock::now() - listStart;
            listTimes.push_back(Milliseconds(listTime));
            listCpu.push_back(ThreadCpuMs() - listCpuStart);
            // Peak growth covers the whole list span, including its teardown.
            peakGrowth = std::max(peakGrowth, peak.Growth());
            {
                // Sorting as a header click does, each shown at its last row: by name, the
                // other direction (read from the other end, nothing written), by creation date,
                // by status.
                host::HitListView list;
                // The sorting list is built outside the measured list span; its setup is not
                // timed.
                QTableView* const view = ShowHitList(list);
                const auto timed = [&](int column, Qt::SortOrder order) {
                    // Process CPU rather than thread CPU, since the sort works on another thread
                    // while this one waits.
                    const double cpuStart = ProcessCpuMs();
                    const Clock::time_point start = Clock::now();
                    view->sortByColumn(column, order);
                    // The sort runs on a thread of its own; the window's events go on.
                    if (!list.Model()->WaitForSort()) {
                        throw Error(
                            Error::kObjectError, QStringLiteral("MeasureResults"),
                            QStringLiteral("the sort failed: ") + list.Model()->LastError());
                    }
                    view->scrollToBottom();
                    view->grab();
                    sortCpu[order == Qt::DescendingOrder ? -1 : column].push_back(ProcessCpuMs() -
                                                                                  cpuStart);
                    return Milliseconds(Clock::now() - start);
                };
                // Sorts run in a fixed order on the same list: name ascending, then the flip to
                // descending, then creation date, then status.
                sortNameTimes.push_back(timed(host::HitListModel::kColumnName, Qt::AscendingOrder));
                flipTimes.push_back(timed(host::HitListModel::kColumnName, Qt::DescendingOrder));
                sortCreatedTimes.push_back(
                    timed(host::HitListModel::kColumnCreated, Qt::AscendingOrder));
                sortStateTimes.push_back(
                    timed(host::HitListModel::kColumnStatus, Qt::AscendingOrder));
                heldRows = std::max(heldRows, list.Model()->PeakHeldRows());
            }
            // Only the list span is reported as the iteration's time.
            state.SetIterationTime(std::chrono::duration<double>(listTime).count());
        }
        // Fails when the last list had a row count other than the live hit count, or any iteration
        // did not show its last row.
        if (rows != notebook.HitCount() || !lastRowShown) {
            state.SkipWithError("the list did not show every hit to the last one");
            return;
        }
        const double queryMs = Median(queryTimes);
        const double listMs = Median(listTimes);
        state.counters["rows"] = static_cast<double>(rows);
        state.counters["query_ms"] = queryMs;
        state.counters["list_ms"] = listMs;
        // For example, a 30 ms list after a 10 ms search gives 3.
        state.counters["list_share"] = queryMs > 0 ? listMs / queryMs : 0;
        state.counters["query_cpu_ms"] = Median(queryCpu);
        state.counters["list_cpu_ms"] = Median(listCpu);
        state.counters["held_rows"] = static_cast<double>(heldRows);
        state.counters["fetched_rows"] = static_cast<double>(fetchedRows);
        state.counters["peak_growth_KiB"] = static_cast<double>(peakGrowth);
        state.counters["sort_name_ms"] = Median(sortNameTimes);
        state.counters["sort_flip_ms"] = Median(flipTimes);
        state.counters["sort_created_ms"] = Median(sortCreatedTimes);
        state.counters["sort_state_ms"] = Median(sortStateTimes);
        state.counters["sort_name_cpu_ms"] = Median(sortCpu[host::HitListModel::kColumnName]);
        state.counters["sort_created_cpu_ms"] = Median(sortCpu[host::HitListModel::kColumnCreated]);
        state.counters["sort_state_cpu_ms"] = Median(sortCpu[host::HitListModel::kColumnStatus]);
    } catch (const Error& error) {
        state.SkipWithError(error.ToString().toStdString().c_str());
    }
}

void BenchRunner::Explain() {
    for (const Config& config : Configs()) {
        for (const SearchKindDef& def : BenchSearches::Kinds()) {
            // An empty filter explains every search; otherwise only labels named in the settings.
            if (!mSettings.searches.isEmpty() &&
                !mSettings.searches.contains(QLatin1String(def.label))) {
                continue;
            }
            try {
                ExplainSearch(config, def.kind);
            } catch (const Error& error) {
                // Each search's failure is printed and the loop goes on with the next one.
                Print(QStringLiteral("failed: ") + error.ToString());
            }
        }
    }
}

void BenchRunner::ExplainSearch(const Config& config, SearchKind kind) {
    BenchNotebook& notebook = NotebookFor(config);
    host::Database& database = notebook.HostDatabase();
    const std::shared_ptr<IQVSearchEngine> engine = notebook.Search(kind)->Engine();
    // The traced search is the second: the first loads the form's sections and cells, as the
    // first search of a session does.
    if (kind == SearchKind::kRefine) notebook.RefineStart().Run();
    engine->Search(nullptr);
    if (kind == SearchKind::kRefine) notebook.RefineStart().Run();

    // The text of each observed statement and the nanoseconds from the timer start at which it was
    // issued.
    struct Step {
        QString sql;
        qint64 startNs;
    };
    std::vector<Step> steps;
    QElapsedTimer timer;
    qint64 totalNs = 0;
    {
        // The observer is active only inside this block, so only the traced search's statements
        // are recorded.
        const host::StatementObserverScope observing(
            database, [&steps, &timer](const QString&, const QString& sql) {
                steps.push_back({sql, timer.nsecsElapsed()});
            });
        timer.start();
        engine->Search(nullptr);
        totalNs = timer.nsecsElapsed();
    }

    Print(QStringLiteral("\n=== %1 on %2, %3 collections, kind %4: engine search %5 ms, %6 "
                         "statements, %7 hits")
              .arg(QLatin1String(LabelOf(kind)), QLatin1String(BackendName(config.backend)))
              .arg(config.size)
              .arg(config.kind)
              .arg(static_cast<double>(totalNs) / 1e6, 0, 'f', 2)
              .arg(steps.size())
              .arg(notebook.HitCount()));
    for (size_t i = 0; i < steps.size(); ++i) {
        // A statement's time runs until the next one starts; the last runs until the search ends.
        // For example, starts at 0 and 3.2 ms with a 5 ms total give 3.20 and 1.80, so any work
        // between statements counts toward the earlier one.
        const qint64 next = i + 1 < steps.size() ? steps[i + 1].startNs : totalNs;
        Print(QStringLiteral("[%1 ms] %2")
                  .arg(static_cast<double>(next - steps[i].startNs) / 1e6, 0, 'f', 2)
                  .arg(steps[i].sql));
        // Only statements whose first word is SELECT, INSERT or DELETE get a plan; any other verb
        // is printed without one.
        const QString verb = Verb(steps[i].sql);
        if (verb == QLatin1String("SELECT") || verb == QLatin1String("INSERT") ||
            verb == QLatin1String("DELETE")) {
            for (const QString& line :
                 PlanOf(database, steps[i].sql, notebook.SessionKey(), notebook.UserKey())) {
                Print(QStringLiteral("    ") + line);
            }
        }
    }
    for (const bool isFloor : {false, true}) {
        // Without the hand-written statements, as in the timed runs (the ones that group every
        // version take up to a minute each at 1,000,000 collections).
        if (!isFloor && mSettings.skipHand) continue;
        Print(isFloor ? QStringLiteral("--- floor") : QStringLiteral("--- hand-written"));
        HandSearch& search = isFloor ? notebook.Floor(kind) : notebook.Hand(kind);
        // Each hand or floor run begins from the refine starting hits, as in the timed runs.
        if (kind == SearchKind::kRefine) notebook.RefineStart().Run();
        const Clock::time_point start = Clock::now();
        search.Run();
        Print(QStringLiteral("(%1 ms, %2 hits)")
                  .arg(Milliseconds(Clock::now() - start), 0, 'f', 2)
                  .arg(notebook.HitCount()));
        // Each statement of the hand-written or floor search is printed with its plan below it.
        for (const QString& sql : search.Statements()) {
            Print(sql);
            for (const QString& line :
                 PlanOf(database, sql, notebook.SessionKey(), notebook.UserKey())) {
                Print(QStringLiteral("    ") + line);
            }
        }
    }
}

void BenchRunner::PrintSummary() const {
    // Nothing is printed when no search case stored figures.
    if (mResults.empty()) return;
    // The growth factor is the last configured size over the first, e.g. 1000 and 1,000,000 give
    // x1000; with one size it is 1.
    Print(QStringLiteral(
              "\nSummary: medians in milliseconds per search, elapsed (wall) and processor time of "
              "the "
              "searching thread (cpu);\nratio = engine / hand-written, floor x = engine / floor; "
              "growth = engine time at the "
              "largest size / at the smallest (sizes x%1)")
              .arg(mSettings.sizes.size() > 1
                       ? static_cast<double>(mSettings.sizes.back()) / mSettings.sizes.front()
                       : 1.0));
    // A negative field width left-aligns, a positive one right-aligns, so the names line up over
    // the figures.
    QString header = QStringLiteral("%1 %2 %3")
                         .arg(QStringLiteral("backend"), -10)
                         .arg(QStringLiteral("search"), -17)
                         .arg(QStringLiteral("kind"), 4);
    for (const int32_t size : mSettings.sizes) {
        header += QStringLiteral(
                      " | %1 wall: engine    hand ratio   floor floor x  cpu: engine    hand ratio"
                      "   floor floor x    hits")
                      .arg(size, 7);
    }
    header += QStringLiteral(" | growth wall   cpu");
    Print(header);
    // The map orders rows by backend, then kind index, then database kind.
    for (const auto& [key, bySize] : mResults) {
        const auto& [backend, index, kind] = key;
        // The stored index is mapped back to the kind through the same table used when storing it.
        const SearchKind searchKind = BenchSearches::Kinds()[static_cast<size_t>(index)].kind;
        QString line =
            QStringLiteral("%1 %2 %3")
                .arg(QLatin1String(BackendName(static_cast<host::Backend>(backend))), -10)
                .arg(QLatin1String(LabelOf(searchKind)), -17)
                .arg(kind, 4);
        for (const int32_t size : mSettings.sizes) {
            const auto found = bySize.find(size);
            if (found == bySize.end()) {
                // A dash padded to the full width of one size's figures keeps the later columns
                // aligned.
                line += QStringLiteral(" | %1").arg(QStringLiteral("-"), 102);
                continue;
            }
            const Figures& f = found->second;
            // Ratios are computed again here, each with 0 when its divisor is 0.
            line += QStringLiteral(" | %1 %2 %3 %4 %5 %6 %7 %8 %9 %10 %11")
                        .arg(f.engineMs, 20, 'f', 2)
                        .arg(f.handMs, 7, 'f', 2)
                        .arg(f.handMs > 0 ? f.engineMs / f.handMs : 0.0, 5, 'f', 2)
                        .arg(f.floorMs, 7, 'f', 2)
                        .arg(f.floorMs > 0 ? f.engineMs / f.floorMs : 0.0, 7, 'f', 2)
                        .arg(f.engineCpuMs, 12, 'f', 2)
                        .arg(f.handCpuMs, 7, 'f', 2)
                        .arg(f.handCpuMs > 0 ? f.engineCpuMs / f.handCpuMs : 0.0, 5, 'f', 2)
                        .arg(f.floorCpuMs, 7, 'f', 2)
                        .arg(f.floorCpuMs > 0 ? f.engineCpuMs / f.floorCpuMs : 0.0, 7, 'f', 2)
                        .arg(f.hits, 7);
        }
        const auto first = bySize.find(mSettings.sizes.front());
        const auto last = bySize.find(mSettings.sizes.back());
        // Growth is printed only with more than one size, figures at both ends, and nonzero times
        // at the smallest size.
        if (mSettings.sizes.size() > 1 && first != bySize.end() && last != bySize.end() &&
            first->second.engineMs > 0 && first->second.engineCpuMs > 0) {
            line += QStringLiteral(" | %1 %2")
                        .arg(last->second.engineMs / first->second.engineMs, 11, 'f', 2)
                        .arg(last->second.engineCpuMs / first->second.engineCpuMs, 5, 'f', 2);
        }
        Print(line);
    }
}

}  // namespace qvsearch::bench
