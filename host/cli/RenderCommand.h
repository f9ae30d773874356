#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch render SEARCH [--format odt|html|text] [-o FILE]: a search form's criteria as a
// document, section by section, as the editing controls render them.
class RenderCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("render"); }
    QString Summary() const override {
        return QStringLiteral("Write a search's criteria as a document (ODT, HTML or text)");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    // The controls render the criteria; offscreen when there is no display.
    Widgets NeedsWidgets(const QCommandLineParser&) const override { return Widgets::kWidgets; }
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
