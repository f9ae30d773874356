/*
 * Tests the host's small services without a database: the zone-free HostDate, ConsoleUi writing to
 * a stream, FileLog appending to a file and echoing, and HostCommandBuilder's one-root command
 * documents. ReadAll reads back whatever a test wrote to a temporary stream.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <pugixml.hpp>

#include "host/model/ConsoleUi.h"
#include "host/model/FileLog.h"
#include "host/model/HostCommandBuilder.h"
#include "host/model/HostDate.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {
namespace {

QString ReadAll(FILE* stream) {
    // The flush pushes buffered writes into the file, and the rewind then lets the reads start
    // from the first byte.
    std::fflush(stream);
    std::rewind(stream);
    QByteArray bytes;
    char buffer[256];
    // The loop stops when fread returns 0, which happens at end of file or on a read error.
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, stream)) {
        bytes.append(buffer, static_cast<qsizetype>(n));
    }
    return QString::fromUtf8(bytes);
}

TEST(HostServicesTest, DateHoldsAZoneFreeValueAndItsBias) {
    HostDate date;
    // A fresh date holds ZeroDate and a bias of 0.
    EXPECT_EQ(date.Value(), ZeroDate());
    EXPECT_EQ(date.Bias(), 0);

    // A value given in any zone keeps its wall-clock reading; the bias stays apart.
    const QDateTime local(QDate(2024, 3, 31), QTime(12, 30), QTimeZone("Europe/Berlin"));
    date.SetValue(local);
    date.SetBias(-120);
    // The result reads 12:30 in UTC, not the same instant converted from the Berlin zone.
    EXPECT_EQ(date.Value(), QDateTime(QDate(2024, 3, 31), QTime(12, 30), Qt::UTC));
    EXPECT_EQ(date.Bias(), -120);

    // An invalid value sets the date back to ZeroDate.
    date.SetValue(QDateTime());
    EXPECT_EQ(date.Value(), ZeroDate());
}

TEST(HostServicesTest, ConsoleShowsTitleAndText) {
    FILE* stream = std::tmpfile();
    ASSERT_TRUE(stream);
    ConsoleUi ui(stream);
    ui.ShowMessage(QStringLiteral("Sorry, the query has no content."), QStringLiteral("Search"),
                   kMessageExclamation);
    ui.ShowMessage(QStringLiteral("untitled"), QString(), kMessageInformation);
    // With a title the line is "title: text"; with an empty title it is the text alone. The
    // message kind does not show in the output.
    EXPECT_EQ(ReadAll(stream),
              QStringLiteral("Search: Sorry, the query has no content.\nuntitled\n"));
    std::fclose(stream);
}

TEST(HostServicesTest, LogAppendsToItsFileAndEchoes) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("host.log"));
    FILE* console = std::tmpfile();
    ASSERT_TRUE(console);
    {
        FileLog log(path, console);
        log.Write(QStringLiteral("first"));
    }
    {
        // A null console means no echo, and opening an existing file appends to it instead of
        // truncating it.
        FileLog log(path, nullptr);  // a second run appends
        log.Write(QStringLiteral("second"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("first\nsecond\n"));
    // Only "first" reaches the console, because the second log had none.
    EXPECT_EQ(ReadAll(console), QStringLiteral("first\n"));
    std::fclose(console);

    // A path in a missing directory throws as the log is constructed.
    EXPECT_THROW(FileLog(dir.filePath(QStringLiteral("missing/dir/host.log")), nullptr), Error);
}

TEST(HostServicesTest, CommandBuilderMakesOneCommandPerDocument) {
    HostCommandBuilder builder;
    for (const char* name : {"search", "saveSearchResults", "getData"}) {
        SCOPED_TRACE(name);
        pugi::xml_document document;
        const pugi::xml_node command = builder.CreateCommand(document, QString::fromLatin1(name));
        // The new command is the document's root element, so a second command on the same document
        // throws.
        EXPECT_EQ(command, document.document_element());
        EXPECT_STREQ(command.name(), name);
        EXPECT_THROW(builder.CreateCommand(document, QString::fromLatin1(name)), Error);
    }
    // Names that are not valid XML element names throw and leave the document empty.
    for (const char* bad : {"", "two words", "<x>", "1st"}) {
        SCOPED_TRACE(bad);
        pugi::xml_document document;
        EXPECT_THROW(builder.CreateCommand(document, QString::fromLatin1(bad)), Error);
        EXPECT_FALSE(document.first_child());
    }
    pugi::xml_document document;
    // A null argument throws before anything is appended.
    EXPECT_THROW(builder.AppendSaveCommand(nullptr, document), Error);
    EXPECT_FALSE(document.first_child());
}

}  // namespace
}  // namespace qvsearch::host
