/*
 * Parses the qvsearch command line in two passes and runs one command from a fixed set. Run parses
 * the global options and the command name, keeping everything after the first positional argument
 * as positional, handles version and help, and finds the command by name. RunCommand then parses
 * the command's arguments with the global options added again plus the command's own, sets logging
 * filters, prepares the application through StartApp and runs the command. Exit codes are 0 for
 * success and help, 2 for usage errors and 1 for failures, with errors written to the error
 * stream.
 */
#include "host/cli/CliApplication.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTextStream>

#include "host/cli/CliCommand.h"
#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/DefineCommand.h"
#include "host/cli/DemoCommand.h"
#include "host/cli/DomainCommand.h"
#include "host/cli/GuiCommand.h"
#include "host/cli/HistoryCommand.h"
#include "host/cli/HitsCommand.h"
#include "host/cli/InitCommand.h"
#include "host/cli/RenderCommand.h"
#include "host/cli/SaveCommand.h"
#include "host/cli/SavedCommand.h"
#include "host/cli/SearchCommand.h"
#include "host/cli/SearchesCommand.h"
#include "host/cli/ServeCommand.h"
#include "host/cli/SessionCommand.h"
#include "host/cli/SummaryCommand.h"
#include "host/cli/TokenCommand.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

const QString kDbOption = QStringLiteral("db");
const QString kLogOption = QStringLiteral("log");
const QString kUserOption = QStringLiteral("user");
const QString kVerboseOption = QStringLiteral("verbose");
const QString kSessionOption = QStringLiteral("session");

// Added both to the first parser and to each command's parser, so a global option is accepted
// before or after the command name.
void AddGlobalOptions(QCommandLineParser& parser) {
    parser.addOption({kDbOption,
                      QStringLiteral("The notebook: a SQLite file (default %1), or a PostgreSQL "
                                     "database as postgresql://user@host/db?schema=S&kind=K or "
                                     "\"host=... dbname=...\". kind is the database kind, 1 "
                                     "(set operators, the default) or 2 (subqueries).")
                          .arg(CliGlobalOptions::DefaultDatabase()),
                      QStringLiteral("URL")});
    parser.addOption({kUserOption,
                      QStringLiteral("Act as the user with this login (default: the notebook's "
                                     "first user; on PostgreSQL the user whose login is the "
                                     "connecting role, and only an administrator may act as "
                                     "another user)."),
                      QStringLiteral("LOGIN")});
    parser.addOption({kSessionOption,
                      QStringLiteral("The named session that keeps the hits from one command to "
                                     "the next (default %1).")
                          .arg(CliGlobalOptions::DefaultSession()),
                      QStringLiteral("NAME")});
    parser.addOption({kLogOption,
                      QStringLiteral("Append error details and the search component's log lines "
                                     "to FILE (default %1; \"\" for none).")
                          .arg(CliGlobalOptions::DefaultLog()),
                      QStringLiteral("FILE")});
    parser.addOption(
        {kVerboseOption, QStringLiteral("Trace every SQL statement on standard error.")});
}

// The global options parser sets, over options (values given after the command win over those
// given before it).
CliGlobalOptions GlobalOptions(const QCommandLineParser& parser, CliGlobalOptions options) {
    if (parser.isSet(kDbOption)) options.database = parser.value(kDbOption);
    if (parser.isSet(kLogOption)) options.logPath = parser.value(kLogOption);
    if (parser.isSet(kUserOption)) options.user = parser.value(kUserOption);
    if (parser.isSet(kSessionOption)) options.session = parser.value(kSessionOption);
    // Verbose can only be turned on: a later parse without the flag keeps an earlier true.
    if (parser.isSet(kVerboseOption)) options.verbose = true;
    return options;
}

bool HasDisplay() {
    // A display counts as present when any of the three variables is non-empty; QT_QPA_PLATFORM
    // set on its own, even to offscreen, is enough.
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// "Unknown option 'x'." -> "unknown option 'x'"
QString ParserError(const QString& text) {
    QString description = text.trimmed();
    if (description.endsWith(QLatin1Char('.'))) description.chop(1);
    if (!description.isEmpty()) description[0] = description[0].toLower();
    return description;
}

}  // namespace

