#pragma once

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

// qvsearch token [--revoke]: issues an access token of the HTTP server for the user of --user
// (who may act as whom is the notebook's rule: NotebookUser) and prints it once; the notebook
// keeps only its salted hash. --revoke revokes every token of that user.
class TokenCommand : public CliCommand {
public:
    QString Name() const override { return QStringLiteral("token"); }
    QString Summary() const override {
        return QStringLiteral("Issue (or revoke) an access token for the HTTP server");
    }
    void AddOptions(QCommandLineParser& parser) const override;
    int Run(CliContext& context, const QCommandLineParser& parser) override;
};

}  // namespace qvsearch::host
