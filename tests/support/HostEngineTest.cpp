/*
 * Prepares each engine test: the engine dataset loaded, a notebook opened as login mcurie with a
 * recording UI, and a second session for the same user. Helpers then build searches through the
 * notebook's form editor, write criteria cells as XML and run the engine. SetUp's order matters:
 * data before the notebook, and the notebook before session B. TearDown closes the notebook before
 * the base class tears the database down.
 */
#include "support/HostEngineTest.h"

#include <pugixml.hpp>

#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/SearchFormEditor.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::test {

void HostEngineTest::SetUp() {
    DatabaseTest::SetUp();
    // Without a usable database nothing else is built; TearDown then finds mNotebook empty and
    // skips Close.
    if (HasFatalFailure()) return;
    EngineDataset::Load(Db());
    host::Notebook::Options options;
    options.login = QStringLiteral("mcurie");
    // The fixture keeps its own pointer so Ui() can read the messages the notebook shows.
    mUi = std::make_shared<RecordingUi>();
    options.ui = mUi;
    mNotebook = host::Notebook::Open(Settings(), options);
    // Session B is started straight on the database for the same user, not through the notebook;
    // only its key is kept.
    mSessionB = host::HostSession::Start(Db(), EngineDataset::kUser, QString())->Key();
}

void HostEngineTest::TearDown() {
    if (mNotebook) mNotebook->Close();
    mNotebook.reset();
    DatabaseTest::TearDown();
}

int32_t HostEngineTest::SessionA() const { return mNotebook->Session().Key(); }

std::shared_ptr<host::HostSearch> HostEngineTest::EmptySearch(const char* engineClass) {
    // The counter gives each search a distinct title: "Criteria search 1", then "Criteria search
    // 2".
    ++mSearchCount;
    return Book().Editor().CreateSearch(
        QStringLiteral("Criteria search %1").arg(mSearchCount),
        QStringLiteral("QVSearchEngine9.") + QString::fromLatin1(engineClass),
        EngineDataset::kSearchFormType);
}

std::shared_ptr<host::HostSection> HostEngineTest::AddSection(host::HostSearch& search,
                                                              int32_t sectionType) {
    return Book().Editor().AddSection(search, sectionType, QStringLiteral("Criteria"));
}

std::shared_ptr<host::HostSearch> HostEngineTest::StandardSearch(const char* engineClass) {
    const std::shared_ptr<host::HostSearch> search = EmptySearch(engineClass);
    const auto first = AddSection(*search, EngineDataset::kCriteriaSectionType);
    SetName(*first, EngineDataset::kFirstField, QStringLiteral("contains"), QStringLiteral("x"));
    SetName(*first, EngineDataset::kSecondField, QStringLiteral("contains"), QStringLiteral("y"));
    const auto second = AddSection(*search, EngineDataset::kCriteriaSectionType);
    SetName(*second, EngineDataset::kFirstField, QStringLiteral("is"), QStringLiteral("Gamma y"));
    // A third section with no criterion, left empty on purpose.
    AddSection(*search, EngineDataset::kCriteriaSectionType);
    return search;
}

void HostEngineTest::SetName(host::HostSection& section, int32_t fieldKey,
                             const QString& comparison, const QString& target) {
    // Only the name criterion is switched on; owner, creation and modified date criteria stay off
    // with default values.
    const QByteArray xml =
        QStringLiteral(
            "<collectionQuery isNameSearch=\"true\" nameComparison=\"%1\" nameTarget=\"%2\""
            " isOwnersNameSearch=\"false\" OwnersNameComparison=\"is\" OwnersNameTarget=\"\""
            " isCreationDateSearch=\"false\" creationDateComparison=\"is\""
            " creationDateTarget=\"\" isModifiedDateSearch=\"false\""
            " modifiedDateComparison=\"is\" modifiedDateTarget=\"\"/>")
            .arg(comparison, target)
            .toUtf8();
    pugi::xml_document document;
    // ASSERT_TRUE returns from SetName when parsing fails, so the cell is left untouched.
    ASSERT_TRUE(document.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    Book().Editor().SetCellCriteria(section, fieldKey, document.document_element());
}

void HostEngineTest::SetJoinType(host::HostSection& section, int32_t joinType, int32_t fieldKey) {
    pugi::xml_document document;
    // Builds <joinType value="N"/> with joinType as N.
    document.append_child("joinType").append_attribute("value").set_value(joinType);
    Book().Editor().SetCellCriteria(section, fieldKey, document.document_element());
}

std::shared_ptr<host::HostSection> HostEngineTest::FirstSection(host::HostSearch& search) {
    // Reads the form as it stands now, so sections just added are included.
    return search.HostFormNow()->Sections().front();
}

void HostEngineTest::Search(host::HostSearch& search) { search.Engine()->Search(nullptr); }

Error HostEngineTest::SearchError(host::HostSearch& search) {
    // With no error, RaisedError has already failed the test; Error(0, "", "") lets the caller go
    // on.
    return RaisedError([&] { Search(search); }).value_or(Error(0, QString(), QString()));
}

}  // namespace qvsearch::test