CliApplication::CliApplication(FILE* out, FILE* err, AppStarter starter)
    : mOut(out), mErr(err), mStarter(std::move(starter)) {
    // This order is the order of the commands in the help text and in the list given for an
    // unknown name; Find returns the first command with a matching name.
    mCommands.push_back(std::make_unique<DemoCommand>());
    mCommands.push_back(std::make_unique<InitCommand>());
    mCommands.push_back(std::make_unique<SummaryCommand>());
    mCommands.push_back(std::make_unique<SearchesCommand>());
    mCommands.push_back(std::make_unique<SearchCommand>());
    mCommands.push_back(std::make_unique<HitsCommand>());
    mCommands.push_back(std::make_unique<SaveCommand>());
    mCommands.push_back(std::make_unique<SavedCommand>());
    mCommands.push_back(std::make_unique<SessionCommand>());
    mCommands.push_back(std::make_unique<DefineCommand>());
    mCommands.push_back(std::make_unique<HistoryCommand>());
    mCommands.push_back(std::make_unique<DomainCommand>());
    mCommands.push_back(std::make_unique<RenderCommand>());
    mCommands.push_back(std::make_unique<GuiCommand>());
    mCommands.push_back(std::make_unique<ServeCommand>());
    mCommands.push_back(std::make_unique<TokenCommand>());
}

CliApplication::~CliApplication() = default;

CliCommand* CliApplication::Find(const QString& name) const {
    for (const auto& command : mCommands) {
        if (command->Name() == name) return command.get();
    }
    return nullptr;
}

QString CliApplication::HelpText() const {
    QString text = QStringLiteral(
        "Usage: qvsearch <command> [options]\n"
        "\n"
        "Searches the notebooks of an electronic laboratory notebook: collections by name,\n"
        "owner, dates, workflow state as of a day, collection type and missing annotations,\n"
        "combined with the previous search of your session.\n"
        "\n"
        "Commands:\n");
    // Names are padded to ten characters so the summaries line up; a longer name pushes its
    // summary right and is not cut.
    for (const auto& command : mCommands) {
        text +=
            QStringLiteral("  %1  %2\n").arg(command->Name().leftJustified(10), command->Summary());
    }
    QCommandLineParser parser;
    AddGlobalOptions(parser);
    parser.addHelpOption();
    parser.addVersionOption();
    QString options = parser.helpText();
    // The parser's own help opens with a usage line for the program; only the text from "Options:"
    // on is kept.
    options = options.mid(options.indexOf(QStringLiteral("Options:")));
    text += QStringLiteral("\n") + options +
            QStringLiteral(
                "\nRun \"qvsearch <command> --help\" for the options of a command.\n"
                "Start with \"qvsearch demo\".\n");
    return text;
}

int CliApplication::Run(const QStringList& arguments) {
    QTextStream out(mOut);
    QTextStream err(mErr);
    QCommandLineParser parser;
    AddGlobalOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("What to do."));
    // Options after the command name stay positional arguments, so they reach RunCommand's parser
    // instead of failing here as unknown options.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);

    // Usage errors print "Sorry, <description>." and a pointer to --help on the error stream, and
    // exit with 2.
    const auto usageError = [&err](const QString& description) {
        err << "Sorry, " << description << "." << Qt::endl
            << "Run \"qvsearch --help\" for the commands and their options." << Qt::endl;
        return 2;
    };
    if (!parser.parse(arguments)) return usageError(ParserError(parser.errorText()));
    if (parser.isSet(version)) {
        out << "qvsearch " << QCoreApplication::applicationVersion() << Qt::endl;
        return 0;
    }
    const QStringList rest = parser.positionalArguments();
    // With no command the help goes to the error stream with code 2; --help asks for it, so it
    // goes to standard output with 0, and --help before a command name shows this general help.
    if (parser.isSet(help) || rest.isEmpty()) {
        if (rest.isEmpty() && !parser.isSet(help)) {
            err << HelpText();
            return 2;
        }
        out << HelpText();
        return 0;
    }
    QString name = rest.first();
    QStringList commandArguments = rest.mid(1);
    // "help X" runs X with only --help and drops any further arguments; "help" alone prints the
    // general help.
    if (name == QLatin1String("help")) {
        if (commandArguments.isEmpty()) {
            out << HelpText();
            return 0;
        }
        name = commandArguments.first();
        commandArguments = {QStringLiteral("--help")};
    }
    CliCommand* command = Find(name);
    if (!command) {
        QStringList names;
        for (const auto& c : mCommands) names << c->Name();
        return usageError(QStringLiteral("there is no command \"%1\" (the commands are %2)")
                              .arg(name, names.join(QStringLiteral(", "))));
    }
    // Options given before the command name are carried in here; RunCommand's parse layers the
    // ones given after it on top.
    return RunCommand(*command, commandArguments, GlobalOptions(parser, CliGlobalOptions()));
}

