/*
 * Opens the search window on the notebook, optionally showing a named search and running it.
 * Without --screenshot it hands control to the Qt event loop and returns its exit code. With
 * --screenshot it uses a PictureUi and lets pending events lay out the window. It then saves a PNG
 * of the window and closes it without entering the loop. NeedsWidgets tells the caller which kind
 * of application to start, based on --screenshot alone.
 */
#include "host/cli/GuiCommand.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/gui/SearchWindow.h"
#include "host/gui/WindowUi.h"
#include "host/model/HostSearch.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

// A window that is only photographed must not wait for anyone to close a message box: its
// messages go to standard error.
class PictureUi : public WindowUi {
public:
    // The icon is ignored; title and text are written as one "title: text" line.
    void ShowMessage(const QString& text, const QString& title, MessageIconEnum) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    }
};

}  // namespace

void GuiCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addPositionalArgument(
        QStringLiteral("search"),
        QStringLiteral("The search to open, by key or title (default: the first)."),
        QStringLiteral("[SEARCH]"));
    parser.addOption(
        {QStringLiteral("run"), QStringLiteral("Run the search once the window is open.")});
    parser.addOption({QStringLiteral("screenshot"),
                      QStringLiteral("Save a PNG picture of the window to FILE and close it."),
                      QStringLiteral("FILE")});
}

CliCommand::Widgets GuiCommand::NeedsWidgets(const QCommandLineParser& parser) const {
    return parser.isSet(QStringLiteral("screenshot")) ? Widgets::kWidgets : Widgets::kDisplay;
}

int GuiCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() > 1) {
        throw CliUsageError(
            QStringLiteral("gui takes one search at most (quote a title with blanks)"));
    }
    // The window's user interface refuses a program without the widget application object.
    const QString screenshot = parser.value(QStringLiteral("screenshot"));
    // An unset option gives an empty value, so an empty --screenshot is handled like no
    // screenshot.
    const std::shared_ptr<WindowUi> ui =
        screenshot.isEmpty() ? std::make_shared<WindowUi>() : std::make_shared<PictureUi>();
    // The UI is set on the context before the notebook is opened, so it is in place for everything
    // that follows.
    context.SetUi(ui);
    Notebook& notebook = context.OpenNotebook();
    std::shared_ptr<HostSearch> search;
    // With no argument the search stays null and ShowSearch is skipped below.
    if (!arguments.isEmpty()) search = SearchFormBuilder(notebook).Find(arguments.first());

    SearchWindow window(notebook);
    // The window becomes the UI's parent before ShowSearch or RunSearch can report anything
    // through it.
    ui->SetParentWindow(&window);
    // A failure of ShowSearch or RunSearch returns 1 before any picture is taken or the event loop
    // starts.
    if (search && !window.ShowSearch(search->Key())) return 1;
    window.show();
    if (parser.isSet(QStringLiteral("run")) && !window.RunSearch()) return 1;

    if (!screenshot.isEmpty()) {
        // Pending events are handled first, so the window is laid out before grab() takes the
        // picture.
        QApplication::processEvents();
        const bool saved = window.grab().save(screenshot, "PNG");
        // The window is closed even when saving failed; the error is thrown after that.
        window.close();
        if (!saved) {
            throw Error(Error::kObjectError, QStringLiteral("qvsearch gui"),
                        QStringLiteral("the picture \"%1\" cannot be written").arg(screenshot));
        }
        context.Err() << "Saved a picture of the window to " << screenshot << Qt::endl;
        return 0;
    }
    return QApplication::exec();
}

}  // namespace qvsearch::host
