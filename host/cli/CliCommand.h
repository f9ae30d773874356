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
    // What a command needs of the window system. kNone: no widget application object (no
    // display, a fast start). kWidgets: the widget application object, drawn offscreen when there
    // is no display. kDisplay: the widget application object on a display the user looks at.
    enum class Widgets { kNone, kWidgets, kDisplay };

    virtual ~CliCommand() = default;

    virtual QString Name() const = 0;
    // One line for the command list of "qvsearch --help".
    virtual QString Summary() const = 0;
    virtual void AddOptions(QCommandLineParser& parser) const = 0;
    // Decided from the command's parsed options, before Run; help needs no widgets.
    virtual Widgets NeedsWidgets(const QCommandLineParser& /*parser*/) const {
        return Widgets::kNone;
    }
    virtual int Run(CliContext& context, const QCommandLineParser& parser) = 0;
};

}  // namespace qvsearch::host
