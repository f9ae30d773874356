/*
 * Turns errors into user-facing messages and log entries, and builds the standard refusal errors
 * and event-log lines. ReportError settles the title first, skips errors numbered 0 or
 * kErrorCancelled, and makes the description end with a period. It then shows the result through
 * the framework, or writes it to standard error when there is no framework. ReportCaughtError
 * rethrows the exception being handled to sort it by type, and sends both Error and std::exception
 * through ReportError.
 */
#include "util/ErrorUtils.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QTextStream>
#include <exception>

#include "qvsearch/IQVFramework.h"

namespace qvsearch {

namespace {
constexpr int32_t kErrorCancelled = 32755;
}  // namespace

// dladdr on the address of this very function finds the loaded object that contains it, so the
// folder is the library file's, not the executable's or the working directory. The result is an
// empty string when dladdr fails or gives no file name.
QString LibraryFolderPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&LibraryFolderPath), &info) != 0 && info.dli_fname) {
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    }
    return QString();
}

void ReportError(const Error& error, const QString& title, IQVFramework* framework) {
    const QString shownTitle =
        title.isEmpty() ? QStringLiteral("Error in ") + LibraryFolderPath() : title;
    if (error.Number() == kErrorCancelled || error.Number() == 0) return;

    QString description = error.Description();
    // Example: "disk full" becomes "Sorry, disk full."; "disk full." gets no second period; an
    // empty description becomes "Sorry, .".
    if (!description.endsWith(QLatin1Char('.'))) description += QLatin1Char('.');
    const QString message = QStringLiteral("Sorry, ") + description;

    if (!framework) {
        QTextStream(stderr) << message << Qt::endl;
        return;
    }
    // The message box comes first; the log then gets an empty separator line followed by five
    // labelled lines.
    framework->MessageBox(message, shownTitle, kMessageExclamation);
    framework->Log(QString());
    framework->Log(QStringLiteral("The Following Error Message Appeared:"));
    framework->Log(QStringLiteral("Title: ") + shownTitle);
    framework->Log(QStringLiteral("Message: ") + message);
    framework->Log(QStringLiteral("Source: ") + error.Source());
    framework->Log(QStringLiteral("Number: ") + QString::number(error.Number()));
}

Error NotRecognizedError(const QString& typeName) {
    return Error::Object(QStringLiteral("the type \"") + typeName +
                         QStringLiteral("\" is not recognized"));
}

Error CannotResolveError(const QString& typeName, const QString& description) {
    return Error::Object(QStringLiteral("the type \"") + typeName +
                         QStringLiteral("\" cannot be resolved from the ") + description);
}

Error NotSupportedError(const char* operation, const QString& className) {
    return Error::Object(QString::fromLatin1(operation) + QStringLiteral(" not supported for ") +
                         className);
}

QString EventLogLine(const QString& className, const QString& procedure,
                     const QString& description) {
    return QStringLiteral("==>> Corvane Add-ins: ") + className + QLatin1Char('.') + procedure +
           QStringLiteral(": ") + description;
}

// Must run inside a catch handler, because a bare throw with no active exception calls
// std::terminate. Anything that is neither Error nor std::exception propagates out of this
// function.
void ReportCaughtError(const QString& title, IQVFramework* framework) {
    try {
        throw;
    } catch (const Error& error) {
        ReportError(error, title, framework);
    } catch (const std::exception& error) {
        // The std::exception text is decoded with the local 8-bit encoding and reported with an
        // empty source.
        ReportError(Error(Error::kObjectError, QString(), QString::fromLocal8Bit(error.what())),
                    title, framework);
    }
}

}  // namespace qvsearch
