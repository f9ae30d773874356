#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch domain [--field KEY] [--set TYPES]: the collection type domains of the search-form
// columns that restrict searches to some collection types (CTypeDomainField). The domain is a
// setting of the column, so it holds for every search whose form has that column.
class DomainCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("domain"); }
    QString Summary() const override {
        return QStringLiteral("Show or set the collection types a domain column allows");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
