/*
 * Provides the benchmark notebooks, generating each once and reusing it afterwards. SQLite
 * notebooks are files in the cache directory and PostgreSQL notebooks are schemas, both named from
 * the purpose prefix, size, seed and Tag, so a change to the schema or the benchmark data gives a
 * new name. Generation runs in order: schema, demo data, benchmark searches installed through a
 * Notebook session as user 1, then statistics. Only after the last step is a notebook marked
 * complete: on SQLite by renaming its .partial file, on PostgreSQL by creating the ready table. An
 * interrupted generation is therefore redone on the next run. ForCommandLine pairs the same
 * settings with the --db text the qvsearch program takes.
 */
#include "bench/NotebookCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "bench/BenchSearches.h"
#include "host/db/Database.h"
#include "host/db/SchemaInstaller.h"
#include "host/db/SchemaText.h"
#include "host/demo/DemoNotebookGenerator.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"

namespace qvsearch::bench {

namespace {

// Raised whenever the benchmark's own searches or generation steps change, so that cached
// notebooks made by an older benchmark are not used.
constexpr int kBenchDataVersion = 2;

// A PostgreSQL schema counts as complete only when this table exists in it; Generate creates it as
// its very last step.
const QString kReadyTable = QStringLiteral("qvsearch_bench_ready");

Error Failure(const QString& description) {
    return {Error::kObjectError, QStringLiteral("NotebookCache"), description};
}

void Say(const QString& line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    // Flushed after each line, so progress shows while a long generation runs.
    std::fflush(stderr);
}

host::DemoProgress ProgressPrinter(int32_t size) {
    return [size, last = int64_t{-1}](const QString& stage, int64_t done, int64_t total) mutable {
        // A line is printed when the percentage enters a different tens bucket than the last
        // printed one, or when done equals total; a total of 0 reads as 100%. For example, 25 of
        // 200 is 12%, which is bucket 1.
        const int64_t percent = total > 0 ? done * 100 / total : 100;
        if (percent / 10 == last / 10 && done != total) return;
        last = percent;
        std::fprintf(stderr, "  generating %d collections: %s %lld%%\n", size,
                     stage.toLocal8Bit().constData(), static_cast<long long>(percent));
        std::fflush(stderr);
    };
}

}  // namespace

QString NotebookCache::Tag() {
    // The tag is the latest schema version plus the first 10 hex digits of a SHA-1 over the schema
    // SQL text and kBenchDataVersion; changing either gives every cached notebook a new name.
    QCryptographicHash digest(QCryptographicHash::Sha1);
    digest.addData(QByteArrayView(host::kSchemaSql));
    digest.addData(QByteArray::number(kBenchDataVersion));
    return QStringLiteral("s%1-%2")
        .arg(host::SchemaInstaller::kLatestVersion)
        .arg(QString::fromLatin1(digest.result().toHex().left(10)));
}

QString NotebookCache::Prefix(const char* base, QChar separator) const {
    const QString prefix = QLatin1String(base);
    // With purpose "load" this gives "notebook-load" or "qvbench_load". An empty purpose keeps the
    // bare base, so other benchmarks' names do not change.
    return mPurpose.isEmpty() ? prefix : prefix + separator + mPurpose;
}

NotebookCache::CommandLineTarget NotebookCache::ForCommandLine(host::Backend backend, int32_t size,
                                                               int32_t kind) const {
    CommandLineTarget target;
    if (backend == host::Backend::kSqlite) {
        target.settings = Sqlite(size, kind);
        // SQLite passes the kind as a query suffix on the path; PostgreSQL appends schema and kind
        // words to the connection info.
        target.db = target.settings.sqlitePath + QStringLiteral("?kind=%1").arg(kind);
    } else {
        target.settings = Postgres(size, kind);
        target.db =
            target.settings.postgresConnInfo +
            QStringLiteral(" schema=%1 kind=%2").arg(target.settings.postgresSchema).arg(kind);
    }
    return target;
}

QString NotebookCache::BenchLogin(const host::ConnectionSettings& settings) {
    const std::shared_ptr<host::Database> database = host::Database::Open(settings);
    const QVariant login =
        database->QueryValue(QStringLiteral("SELECT login FROM eln_users WHERE primary_key = 1"));
    // User 1's login is the one the benchmark searches are installed under during generation.
    if (login.isNull()) throw Failure(QStringLiteral("the notebook has no user 1"));
    return login.toString();
}

host::ConnectionSettings NotebookCache::Sqlite(int32_t size, int32_t kind) const {
    QDir directory(mSettings.cacheDirectory);
    if (!directory.mkpath(QStringLiteral("."))) {
        throw Failure(QStringLiteral("cannot create the cache directory ") +
                      mSettings.cacheDirectory);
    }
    const QString name = QStringLiteral("%1-%2-%3-%4.sqlite")
                             .arg(Prefix("notebook", QLatin1Char('-')))
                             .arg(size)
                             .arg(mSettings.seed)
                             .arg(Tag());
    const QString path = directory.filePath(name);
    // Generates only when the final file is missing. Leftovers of an interrupted run (the .partial
    // file and its -journal) are removed first, so generation starts from nothing.
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".partial");
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        host::ConnectionSettings settings;
        settings.backend = host::Backend::kSqlite;
        settings.sqlitePath = partial;
        settings.databaseKind = kind;
        Generate(settings, size);
        // The rename comes only after Generate has returned, so a file under the final name is
        // always a finished notebook.
        if (!QFile::rename(partial, path)) {
            throw Failure(QStringLiteral("cannot rename ") + partial + QStringLiteral(" to ") +
                          path);
        }
        // The host's section-lock file of the partial notebook stays behind otherwise.
        QFile::remove(partial + QStringLiteral("-locks"));
        // Notebooks of the same size and seed made for an older schema are of no more use.
        const QStringList stale =
            directory.entryList({QStringLiteral("%1-%2-%3-*.sqlite")
                                     .arg(Prefix("notebook", QLatin1Char('-')))
                                     .arg(size)
                                     .arg(mSettings.seed)},
                                QDir::Files);
        for (const QString& file : stale) {
            if (file != name) QFile::remove(directory.filePath(file));
        }
    }
    host::ConnectionSettings settings;
    settings.backend = host::Backend::kSqlite;
    settings.sqlitePath = path;
    settings.databaseKind = kind;
    settings.mustExist = true;
    return settings;
}

