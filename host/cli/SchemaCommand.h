#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch schema --backend sqlite|postgresql: prints the SQL script that creates an empty
// notebook of the reference schema on that backend (the script installed with the library).
// Opens no notebook.
class SchemaCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("schema"); }
    QString Summary() const override {
        return QStringLiteral("Print the SQL that creates an empty notebook");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
