#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <memory>

#include "host/cli/CliApplication.h"

// The command decides, once its command line is parsed, whether it needs the widget application
// object (the window and the rendered documents); every other command runs without one, so it
// needs no display and starts fast.
int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCoreApplication::setApplicationName(QStringLiteral("qvsearch"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    std::unique_ptr<QCoreApplication> app;
    const auto start = [&app, &argc, argv](bool widgets) {
        if (widgets) {
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
    };
    return qvsearch::host::CliApplication(stdout, stderr, start).Run(arguments);
}
