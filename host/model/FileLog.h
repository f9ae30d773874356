#pragma once

#include <QFile>
#include <QString>
#include <cstdio>
#include <mutex>

namespace qvsearch::host {

// The host's diagnostic log: every call writes the line as given, verbatim, to the log file (when
// one is configured) and to the console stream (when one is given), and flushes both, so a crash
// loses nothing that was logged. Lines hold no timestamps: they are the component's own texts.
class FileLog {
public:
    // filePath: the log file, appended to and created if missing; "" for none. console: a stream
    // to echo to (borrowed), or nullptr. Raises Error when the file cannot be opened.
    FileLog(const QString& filePath, FILE* console);
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

    // May be called from several threads (a window searches on a thread of its own).
    void Write(const QString& line);
    QString FilePath() const { return mFile.fileName(); }

private:
    std::mutex mMutex;
    QFile mFile;
    FILE* const mConsole;
};

}  // namespace qvsearch::host
