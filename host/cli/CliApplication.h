#pragma once

#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "host/cli/CliCommand.h"

namespace qvsearch::host {

struct CliGlobalOptions;

// The qvsearch command line: global options, subcommands, help, and the error report. Exit
// codes: 0 done, 1 the command failed ("Sorry, ..." on standard error, details in the log),
// 2 the command line was wrong.
class CliApplication {
public:
    // Creates the Qt application object, with widgets or without: called once per run, after
    // the command line was parsed and before the command runs (never for help, the version or
    // a wrong command line). Once it has run, a display is set or QT_QPA_PLATFORM names the
    // offscreen platform when widgets were asked for.
    using AppStarter = std::function<void(bool widgets)>;

    // out and err are borrowed and must outlive the application. Without a starter the Qt
    // application object must exist already, and be the widget one for the commands that
    // need widgets.
    CliApplication(FILE* out, FILE* err, AppStarter starter = {});
    ~CliApplication();
    CliApplication(const CliApplication&) = delete;
    CliApplication& operator=(const CliApplication&) = delete;

    // arguments[0] is the program. The command line is parsed once: the global options before
    // the command here, the command's own options (and global options after it) by the
    // command's parser.
    int Run(const QStringList& arguments);

private:
    CliCommand* Find(const QString& name) const;
    QString HelpText() const;
    int RunCommand(CliCommand& command, const QStringList& arguments,
                   const CliGlobalOptions& before);
    // Starts the application object the command needs; false (with the reason on standard
    // error) when it needs a display and there is none.
    bool StartApp(const QString& name, CliCommand::Widgets widgets);

    FILE* const mOut;
    FILE* const mErr;
    const AppStarter mStarter;
    std::vector<std::unique_ptr<CliCommand>> mCommands;
};

}  // namespace qvsearch::host
