#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch serve [--listen ADDRESS:PORT] [--workers N]: the notebook search over HTTP (a JSON
// API under /api/v1 and the search page at /) until the process is stopped. Requests carry an
// access token that "qvsearch token" issues. A SQLite notebook is served on loopback only unless
// --allow-remote is given.
class ServeCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("serve"); }
    QString Summary() const override {
        return QStringLiteral("Serve the search over HTTP: a JSON API and a search page");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
