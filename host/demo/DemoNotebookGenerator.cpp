#include "host/demo/DemoNotebookGenerator.h"

#include <QRegularExpression>

#include "host/db/Database.h"
#include "host/db/SchemaText.h"
#include "host/db/WriteTransaction.h"
#include "host/demo/DemoNotebookWriter.h"
#include "host/demo/DemoSearchCriteria.h"
#include "host/demo/DemoTables.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

DemoNotebookGenerator::DemoNotebookGenerator(Database& database) : mDatabase(database) {}

QString DemoNotebookGenerator::CollectionSearchTitle() {
    return QStringLiteral("Approved experiments and O'Brien's recent work");
}
QString DemoNotebookGenerator::SectionSearchTitle() {
    return QStringLiteral("Sections of collections closed at New Year");
}
QString DemoNotebookGenerator::UnannotatedSearchTitle() {
    return QStringLiteral("Versions missing an annotation");
}

NotebookSummary DemoNotebookGenerator::Fill(Database& database, int32_t collections, uint64_t seed,
                                            const DemoProgress& progress) {
    DemoNotebookOptions options;
    options.collections = collections;
    options.seed = seed;
    options.progress = progress;
    return DemoNotebookGenerator(database).Generate(options);
}

NotebookSummary DemoNotebookGenerator::Generate(const DemoNotebookOptions& options) {
    if (options.collections < 0) {
        throw Error::Object(QStringLiteral("the number of collections cannot be negative"));
    }
    // One transaction: a notebook is made whole or not at all, and two programs filling one
    // notebook at once do not both find it empty.
    WriteTransaction transaction(mDatabase);
    if (mDatabase.QueryValue(QStringLiteral("SELECT COUNT(*) FROM eln_collections")).toLongLong() >
        0) {
        throw Error(Error::kObjectError, QStringLiteral("DemoNotebookGenerator::Generate"),
                    QStringLiteral("the notebook is not empty"));
    }
    DemoTables tables(mDatabase);
    DemoNotebookWriter writer(options, tables);
    const DemoSearchKeys searchKeys = writer.Write();
    tables.Flush();
    // The rows were written with keys of their own.
    mDatabase.AdvanceKeys();
    if (options.progress) options.progress(QStringLiteral("Demo searches"), 0, 1);
    DemoSearchCriteria::Write(mDatabase, searchKeys);
    NotebookSummary summary = NotebookSummary::Read(mDatabase);
    transaction.Commit();
    if (options.progress) options.progress(QStringLiteral("Demo searches"), 1, 1);
    return summary;
}

void DemoNotebookGenerator::Clear(Database& database) {
    // Every table of the schema but its version row, children before parents is not needed:
    // the schema has no foreign keys.
    QStringList tables;
    const QRegularExpression create(QStringLiteral("CREATE TABLE (\\w+)"));
    for (auto it = create.globalMatch(QString::fromUtf8(kSchemaSql)); it.hasNext();) {
        const QString table = it.next().captured(1).toLower();
        if (table != QLatin1String("qv_schema_version")) tables << table;
    }
    WriteTransaction transaction(database);
    QStringList statements;
    if (database.GetBackend() == Backend::kPostgres) {
        // TRUNCATE fires no row triggers: clearing is not an audited change.
        statements << QStringLiteral("TRUNCATE ") + tables.join(QStringLiteral(", "));
    } else {
        for (const QString& table : tables) statements << QStringLiteral("DELETE FROM ") + table;
    }
    for (const QString& statement : statements) {
        database.ExecuteNative(statement, QStringLiteral("DemoNotebookGenerator::Clear"));
    }
    transaction.Commit();
}

}  // namespace qvsearch::host
