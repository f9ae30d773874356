#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch gui [SEARCH] [--run] [--screenshot FILE]: the search window on the notebook, for
// the user of --user in the session of --session. With --screenshot it saves a picture of the
// window once it is laid out (after the search with --run) and closes it; that needs no display.
class GuiCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("gui"); }
    QString Summary() const override {
        return QStringLiteral("Open the search window (form, controls, results list)");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    // A window that is only photographed needs no display.
    Widgets NeedsWidgets(const QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
