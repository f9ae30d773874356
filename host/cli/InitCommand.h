#pragma once

#include "host/cli/CliCommand.h"
#include "host/demo/DemoNotebookGenerator.h"

namespace qvsearch::host {

// qvsearch init [--collections N] [--seed S] [--force]: creates a notebook filled with demo data.
// A SQLite notebook is built in a side file and moved into place when complete, so an
// interrupted init leaves no half-made notebook; --force replaces an existing one (on a server:
// empties its tables first).
class InitCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("init"); }
    QString Summary() const override {
        return QStringLiteral("Create a notebook filled with demo data");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;

    // Creates the notebook of the context; the sizes are checked by the caller.
    static NotebookSummary Create(CliContext& context, const DemoNotebookOptions& options,
                                  bool force);
};

}  // namespace qvsearch::host
