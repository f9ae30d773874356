// Mutated XML forms of every cell class, applied with both data kinds: made from the element
// ("initialize") and applied to a cell made from a valid one ("xml"). The cell then writes its
// XML and, when it has criteria, its SQL clause; a clause it gives must run on the database (on
// every backend and kind), since every text of the XML reaches the clause only as a literal.
// Each input ends in success or an Error with a number and a description and writes nothing.
//
// The normal run tries kCellInputs inputs per database; QVSEARCH_FUZZ_ITERATIONS=N tries N, and
// a reported input reruns alone with the QVSEARCH_FUZZ_SEED and QVSEARCH_FUZZ_INPUT it names:
//   QVSEARCH_FUZZ_ITERATIONS=20000 bin/qvsearch_fuzz_tests --gtest_filter='*CellXmlFuzz*'

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "cells/CTypeDomainCell.h"
#include "cells/CollectionQuery.h"
#include "cells/CollectionTypeQuery.h"
#include "cells/JoinType.h"
#include "cells/StateQuery.h"
#include "cells/UnannotatedQuery.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzInput.h"
#include "qvsearch/IQVSectionCell.h"
#include "support/CellDatabaseTest.h"

namespace qvsearch::fuzz {
namespace {

constexpr int kCellInputs = 300;

using CellMaker = std::function<std::shared_ptr<QueryCell>(
    const DataArg&, std::shared_ptr<IQVFramework>, std::shared_ptr<IQVHostSectionCell>)>;

template <typename T>
CellMaker Maker() {
    return [](const DataArg& data, std::shared_ptr<IQVFramework> framework,
              std::shared_ptr<IQVHostSectionCell> cell) -> std::shared_ptr<QueryCell> {
        return T::Create(data, std::move(framework), std::move(cell));
    };
}

struct CellClass {
    const char* name;
    CellMaker make;
    const char* validXml;
};

const std::vector<CellClass>& Classes() {
    static const std::vector<CellClass> classes = {
        {"CollectionQuery", Maker<CollectionQuery>(),
         "<collectionQuery isNameSearch=\"true\" nameComparison=\"contains\" nameTarget=\"Abc\""
         " isOwnersNameSearch=\"true\" OwnersNameComparison=\"starts with\" OwnersNameTarget=\"Sm\""
         " isCreationDateSearch=\"true\" creationDateComparison=\"is\""
         " creationDateTarget=\"2024-03-05 10:30:00\" creationTimeZoneBias=\"-60\""
         " isModifiedDateSearch=\"true\" modifiedDateComparison=\"is after\""
         " modifiedDateTarget=\"2023-12-31 23:00:00\" modifiedTimeZoneBias=\"300\"/>"},
        {"StateQuery", Maker<StateQuery>(),
         "<stateQuery isSearch=\"true\" nameComparison=\"ends with\" targetName=\"Open\""
         " targetDate=\"2024-03-05 00:00:00\" timeZoneBias=\"-60\"/>"},
        {"CollectionTypeQuery", Maker<CollectionTypeQuery>(),
         "<collectionTypeQuery isSearch=\"true\" nameComparison=\"is\" targetName=\"Exp\"/>"},
        {"JoinType", Maker<JoinType>(), "<joinType value=\"3\"/>"},
        {"UnannotatedQuery", Maker<UnannotatedQuery>(), "<unannotatedQuery/>"},
        {"CTypeDomainCell", Maker<CTypeDomainCell>(), "<cTypeDomainCell/>"},
    };
    return classes;
}

class CellXmlFuzzTest : public test::CellDatabaseTest {
protected:
    void SetUp() override {
        CellDatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        data->AddType(1, QStringLiteral("Experiment"));
        data->AddType(2, QStringLiteral("Person"));
        data->AddCollection(10, 2, QStringLiteral("Smith"));
        data->AddCollection(20, 1, QStringLiteral("Abc buffer"), 10);
        data->AddState(30, 1, QStringLiteral("Open"), 1);
        data->AddTransition(40, 1, 30);
        data->AddVersion(50, 20, test::At(2024, 3, 5, 9), 40, true);
        data->AddSection(60, 20, 50);
        framework->ownerCollectionTypeKey = 2;
    }

    // What the engine does with a cell: its XML, then its clause, which must run.
    void Use(QueryCell& cell) {
        pugi::xml_document written;
        for (const char* mode : {"storage", "export"}) {
            cell.XMLAppendData(written.append_child("data"), QString::fromLatin1(mode));
        }
        const auto query = QueryInterface<IQVCollectionQueryCell>(cell.Object());
        if (!query) return;
        const std::shared_ptr<IQVCommand> command = Recorder().NewCommand();
        QString clause;
        query->SetClause(*command, clause);
        if (clause.isEmpty()) return;
        Recorder().OpenParameterRecordset(clause, command->Parameters())->Close();
    }
};

TEST_P(CellXmlFuzzTest, CellXmlEndsInCriteriaOrAnError) {
    InputChecker checker(Db(), "cells",
                         FuzzPlan::For(kCellInputs, test::DatabaseParamName(GetParam())));
    int notXml = 0;
    for (int index = checker.Plan().first; index < checker.Plan().count; ++index) {
        Mutator mutator(checker.Plan().InputSeed(checker.Target(), index));
        const CellClass& cellClass = mutator.Random().Pick(Classes());
        InputChecker::Input input{index, {}, QString::fromLatin1(cellClass.name) + ": "};
        // Cells are given parsed elements: mutate until the result parses.
        pugi::xml_document document;
        bool parsed = false;
        for (int attempt = 0; attempt < 8 && !parsed; ++attempt) {
            input.text = mutator.MutateXml(cellClass.validXml, input.description);
            parsed = document.load_buffer(input.text.constData(),
                                          static_cast<size_t>(input.text.size()));
        }
        if (!parsed) {
            ++notXml;
            continue;
        }
        const pugi::xml_node element = document.document_element();
        const bool initialize = mutator.Random().Chance(50);
        input.description +=
            initialize ? QStringLiteral(" (initialize)") : QStringLiteral(" (xml)");
        checker.Run(input, false, [&] {
            std::shared_ptr<QueryCell> cell;
            if (initialize) {
                cell = cellClass.make(DataArg(element), framework, site.cell);
            } else {
                const auto valid = test::Xml(cellClass.validXml);
                cell = cellClass.make(DataArg(valid->document_element()), framework, site.cell);
                cell->SetData(QStringLiteral("xml"), DataArg(element));
            }
            Use(*cell);
        });
    }
    std::printf("cells: %d taken, %d refused, %d never parsed\n", checker.Succeeded(),
                checker.Failed(), notXml);
    EXPECT_GT(checker.Succeeded(), 0);
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(CellXmlFuzzTest);

}  // namespace
}  // namespace qvsearch::fuzz
