#include <gtest/gtest.h>

#include <QDialog>
#include <QPushButton>
#include <QtTest/QTest>

#include "ClauseCells.h"
#include "EngineTest.h"
#include "TestCollectionCreator.h"
#include "engine/CollectionSearchEngine.h"
#include "support/ModalDialog.h"

namespace qvsearch::test {
namespace {

// What the engine sends to and tells the host, word for word, through a framework that records
// it (the reference host's own behaviour is tested with the host).
class EngineRequestTest : public EngineTest {};

TEST_P(EngineRequestTest, TheSearchRequestCarriesTheFirstSectionsJoinType) {
    BuildStandardForm(kJoinTypeRefineBySection);
    const auto engine = NewCollectionEngine();
    engine->Search(nullptr);
    EXPECT_EQ(framework->commands,
              QStringList{QStringLiteral("<search joinType=\"2\"><object><search key=\"40\"><tag/>"
                                         "</search></object></search>")});
}

TEST_P(EngineRequestTest, WithoutAJoinTypeFieldTheRequestHasNoJoinType) {
    BuildStandardForm();
    NewCollectionEngine()->Search(nullptr);
    EXPECT_EQ(framework->commands,
              QStringList{QStringLiteral(
                  "<search><object><search key=\"40\"><tag/></search></object></search>")});
}

TEST_P(EngineRequestTest, TheSaveRequestNamesTheNewSection) {
    const auto creator = std::make_shared<TestCollectionCreator>(DbPtr());
    const auto target = std::make_shared<PlainCell>();
    NewCollectionEngine()->SaveResults(target, creator);
    ASSERT_EQ(creator->created.size(), 1u);
    const TestCollectionCreator::Created& created = creator->created[0];
    EXPECT_EQ(created.name, QStringLiteral("Search Results"));
    EXPECT_EQ(created.typeName, QStringLiteral("Saved Collection Search Results"));
    EXPECT_EQ(created.position, 0);
    EXPECT_TRUE(created.select);
    EXPECT_EQ(created.creationValue, framework->CollectionCreationValue());
    EXPECT_EQ(created.target, target);
    EXPECT_EQ(framework->commands,
              QStringList{QStringLiteral("<saveSearchResults><object><search key=\"40\"><tag/>"
                                         "</search></object><section key=\"%1\"/>"
                                         "</saveSearchResults>")
                              .arg(created.sectionKey)});
}

// Before it stores a changed configuration the engine hands itself to its search; an
// unchanged one is neither handed over nor stored.
TEST_P(EngineRequestTest, SaveHandsTheEngineToTheSearchFirst) {
    const auto engine = NewCollectionEngine();
    pugi::xml_document document;
    document.load_string("<collectionSearchEngine/>");
    engine->Save(document.document_element(), QVariant());
    EXPECT_TRUE(search->notified.empty());

    document.load_string(
        "<collectionSearchEngine><targetCollectionType key=\"3\"/></collectionSearchEngine>");
    engine->Save(document.document_element(), QVariant());
    ASSERT_EQ(search->notified.size(), 1u);
    EXPECT_EQ(search->notified.front(), engine->QVObject());
}

// A search that offers no host object to save the engine through: the confirmed dialog ends in
// the error report, shown and logged, whose source names the host method that returned nothing.
TEST_P(EngineRequestTest, PropertiesReportsAFailedSave) {
    const auto engine = NewCollectionEngine();
    EXPECT_TRUE(DriveModalDialog([&] { engine->Properties(); },
                                 [&](QDialog& dialog) {
                                     auto* ok = dialog.findChild<QPushButton*>(
                                         QStringLiteral("mOKButton"));
                                     ASSERT_NE(ok, nullptr);
                                     QTest::mouseClick(ok, Qt::LeftButton);
                                 }));
    EXPECT_EQ(framework->messages,
              QStringList{QStringLiteral("Error Setting Collection Search Engine Properties|"
                                         "Sorry, Object variable not set.|48")});
    EXPECT_EQ(
        framework->log,
        (QStringList{QString(), QStringLiteral("The Following Error Message Appeared:"),
                     QStringLiteral("Title: Error Setting Collection Search Engine Properties"),
                     QStringLiteral("Message: Sorry, Object variable not set."),
                     QStringLiteral("Source: IQVSearch.CollectionType"),
                     QStringLiteral("Number: 91")}));
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(EngineRequestTest);

}  // namespace
}  // namespace qvsearch::test
