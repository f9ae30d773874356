#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch hits [--format F] [--limit N]: the hits the session holds now.
class HitsCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("hits"); }
    QString Summary() const override {
        return QStringLiteral("List the hits the session holds now");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
