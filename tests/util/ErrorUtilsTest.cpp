#include "util/ErrorUtils.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "qvsearch/IQVFramework.h"

namespace qvsearch {
namespace {

// A framework that records the message boxes and log lines the error report produces; the
// report touches nothing else of it.
class RecordingFramework : public IQVFramework {
public:
    QString TypeName() const override { return QStringLiteral("RecordingFramework"); }
    std::shared_ptr<IQVDatabase> Database() override { return nullptr; }
    int32_t AccessMode() const override { return 2; }
    std::shared_ptr<IQVSession> Session() override { return nullptr; }
    int32_t UserKey() const override { return 0; }
    QString AccessViewName() const override { return QString(); }
    std::shared_ptr<IQVCollectionTypes> CollectionTypes() override { return nullptr; }
    int32_t OwnerCollectionTypeKey() const override { return 0; }
    void Log(const QString& line) override { log << line; }
    std::shared_ptr<pugi::xml_document> DoCommand(const pugi::xml_document&) override {
        return nullptr;
    }
    QVariant CollectionCreationValue() const override { return {}; }
    std::shared_ptr<IQVCommandBuilder> NewCommandBuilder() override { return nullptr; }
    std::shared_ptr<IQVDate> NewDate() override { return nullptr; }
    void MessageBox(const QString& text, const QString& title, MessageIconEnum icon) override {
        boxes << (title + QLatin1Char('|') + text);
        lastIcon = icon;
    }

    QStringList log;
    QStringList boxes;
    MessageIconEnum lastIcon = kMessageInformation;
};

TEST(ErrorUtilsTest, ShowsSorryWithOnePointAndLogsSixLines) {
    RecordingFramework framework;
    ReportError(Error(Error::kObjectError, QStringLiteral("Engine::XMLSearch/x"),
                      QStringLiteral("join type not supported")),
                QStringLiteral("Title"), &framework);
    ASSERT_EQ(framework.boxes.size(), 1);
    EXPECT_EQ(framework.boxes[0], "Title|Sorry, join type not supported.");
    EXPECT_EQ(framework.lastIcon, kMessageExclamation);
    const QStringList expected = {QString(),
                                  "The Following Error Message Appeared:",
                                  "Title: Title",
                                  "Message: Sorry, join type not supported.",
                                  "Source: Engine::XMLSearch/x",
                                  "Number: -2147220991"};
    EXPECT_EQ(framework.log, expected);

    framework.boxes.clear();
    ReportError(Error(1, QString(), QStringLiteral("done.")), QStringLiteral("T"), &framework);
    EXPECT_EQ(framework.boxes[0], "T|Sorry, done.");
}

TEST(ErrorUtilsTest, CancelledAndZeroShowNothing) {
    RecordingFramework framework;
    ReportError(Error(32755, QString(), QStringLiteral("cancelled")), QStringLiteral("T"),
                &framework);
    ReportError(Error(0, QString(), QString()), QStringLiteral("T"), &framework);
    EXPECT_TRUE(framework.boxes.isEmpty());
    EXPECT_TRUE(framework.log.isEmpty());
}

TEST(ErrorUtilsTest, EmptyTitleNamesTheLibraryFolder) {
    RecordingFramework framework;
    ReportError(Error(5, QString(), QStringLiteral("x")), QString(), &framework);
    ASSERT_EQ(framework.boxes.size(), 1);
    EXPECT_TRUE(framework.boxes[0].startsWith(QStringLiteral("Error in /"))) << framework.boxes[0].toStdString();
}

TEST(ErrorUtilsTest, EventLineHasTheAddInPrefix) {
    EXPECT_EQ(EventLogLine(QStringLiteral("CollectionQueryCtl"),
                           QStringLiteral("mNameCheckBox_Click"),
                           QStringLiteral("Name Check Box Clicked")),
              "==>> Corvane Add-ins: CollectionQueryCtl.mNameCheckBox_Click: Name Check Box "
              "Clicked");
}

}  // namespace
}  // namespace qvsearch
