#pragma once

#include <QStringList>
#include <cstdio>
#include <memory>
#include <vector>

namespace qvsearch::host {

class CliCommand;

// The qvsearch command line: global options, subcommands, help, and the error report. Exit
// codes: 0 done, 1 the command failed ("Sorry, ..." on standard error, details in the log),
// 2 the command line was wrong.
class CliApplication {
public:
    // out and err are borrowed and must outlive the application.
    CliApplication(FILE* out, FILE* err);
    ~CliApplication();
    CliApplication(const CliApplication&) = delete;
    CliApplication& operator=(const CliApplication&) = delete;

    // arguments[0] is the program.
    int Run(const QStringList& arguments);

private:
    CliCommand* Find(const QString& name) const;
    QString HelpText() const;
    int RunCommand(CliCommand& command, const QStringList& arguments,
                   const QStringList& globalArguments);

    FILE* const mOut;
    FILE* const mErr;
    std::vector<std::unique_ptr<CliCommand>> mCommands;
};

}  // namespace qvsearch::host
