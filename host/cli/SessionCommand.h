#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch session [--end]: the session the commands share (its key is kept in the notebook, so
// the hits of one command are there for the next); --end ends it and drops its hits.
class SessionCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("session"); }
    QString Summary() const override {
        return QStringLiteral("Show the session that keeps the hits, or end it");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
