#pragma once

#include <QCommandLineParser>
#include <QString>

namespace qvsearch::host {

class CliContext;

// One subcommand of qvsearch ("init", "summary", ...). The application gives each command its
// own parser: the command adds its options and positional arguments, the application parses,
// and Run does the work. Run returns the process exit code or raises Error.
class CliCommand {
public:
    virtual ~CliCommand() = default;

    virtual QString Name() const = 0;
    // One line for the command list of "qvsearch --help".
    virtual QString Summary() const = 0;
    virtual void AddOptions(QCommandLineParser& parser) const = 0;
    virtual int Run(CliContext& context, const QCommandLineParser& parser) = 0;
};

}  // namespace qvsearch::host
