#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

class HostSearch;
class Notebook;

// qvsearch history SEARCH [--section N] [--at VERSION [--rerun]]: the versions of a search
// (every action on its form: sections added or deleted, criteria saved), or of one section's
// criteria; with --at, the criteria as they stood at that version, read back from the audit
// tables through the cells themselves; with --rerun, the search run with those criteria (the
// stored criteria stay as they are).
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
    // The versions in which the fields of one section stored its criteria, as the fields list
    // them (IQVField::CreateVersionKeySet).
    static void ListSectionVersions(CliContext& context, HostSearch& search, int32_t position);
    // position: only that section of the form as it is now; 0 for every section.
    static void ShowAt(CliContext& context, HostSearch& search, int32_t version, int32_t position);
    static int RerunAt(CliContext& context, HostSearch& search, int32_t version,
                       const QCommandLineParser& parser);
};

}  // namespace qvsearch::host
