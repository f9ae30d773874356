#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <pugixml.hpp>

#include "host/model/Notebook.h"
#include "support/DatabaseTest.h"

namespace qvsearch::host {
class HostSearch;
class HostSection;
}  // namespace qvsearch::host

namespace qvsearch::hosttest {

// A small notebook for the host model's tests, on every backend and kind: two users with their
// owner collections, two experiments, the collection types the component uses, and a search
// form section type whose fields are a join type, a collection query and a plain text column.
class HostModelTest : public test::DatabaseTest {
protected:
    static constexpr int32_t kAda = 1;
    static constexpr int32_t kBob = 2;
    static constexpr int32_t kPersonType = 10;
    static constexpr int32_t kExperimentType = 11;
    static constexpr int32_t kSearchFormType = 12;
    static constexpr int32_t kSavedCollectionResultsType = 13;
    static constexpr int32_t kLovelace = 20;
    static constexpr int32_t kAlpha = 30;
    static constexpr int32_t kBeta = 31;
    static constexpr int32_t kFormSectionType = 1;
    static constexpr int32_t kJoinField = 101;
    static constexpr int32_t kCollectionField = 102;
    static constexpr int32_t kNotesField = 103;

    void SetUp() override;

    // A notebook on this test's database through a connection of its own.
    std::unique_ptr<host::Notebook> OpenNotebook(const QString& login = QStringLiteral("ada"),
                                                 int32_t accessMode = 2,
                                                 const QString& sessionName = QString());

    // A collection search "Experiments by name" with one form section (default criteria).
    std::shared_ptr<host::HostSearch> MakeSearch(host::Notebook& notebook);
    std::shared_ptr<host::HostSection> FirstSection(host::HostSearch& search);

    // The XML form of a collection query cell with only the name criterion on.
    static QString NameCriteria(const QString& comparison, const QString& target);
    // Parses xml into document and returns its element.
    static pugi::xml_node Parse(pugi::xml_document& document, const QString& xml);

    // The first value of a query on the test's own connection, as an integer.
    int64_t Count(const QString& sql);
    // The stored name criterion of a section's collection query row ("" when none).
    QString StoredNameTarget(int32_t sectionKey);
};

}  // namespace qvsearch::hosttest
