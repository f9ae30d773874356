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

    // Creates the notebook of the context; the sizes are checked by the caller. On PostgreSQL
    // also creates the administrator role when the connecting role may, and adds a notebook
    // user for the connecting role.
    static NotebookSummary Create(CliContext& context, const DemoNotebookOptions& options,
                                  bool force);
    // PostgreSQL: adds a notebook user for the connecting role when it has none, and says so.
    static void AddConnectingRole(CliContext& context, Database& db);
};

}  // namespace qvsearch::host
