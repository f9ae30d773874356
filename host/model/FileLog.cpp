/*
 * Opens the log file for appending once, at construction. Each line is then written to that file
 * and to the optional console stream under one mutex.
 */
#include "host/model/FileLog.h"

#include <QTextStream>

#include "qvsearch/Error.h"

namespace qvsearch::host {

FileLog::FileLog(const QString& filePath, FILE* console) : mFile(filePath), mConsole(console) {
    // An empty path leaves the file unopened, so Write skips it and echoes only to the console.
    if (filePath.isEmpty()) return;
    if (!mFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        throw Error(Error::kObjectError, QStringLiteral("FileLog::FileLog"),
                    QStringLiteral("the log file \"%1\" cannot be opened: %2")
                        .arg(filePath, mFile.errorString()));
    }
}

void FileLog::Write(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    const std::lock_guard<std::mutex> guard(mMutex);
    if (mFile.isOpen()) {
        mFile.write(bytes);
        mFile.flush();
    }
    if (mConsole) {
        std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), mConsole);
        std::fflush(mConsole);
    }
}

}  // namespace qvsearch::host
