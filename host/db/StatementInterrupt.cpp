#include "host/db/StatementInterrupt.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QSqlDriver>
#include <array>

#include "host/db/Backend.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("StatementInterrupt");

// SQLite calls it every this many virtual machine steps of a running statement: about a
// hundred microseconds, and too rare to cost anything measurable.
constexpr int kProgressSteps = 1000;

int FailWhileRequested(void* requested) {
    return static_cast<const std::atomic<bool>*>(requested)->load() ? 1 : 0;
}

// typeName: the name Qt gives the handle's type (PGconn is a typedef of struct pg_conn, which
// is the name Qt knows it by).
template <typename Handle>
Handle* NativeHandle(QSqlDatabase& db, const char* typeName, const char* otherName = nullptr) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), typeName) != 0 &&
                              (!otherName || qstrcmp(handle.typeName(), otherName) != 0))) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the connection has no %1 handle").arg(
                        QLatin1String(typeName)));
    }
    return *static_cast<Handle* const*>(handle.constData());
}

}  // namespace

struct StatementInterrupt::Native {
    sqlite3* sqlite = nullptr;
    // Made while the connection is idle; PQcancel on it is safe from any thread.
    PGcancel* postgres = nullptr;
};

StatementInterrupt::StatementInterrupt(QSqlDatabase& db, Backend backend)
    : mNative(std::make_unique<Native>()) {
    if (backend == Backend::kSqlite) {
        mNative->sqlite = NativeHandle<sqlite3>(db, "sqlite3*");
        sqlite3_progress_handler(mNative->sqlite, kProgressSteps, &FailWhileRequested,
                                 &mRequested);
    } else {
        mNative->postgres = PQgetCancel(NativeHandle<PGconn>(db, "PGconn*", "pg_conn*"));
        if (!mNative->postgres) {
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("the PostgreSQL connection cannot be cancelled"));
        }
    }
}

StatementInterrupt::~StatementInterrupt() {
    if (mNative->sqlite) sqlite3_progress_handler(mNative->sqlite, 0, nullptr, nullptr);
    if (mNative->postgres) PQfreeCancel(mNative->postgres);
}

void StatementInterrupt::Request() noexcept {
    mRequested.store(true);
    if (mNative->sqlite) sqlite3_interrupt(mNative->sqlite);
    if (mNative->postgres) {
        // A request that reaches an idle server is dropped there; the mark stops the next
        // statement.
        std::array<char, 256> error{};
        PQcancel(mNative->postgres, error.data(), static_cast<int>(error.size()));
    }
}

}  // namespace qvsearch::host
