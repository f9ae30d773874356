#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch demo: the main job. Creates the demo notebook when there is none, then shows what it
// holds.
class DemoCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("demo"); }
    QString Summary() const override {
        return QStringLiteral("Create the demo notebook if it is missing, then show it");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
