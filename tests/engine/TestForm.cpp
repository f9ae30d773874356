/*
 * Implements the out-of-line members of the test search form. Adding a field to a section grows
 * that section's own type and adds one host cell for the new column. Lookups find cells by field
 * name or by field definition. A search builds its host object on first request and keeps it;
 * field and section keys are 1-based positions in their lists.
 */
#include "TestForm.h"

#include "host/model/HostQVObject.h"

namespace qvsearch::test {

std::shared_ptr<TestHostCell> TestSection::AddField(const QString& name,
                                                    std::shared_ptr<IQVField> tag,
                                                    std::shared_ptr<IQVUnknown> cellObject) {
    // The key is the field's 1-based position, so the third field added gets key 3, the same
    // number Field(3) finds it by.
    const auto field = std::make_shared<TestFieldDef>(
        static_cast<int32_t>(mType->fields.size()) + 1, name, std::move(tag));
    mType->fields.push_back(field);
    // The cell keeps only a weak pointer to this section, so the section must already be owned by
    // a shared_ptr; otherwise the cell's Section() returns null.
    auto cell = std::make_shared<TestHostCell>(weak_from_this(), field, mFramework);
    cell->SetObject(std::move(cellObject));
    mCells.push_back(cell);
    return cell;
}

// Linear search by name; when names repeat the first added column wins, and an unknown name gives
// null.
std::shared_ptr<TestHostCell> TestSection::CellNamed(const QString& name) const {
    for (const std::shared_ptr<TestHostCell>& cell : mCells) {
        if (cell->Field()->Name() == name) return cell;
    }
    return nullptr;
}

// Matches the field definition by pointer identity, not by key or name, so only the definitions
// this section created are found.
std::shared_ptr<IQVHostSectionCell> TestSection::Cell(const std::shared_ptr<IQVFieldDef>& field) {
    for (const std::shared_ptr<TestHostCell>& cell : mCells) {
        if (cell->Field() == field) return cell;
    }
    return nullptr;
}

// The section's key is its 1-based position among the search's sections.
std::shared_ptr<TestSection> TestSearch::AddSection(std::shared_ptr<IQVFramework> framework) {
    auto section = std::make_shared<TestSection>(static_cast<int32_t>(mSections.size()) + 1,
                                                 std::move(framework));
    mSections.push_back(section);
    return section;
}

std::shared_ptr<IQVObject> TestSearch::QVObject() {
    // Built once and reused; key and title are captured by value, so the lambdas hold no reference
    // to the search.
    if (!mObject) {
        const int32_t key = mKey;
        const QString title = mTitle;
        mObject = std::make_shared<host::HostQVObject>(
            weak_from_this(), QStringLiteral("TestSearch"),
            [title] { return QStringLiteral("search ") + title; },
            [key](pugi::xml_node parent) {
                pugi::xml_node step = parent.append_child("search");
                step.append_attribute("key").set_value(key);
                return step;
            });
    }
    return mObject;
}

}  // namespace qvsearch::test