int CliApplication::RunCommand(CliCommand& command, const QStringList& arguments,
                               const CliGlobalOptions& before) {
    QCommandLineParser parser;
    parser.setApplicationDescription(command.Summary() + QLatin1Char('.'));
    AddGlobalOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    command.AddOptions(parser);
    // QCommandLineParser::parse treats the first element as the program name, so one is put in
    // front of the command's arguments.
    if (!parser.parse(QStringList{QStringLiteral("qvsearch")} + arguments)) {
        QTextStream err(mErr);
        err << "Sorry, " << ParserError(parser.errorText()) << "." << Qt::endl
            << "Run \"qvsearch " << command.Name() << " --help\" for its options." << Qt::endl;
        return 2;
    }
    const CliGlobalOptions global = GlobalOptions(parser, before);
    // The host traces its SQL under the categories qvsearch.*; on a console that is noise
    // unless asked for.
    QLoggingCategory::setFilterRules(global.verbose ? QStringLiteral("qvsearch.*=true")
                                                    : QStringLiteral("qvsearch.*.debug=false\n"
                                                                     "qvsearch.*.info=false"));
    CliContext context(mOut, mErr, global);
    if (parser.isSet(help)) {
        QString text = parser.helpText();
        // "Usage: <program> [options] [SEARCH]" names the command instead of the program.
        const qsizetype options = text.indexOf(QStringLiteral(" [options]"));
        if (options > 0) {
            text.replace(0, options, QStringLiteral("Usage: qvsearch %1").arg(command.Name()));
        }
        context.Out() << text;
        return 0;
    }
    // The application is started only after help has been handled, so --help works for a command
    // that needs a display even when there is none.
    if (!StartApp(command.Name(), command.NeedsWidgets(parser))) return 1;
    // Exceptions map to exit codes: a command's usage error gives 2 with the same hint as a parse
    // error, an Error is reported through the context with 1, and any other std::exception is
    // wrapped as an object error named qvsearch and reported with 1.
    try {
        return command.Run(context, parser);
    } catch (const CliUsageError& error) {
        context.Err() << "Sorry, " << error.Description() << "." << Qt::endl
                      << "Run \"qvsearch " << command.Name() << " --help\" for its options."
                      << Qt::endl;
        return 2;
    } catch (const Error& error) {
        context.ReportError(error);
        return 1;
    } catch (const std::exception& error) {
        context.ReportError(Error(Error::kObjectError, QStringLiteral("qvsearch"),
                                  QString::fromLocal8Bit(error.what())));
        return 1;
    }
}

bool CliApplication::StartApp(const QString& name, CliCommand::Widgets widgets) {
    const bool needsWidgets = widgets != CliCommand::Widgets::kNone;
    // Commands that merely need widgets fall back to the offscreen platform when there is no
    // display; only kDisplay commands are refused, and RunCommand then returns 1.
    if (needsWidgets && !HasDisplay()) {
        if (widgets == CliCommand::Widgets::kDisplay) {
            QTextStream(mErr) << "Sorry, qvsearch " << name
                              << " needs a display: set DISPLAY (or QT_QPA_PLATFORM)." << Qt::endl;
            return false;
        }
        // A document is rendered, and a window photographed, offscreen.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The starter is optional; when given, it is called once per command with whether widgets are
    // needed, after any platform variable has been set.
    if (mStarter) mStarter(needsWidgets);
    return true;
}

}  // namespace qvsearch::host
