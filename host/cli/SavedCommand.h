#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch saved: the saved hit lists with their date, size and search; with --load KEY, the
// saved list of collection KEY becomes the session's hits.
class SavedCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("saved"); }
    QString Summary() const override {
        return QStringLiteral("List saved search results, or load one as the session's hits");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
