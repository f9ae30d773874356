#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

class HostSearch;
class Notebook;

// qvsearch history SEARCH [--at VERSION [--rerun]]: the versions of a search (every action on
// its form: sections added or deleted, criteria saved); with --at, its criteria as they stood
// at that version, read back from the audit tables through the cells themselves; with --rerun,
// the search run with those criteria (the stored criteria stay as they are).
class HistoryCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("history"); }
    QString Summary() const override {
        return QStringLiteral("Show the versions of a search's criteria; show or rerun one");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;

private:
    static void ListVersions(CliContext& context, HostSearch& search);
    // The keys of the search's sections that were live at version, in form order.
    static std::vector<int32_t> SectionsAt(Notebook& notebook, HostSearch& search, int32_t version);
    static void ShowAt(CliContext& context, HostSearch& search, int32_t version);
    static int RerunAt(CliContext& context, HostSearch& search, int32_t version,
                       const QCommandLineParser& parser);
};

}  // namespace qvsearch::host
