#include <QCoreApplication>
#include <cstdio>

#include "host/cli/CliApplication.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("qvsearch"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
    return qvsearch::host::CliApplication(stdout, stderr).Run(QCoreApplication::arguments());
}
