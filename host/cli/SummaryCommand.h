#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch summary: what the notebook holds, and the stored configuration of its searches' engines.
class SummaryCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("summary"); }
    QString Summary() const override {
        return QStringLiteral("Show what the notebook holds and how its searches are set up");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;

    static void Print(CliContext& context);
};

}  // namespace qvsearch::host
