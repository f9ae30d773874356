#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch searches: the stored searches, with their engines and forms.
class SearchesCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("searches"); }
    QString Summary() const override { return QStringLiteral("List the stored searches"); }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