host::ConnectionSettings NotebookCache::Postgres(int32_t size, int32_t kind) const {
    if (mSettings.postgresConnInfo.isEmpty()) {
        throw Failure(QStringLiteral("QVSEARCH_BENCH_PG is not set"));
    }
    host::ConnectionSettings settings;
    settings.backend = host::Backend::kPostgres;
    settings.postgresConnInfo = mSettings.postgresConnInfo;
    settings.postgresSchema = QStringLiteral("%1_%2_%3_%4")
                                  .arg(Prefix("qvbench", QLatin1Char('_')))
                                  .arg(size)
                                  .arg(mSettings.seed)
                                  .arg(Tag().replace(QLatin1Char('-'), QLatin1Char('_')));
    settings.databaseKind = kind;
    bool ready = false;
    {
        // This connection closes at the end of the block, before Generate opens its own.
        const std::shared_ptr<host::Database> database = host::Database::Open(settings);
        ready = database
                    ->QueryValue(QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname "
                                                "= current_schema() AND tablename = '") +
                                 kReadyTable + QLatin1Char('\''))
                    .toInt() > 0;
        if (!ready) {
            // An incomplete schema of an earlier run goes first; the schema name is ours.
            database->ExecuteNative(
                QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(settings.postgresSchema),
                QStringLiteral("NotebookCache"));
        }
    }
    if (!ready) Generate(settings, size);
    return settings;
}

void NotebookCache::Generate(const host::ConnectionSettings& settings, int32_t size) const {
    QElapsedTimer timer;
    timer.start();
    Say(QStringLiteral("Generating a notebook of %1 collections (seed %2) in %3")
            .arg(size)
            .arg(mSettings.seed)
            .arg(settings.Describe()));
    {
        const std::shared_ptr<host::Database> database = host::Database::Open(settings);
        // The schema has to exist before Fill writes the demo data; each stage opens its own
        // connection, which closes when its scope ends.
        database->EnsureSchema();
        host::DemoNotebookGenerator::Fill(*database, size, mSettings.seed, ProgressPrinter(size));
    }
    {
        host::Notebook::Options options;
        options.login = BenchLogin(settings);
        const std::unique_ptr<host::Notebook> notebook = host::Notebook::Open(settings, options);
        BenchSearches::Install(*notebook);
        // Ends the installing session before the notebook is closed at the end of the block.
        notebook->EndSession();
    }
    {
        const std::shared_ptr<host::Database> database = host::Database::Open(settings);
        if (settings.backend == host::Backend::kPostgres) {
            // As autovacuum leaves a live notebook: statistics, and the visibility map that lets
            // index-only scans skip the table (a fresh one fetches every row from the heap).
            QStringList tables;
            const host::SqlResult result =
                database->Run(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                             "current_schema() ORDER BY tablename"),
                              {}, QStringLiteral("NotebookCache"));
            for (const host::SqlResult::Row& row : result.Rows()) tables << row.at(0).toString();
            // All tables of the schema, in name order, go into a single VACUUM (ANALYZE)
            // statement.
            database->ExecuteNative(QStringLiteral("VACUUM (ANALYZE) ") + tables.join(u", "),
                                    QStringLiteral("NotebookCache"));
            // Created after everything else, so Postgres treats the schema as ready only once it
            // is complete.
            database->ExecuteNative(
                QStringLiteral("CREATE TABLE %1 (done INTEGER)").arg(kReadyTable),
                QStringLiteral("NotebookCache"));
        } else {
            // SQLite only needs fresh planner statistics; renaming the file marks it complete.
            database->ExecuteNative(QStringLiteral("ANALYZE"), QStringLiteral("NotebookCache"));
        }
    }
    Say(QStringLiteral("Generated in %1 s")
            .arg(static_cast<double>(timer.elapsed()) / 1000.0, 0, 'f', 1));
}

}  // namespace qvsearch::bench
