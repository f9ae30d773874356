#include <QApplication>
#include <QStringList>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

#include "host/cli/CliApplication.h"

namespace {

bool HasArgument(int argc, char** argv, const char* text) {
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], text) == 0) return true;
    }
    return false;
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

}  // namespace

// The window and the rendered documents need the widget application object; every other
// command runs without one, so it needs no display and starts fast. A document is rendered
// offscreen when there is no display, and so is a window that is only photographed.
int main(int argc, char** argv) {
    const bool window = HasArgument(argc, argv, "gui");
    const bool widgets = window || HasArgument(argc, argv, "render");
    if (widgets && !HasDisplay()) {
        if (window && !HasArgument(argc, argv, "--screenshot")) {
            std::fputs("Sorry, qvsearch gui needs a display: set DISPLAY (or QT_QPA_PLATFORM).\n",
                       stderr);
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // QApplication takes the options it knows out of argv, --session among them on X11: the
    // command line's own options reach the command as they were given.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    std::unique_ptr<QCoreApplication> app;
    if (widgets) {
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("qvsearch"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    return qvsearch::host::CliApplication(stdout, stderr).Run(arguments);
}
