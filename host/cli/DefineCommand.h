#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch define FILE: creates the search of a search form file, or brings the search of that
// title in line with the file (each change a new version of its criteria).
class DefineCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("define"); }
    QString Summary() const override {
        return QStringLiteral("Create or update a search from a search form file");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
