/*
 * Drives a qvsearch serve process with concurrent HTTP clients and reports throughput, latency and
 * the server's memory. Run gets one bearer token per user from the token command, starts the
 * server on a port the system chooses, and reads that port from the server's first output line.
 * For each client level it starts one thread per client running RunClient, which opens a session
 * and sends requests through Send, a blocking exchange on a fresh connection. Each thread fills
 * its own slot of a pre-sized vector and shares only the read-only port and tokens with the
 * others.
 */
#include "bench/ServeLoadRunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <algorithm>
#include <cstdio>
#include <thread>

#include "bench/LoadMix.h"
#include "qvsearch/Error.h"

namespace qvsearch::bench {

namespace {

const QString kSource = QStringLiteral("ServeLoadRunner");
// Client c uses token c % kUsers, so with 8 clients each of the four users gets two sessions.
constexpr int kUsers = 4;

// A variable that is set but empty counts as unset and gives fallback.
QString Env(const char* name, const QString& fallback) {
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

// The JSON of a search request for the command line's arguments of a step of the mix.
QByteArray SearchBody(const QStringList& arguments) {
    QJsonObject section;
    QString level = QStringLiteral("collection");
    QString join = QStringLiteral("replace");
    QString zone;
    QString asOf;
    // "begins-with:Lab" becomes comparison "begins with" and value "Lab": the part before the
    // first colon with dashes turned into spaces, and everything after that colon.
    const auto text = [](const QString& value) {
        const qsizetype colon = value.indexOf(u':');
        return QJsonObject{{QStringLiteral("comparison"), value.left(colon).replace(u'-', u' ')},
                           {QStringLiteral("value"), value.mid(colon + 1)}};
    };
    // "before:<day>" becomes comparison "is before"; the word "on" becomes plain "is".
    const auto day = [](const QString& value) {
        const qsizetype colon = value.indexOf(u':');
        const QString word = value.left(colon);
        return QJsonObject{
            {QStringLiteral("comparison"),
             word == QLatin1String("on") ? QStringLiteral("is") : QStringLiteral("is ") + word},
            {QStringLiteral("day"), value.mid(colon + 1)}};
    };
    // Each option takes the next argument as its value, but the value is not skipped; it matches
    // no branch unless it starts with "--".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments[i];
        const QString value = i + 1 < arguments.size() ? arguments[i + 1] : QString();
        if (option == QLatin1String("--sections")) {
            level = QStringLiteral("section");
        } else if (option == QLatin1String("--unannotated")) {
            section.insert(QStringLiteral("unannotated"), true);
        } else if (option == QLatin1String("--join")) {
            join = value;
        } else if (option == QLatin1String("--tz")) {
            zone = value;
        } else if (option == QLatin1String("--as-of")) {
            asOf = value;
        } else if (option == QLatin1String("--created") || option == QLatin1String("--modified")) {
            section.insert(option.mid(2), day(value));
        } else if (option.startsWith(QLatin1String("--"))) {
            // Any other option becomes a text criterion under its own name.
            section.insert(option.mid(2), text(value));
        }
    }
    // The state object is read back first, so a --state criterion keeps its comparison and value
    // beside asOf.
    if (!asOf.isEmpty()) {
        QJsonObject state = section.value(QStringLiteral("state")).toObject();
        state.insert(QStringLiteral("asOf"), asOf);
        section.insert(QStringLiteral("state"), state);
    }
    QJsonObject body{{QStringLiteral("criteria"),
                      QJsonObject{{QStringLiteral("sections"), QJsonArray{section}}}},
                     {QStringLiteral("join"), join}};
    // An unannotated search sends no level.
    if (!section.contains(QStringLiteral("unannotated")))
        body.insert(QStringLiteral("level"), level);
    if (!zone.isEmpty()) body.insert(QStringLiteral("timeZone"), zone);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Nearest-rank percentile over a sorted copy. The index is share × count rounded down, less 1e-9
// so that an exact product drops one place. With 100 values, 0.99 gives index 98, the 99th
// smallest. With 4 values, 0.5 gives index 1, the lower middle value. An empty list gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<size_t>(std::max(0.0, share * static_cast<double>(values.size()) - 1e-9));
    return values[std::min(rank, values.size() - 1)];
}

}  // namespace

ServeLoadRunner::ServeLoadRunner(BenchSettings settings)
    : mSettings(std::move(settings)),
      mProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qvsearch")) {}

// VmRSS in kibibytes, or 0 when the file cannot be read or has no such line.
int64_t ServeLoadRunner::ResidentKib(int64_t pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// elapsedMs covers the connect, the send and the whole reply. If the connection fails within 60
// seconds, the Sample keeps status 0, which callers count as a failure.
ServeLoadRunner::Sample ServeLoadRunner::Send(quint16 port, const QByteArray& method,
                                              const QString& target, const QByteArray& body,
                                              const QString& token) {
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(60'000)) return sample;
    socket.write(method + ' ' + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                 "Authorization: Bearer " + token.toUtf8() +
                 "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray reply;
    // Every reply of these requests carries its length.
    while (socket.waitForReadyRead(300'000)) {
        reply += socket.readAll();
        const qsizetype head = reply.indexOf("\r\n\r\n");
        if (head < 0) continue;
        // The header name is looked up in a lowercased copy, whose offsets match reply. A head
        // without the header ends the read; 15 is the length of "content-length:".
        const qsizetype at = reply.toLower().indexOf("content-length:");
        if (at < 0 || at > head) break;
        const qsizetype length =
            reply.mid(at + 15, reply.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        // With the blank line found at index 120 and a Content-Length of 50, the reply is complete
        // at 174 bytes. Otherwise the loop stops when the server closes the connection or sends
        // nothing for 300 seconds.
        if (reply.size() >= head + 4 + length) break;
    }
    sample.elapsedMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    // The status is the second word of "HTTP/1.1 200 OK"; an empty reply gives 0.
    const QList<QByteArray> status = reply.left(reply.indexOf("\r\n")).split(' ');
    sample.status = status.size() > 1 ? status[1].toInt() : 0;
    sample.body = reply.mid(reply.indexOf("\r\n\r\n") + 4);
    return sample;
}

// Returns 1 + 2 × searches samples: the session request, then one search and one first-50-hits
// request for each step of the mix. A session reply without a numeric key gives key 0.
std::vector<ServeLoadRunner::Sample> ServeLoadRunner::RunClient(int32_t client, int64_t searches,
                                                                quint16 port, const QString& token,
                                                                std::vector<int64_t>* memory,
                                                                int64_t serverPid) const {
    std::vector<Sample> samples;
    const Sample session =
        Send(port, "POST", QStringLiteral("/api/v1/sessions"),
             QStringLiteral("{\"name\":\"web-load%1\"}").arg(client + 1).toUtf8(), token);
    samples.push_back(session);
    const int key =
        QJsonDocument::fromJson(session.body).object().value(QStringLiteral("key")).toInt();
    const LoadMix mix(mSettings.seed, client);
    for (int64_t i = 0; i < searches; ++i) {
        samples.push_back(Send(port, "POST", QStringLiteral("/api/v1/sessions/%1/search").arg(key),
                               SearchBody(mix.At(i).arguments), token));
        samples.push_back(Send(
            port, "GET", QStringLiteral("/api/v1/sessions/%1/hits?limit=50").arg(key), {}, token));
        // With 5,000 searches a sample is taken every 500; with fewer than 10, after each search.
        if (memory && (i + 1) % std::max<int64_t>(1, searches / 10) == 0) {
            memory->push_back(ResidentKib(serverPid));
        }
    }
    return samples;
}

// Counts every status other than 200 or 201, over all levels and the memory run.
int64_t ServeLoadRunner::Run() {
    const QString db = qEnvironmentVariable("QVSEARCH_BENCH_SERVE_DB");
    if (db.isEmpty()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("set QVSEARCH_BENCH_SERVE_DB to the --db of a notebook"));
    }
    QStringList tokens;
    // QVSEARCH_BENCH_SERVE_USER<n> picks the user; when it is unset, --user is left out.
    for (int user = 0; user < kUsers; ++user) {
        QProcess issue;
        QStringList arguments{QStringLiteral("token"), QStringLiteral("--db"), db,
                              QStringLiteral("--log"), QString()};
        const QString login =
            Env(QStringLiteral("QVSEARCH_BENCH_SERVE_USER%1").arg(user + 1).toLatin1().constData(),
                QString());
        if (!login.isEmpty()) arguments << QStringLiteral("--user") << login;
        issue.start(mProgram, arguments);
        issue.waitForFinished(120'000);
        tokens << QString::fromLatin1(issue.readAllStandardOutput().trimmed());
        if (tokens.back().isEmpty()) {
            throw Error(Error::kObjectError, kSource,
                        QString::fromUtf8(issue.readAllStandardError()));
        }
    }
    QProcess server;
    server.start(mProgram,
                 {QStringLiteral("serve"), QStringLiteral("--db"), db, QStringLiteral("--listen"),
                  QStringLiteral("127.0.0.1:0"), QStringLiteral("--workers"),
                  Env("QVSEARCH_BENCH_SERVE_WORKERS", QStringLiteral("8")), QStringLiteral("--log"),
                  QString()});
    QByteArray out;
    // Reading stops at the first newline or after two minutes without output. Output with no
    // number gives port 0 and an error.
    while (!out.contains('\n') && server.waitForReadyRead(120'000))
        out += server.readAllStandardOutput();
    const quint16 port = static_cast<quint16>(out.trimmed().split(' ').last().toUInt());
    if (port == 0) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the server did not start: ") +
                        QString::fromUtf8(server.readAllStandardError()));
    }
    const int64_t pid = server.processId();
    const int64_t searches =
        Env("QVSEARCH_BENCH_SERVE_REQUESTS", QStringLiteral("50")).toLongLong();
    int64_t failed = 0;
    std::printf("clients  requests  failed  req/s  median ms  p99 ms  server RSS MiB\n");
    for (const QString& level :
         Env("QVSEARCH_BENCH_SERVE_CLIENTS", QStringLiteral("1,8,32")).split(u',')) {
        const int clients = level.toInt();
        std::vector<std::vector<Sample>> results(static_cast<size_t>(clients));
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            // results is sized before any thread starts, so no lock is needed. The references
            // captured stay valid until the joins below.
            threads.emplace_back([&, c] {
                results[static_cast<size_t>(c)] =
                    RunClient(c, searches, port, tokens[c % kUsers], nullptr, pid);
            });
        }
        for (std::thread& thread : threads) thread.join();
        // Both wall time and the request count include session creation.
        const double seconds = static_cast<double>(wall.nsecsElapsed()) / 1e9;
        std::vector<double> latencies;
        int64_t levelFailed = 0;
        for (const std::vector<Sample>& samples : results) {
            for (const Sample& sample : samples) {
                latencies.push_back(sample.elapsedMs);
                if (sample.status < 200 || sample.status > 201) {
                    ++levelFailed;
                    std::fprintf(stderr, "failed: %d %s\n", sample.status,
                                 sample.body.left(300).constData());
                }
            }
        }
        failed += levelFailed;
        std::printf("%7d  %8zu  %6lld  %5.1f  %9.1f  %6.1f  %14.1f\n", clients, latencies.size(),
                    static_cast<long long>(levelFailed),
                    static_cast<double>(latencies.size()) / seconds, Percentile(latencies, 0.5),
                    Percentile(latencies, 0.99), static_cast<double>(ResidentKib(pid)) / 1024.0);
        std::fflush(stdout);
    }
    // Each search adds a hits request, so the count is halved. 10,000 gives 5,000 searches, 10,001
    // samples and 11 resident sizes, the first taken before the run. A value of 0 or less skips
    // the run; client 99 names its session "web-load100".
    const int64_t memoryRequests =
        Env("QVSEARCH_BENCH_SERVE_MEMORY", QStringLiteral("10000")).toLongLong();
    if (memoryRequests > 0) {
        std::vector<int64_t> memory{ResidentKib(pid)};
        const std::vector<Sample> samples =
            RunClient(99, memoryRequests / 2, port, tokens.front(), &memory, pid);
        for (const Sample& sample : samples) {
            if (sample.status < 200 || sample.status > 201) ++failed;
        }
        std::printf("memory run: %zu requests; server RSS MiB at start and after each tenth:",
                    samples.size());
        for (const int64_t kib : memory) std::printf(" %.1f", static_cast<double>(kib) / 1024.0);
        std::printf("\n");
    }
    server.terminate();
    server.waitForFinished(30'000);
    return failed;
}

}  // namespace qvsearch::bench
