#pragma once

#include <cstdint>
#include <memory>

#include <QString>
#include <QStringList>

#include "support/EngineDataset.h"
#include "host/model/HostUi.h"
#include "host/model/Notebook.h"
#include "qvsearch/Error.h"
#include "qvsearch/Types.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
class HostSearch;
class HostSection;
}  // namespace qvsearch::host

namespace qvsearch::test {

// The host's user interface as the tests see it: the messages it was asked to show.
class RecordingUi : public host::HostUi {
public:
    void ShowMessage(const QString& text, const QString& title, MessageIconEnum /*icon*/) override {
        messages << (title + QLatin1Char('|') + text);
    }

    QStringList messages;
};

// The engines as the reference host runs them: a notebook of the engine dataset opened for
// user 5 (its session is the tests' session A), searches defined with the host's form editor,
// their engines created by the host through the component library, criteria held by the
// component's own cells, commands routed by the host.
class HostEngineTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    host::Notebook& Book() const { return *mNotebook; }
    RecordingUi& Ui() const { return *mUi; }
    int32_t SessionA() const;
    int32_t SessionB() const { return mSessionB; }

    // A new search of engineClass ("CollectionSearchEngine" or "SectionSearchEngine") whose form
    // is the standard one:
    //   section 1 ("Criteria"): join type, "First" name contains "x" {10, 11, 13, 14},
    //                           "Second" name contains "y" {11, 12, 13, 14}
    //   section 2 ("Criteria"): "First" name is "Gamma y" {12}
    //   section 3 ("Criteria"): no criterion
    // A collection search finds {11, 12, 13, 14}; a section search finds what user 5 may see
    // of them: 11/110, 11/111, 12/120.
    std::shared_ptr<host::HostSearch> StandardSearch(const char* engineClass);
    // A new search of engineClass with an empty form.
    std::shared_ptr<host::HostSearch> EmptySearch(const char* engineClass);
    std::shared_ptr<host::HostSection> AddSection(host::HostSearch& search, int32_t sectionType);
    // Sets the name criterion of a collection query cell.
    void SetName(host::HostSection& section, int32_t fieldKey, const QString& comparison,
                 const QString& target);
    void SetJoinType(host::HostSection& section, int32_t joinType,
                     int32_t fieldKey = EngineDataset::kJoinField);
    // The first section of the search's form.
    std::shared_ptr<host::HostSection> FirstSection(host::HostSearch& search);

    // The search through the host: the engine's Search, whose request the host routes back.
    void Search(host::HostSearch& search);
    Error SearchError(host::HostSearch& search);

private:
    std::shared_ptr<RecordingUi> mUi;
    std::unique_ptr<host::Notebook> mNotebook;
    int32_t mSessionB = 0;
    int32_t mSearchCount = 0;
};

}  // namespace qvsearch::test
