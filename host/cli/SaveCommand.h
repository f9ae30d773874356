#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch save: saves the session's hits as a new "Search Results" collection, through the
// search engine (which picks the saved-results type for collection or section hits).
class SaveCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("save"); }
    QString Summary() const override {
        return QStringLiteral("Save the session's hits as a new \"Search Results\" collection");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
