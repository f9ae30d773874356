#pragma once

#include <QTimeZone>
#include <cstdint>
#include <memory>
#include <optional>

#include "host/cli/CliCommand.h"
#include "host/cli/HitPrinter.h"
#include "qvsearch/Types.h"

namespace qvsearch::host {

class HostSearch;

// qvsearch search [SEARCH] [criteria | --query TEXT] [--join TYPE] [--form FILE] [--explain]
// [--format F]: runs a search against the session's hits and lists the new hits. Without SEARCH
// and --form it runs the user's own command-line search with the criteria given as options or
// as a one-line query.
class SearchCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("search"); }
    QString Summary() const override {
        return QStringLiteral("Run a search against the session's hits and list the hits");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;

    struct Listing {
        HitPrinter::Format format = HitPrinter::Format::kTable;
        std::optional<int64_t> limit;
        bool explain = false;  // show the SQL that ran
        bool countOnly = false;
    };
    // The listing options of a parser that has HitPrinter's options, --explain and --count.
    static Listing ListingOf(CliContext& context, const QCommandLineParser& parser);

    // Runs search (its engine's Search, which the host routes back to the engine), optionally
    // showing the SQL that ran, then prints the session's hits. The hits are recorded as found
    // by search with the criteria of asOfVersion (loaded into its cells by the caller), or with
    // those stored now when it is not given.
    static int RunAndList(CliContext& context, HostSearch& search, const Listing& listing,
                          std::optional<int32_t> asOfVersion = std::nullopt);

private:
    // Runs the one-line query of --query in the user's own search of its level.
    static int RunQuery(CliContext& context, const QCommandLineParser& parser,
                        const QTimeZone& zone, std::optional<JoinTypeEnum> joinType,
                        const Listing& listing);
};

}  // namespace qvsearch::host
