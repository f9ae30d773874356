#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>

#include "qvsearch/Error.h"
#include "qvsearch/IQVSearchEngine.h"
#include "qvsearch/Types.h"
#include "support/DatabaseTest.h"
#include "support/EngineDataset.h"
#include "support/TestForm.h"
#include "support/TestFramework.h"

namespace qvsearch {
class CollectionSearchEngine;
class SectionSearchEngine;
}  // namespace qvsearch

namespace qvsearch::test {

// A database test on the engine dataset: two sessions of user 5 (the tests' session A and
// another one, B), the framework object of session A and the search kSearchKey with an empty
// form. Engines are created through the library's class factory.
class EngineTest : public DatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new engine of the class, initialized with the framework and the search (no data), and
    // made the target of the framework's commands.
    std::shared_ptr<CollectionSearchEngine> NewCollectionEngine();
    std::shared_ptr<SectionSearchEngine> NewSectionEngine();

    // The form both engines are tested with:
    //   section 1: "Join" (the join type field and cell, when joinType is given), "A"
    //              {10, 11, 13, 14}, "B" {11, 12, 13, 14}, "Sections" (section-level:
    //              101, 102, 111, 120, 141)
    //   section 2: "C" {12} (bound as a parameter), "Empty" (no condition)
    //   section 3: "Plain" (no criterion), "Empty too" (no condition)
    // A collection search finds {11, 12, 13, 14}; a section search finds 11/111 and 12/120.
    void BuildStandardForm(std::optional<int32_t> joinType = std::nullopt);
    // Adds the join type field and its (real) cell, set to value, to section.
    void AddJoinTypeField(TestSection& section, int32_t value);
    // A cell that holds its host cell (and is held by it) is terminated at the end of the test,
    // which breaks the cycle.
    void TerminateAtTearDown(const std::shared_ptr<IQVSectionCell>& cell) {
        mCells.push_back(cell);
    }

    // Runs a "search" command with the join type on engine, as the host routes it.
    void RunSearch(IQVObject& engine, std::optional<int32_t> joinType);
    // The same, returning the error it raised (fails the test when there is none).
    Error SearchError(IQVObject& engine, std::optional<int32_t> joinType);

    // Session A (the engine's) and session B (another session of the same user).
    int32_t SessionA() const { return mSessionA; }
    int32_t SessionB() const { return mSessionB; }

    std::shared_ptr<TestFramework> framework;
    std::shared_ptr<TestSearch> search;

private:
    int32_t mSessionA = 0;
    int32_t mSessionB = 0;
    std::vector<std::shared_ptr<IQVSearchEngine>> mEngines;
    std::vector<std::shared_ptr<IQVField>> mFields;
    // Cells held by their host cells (and holding them) until terminated.
    std::vector<std::shared_ptr<IQVSectionCell>> mCells;
};

// The clauses of the standard form.
QString ClauseA();
QString ClauseB();
QString SectionClause();

}  // namespace qvsearch::test
