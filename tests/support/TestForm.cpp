/*
 * Implements the hand-built search form. Its host object answers only Description and
 * XMLAppendPath, its host cell checks the saved flag and counts accepted cells, and sections and
 * columns get numbers. The search makes its own host object the first time it is asked for it.
 * Cells point back to their section, and the search object to its search, through weak_from_this.
 * That reference stays empty unless the owner is already held by a shared_ptr when AddField or
 * QVObject runs.
 */
#include "support/TestForm.h"

#include "host/model/HostQVObject.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::test {

namespace {

// This only builds the Error; each operation throws it, so the message names the operation that
// was called.
Error Unsupported(const char* operation) {
    return Error::Object(QString::fromLatin1(operation) +
                         QStringLiteral(" is not part of the test host"));
}

}  // namespace

QString TestHostObject::Description(const QVariant& arg) {
    // Every argument is recorded before the fixed description is returned, so a test can check how
    // Description was called.
    descriptionArgs.push_back(arg);
    return mDescription;
}

// The argument is ignored. With pathElement "cell" and key 3 this appends <cell key="3"/>; the
// element name is kept only as a pointer and must outlive the object.
pugi::xml_node TestHostObject::XMLAppendPath(pugi::xml_node parent, const QVariant& /*arg*/) {
    pugi::xml_node node = parent.append_child(mPathElement);
    node.append_attribute("key").set_value(mKey);
    return node;
}

void TestHostObject::Save(pugi::xml_node, const QVariant&) { throw Unsupported("Save"); }
void TestHostObject::XMLAppendData(pugi::xml_node, const QString&) {
    throw Unsupported("XMLAppendData");
}
std::shared_ptr<IQVObject> TestHostObject::XMLResolve(const QString&, pugi::xml_node) {
    throw Unsupported("XMLResolve");
}
int32_t TestHostObject::XMLCount(pugi::xml_node, const QString&) { throw Unsupported("XMLCount"); }
std::shared_ptr<IQVObject> TestHostObject::XMLCreate(const QString&, pugi::xml_node) {
    throw Unsupported("XMLCreate");
}
void TestHostObject::XMLDelete(pugi::xml_node) { throw Unsupported("XMLDelete"); }
void TestHostObject::XMLDeleteCollection(const QString&, pugi::xml_node) {
    throw Unsupported("XMLDeleteCollection");
}
std::shared_ptr<IQVObject> TestHostObject::XMLDuplicate(pugi::xml_node) {
    throw Unsupported("XMLDuplicate");
}
void TestHostObject::XMLMove(pugi::xml_node) { throw Unsupported("XMLMove"); }
pugi::xml_node TestHostObject::XMLDoCommand(pugi::xml_node, pugi::xml_document&) {
    throw Unsupported("XMLDoCommand");
}

bool TestHostSectionCell::Saved() const {
    // The cell object is held only weakly. When it is gone, or does not expose IQVSectionCell,
    // Saved answers true.
    const auto cell = QueryInterface<IQVSectionCell>(object.lock());
    return !cell || cell->Saved();
}

void TestHostSectionCell::AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell,
                                           const QVariant& /*arg*/) {
    // Only the count changes; the accepted cell is not kept.
    if (!cell) throw Error::MissingObject();
    ++acceptedCells;
}

std::shared_ptr<TestHostSectionCell> TestSection::AddField(const QString& name,
                                                           std::shared_ptr<IQVField> tag,
                                                           std::shared_ptr<IQVUnknown> cellObject) {
    // Keys run from 1 in the order columns are added, so the third column gets key 3, which is
    // also its position for the section type's Field(position).
    const auto field =
        std::make_shared<TestFieldDef>(static_cast<int32_t>(mType->fields.size()) + 1, name);
    field->tag = tag;
    mType->fields.push_back(field);
    // The cell's section reference is empty unless this section is owned by a shared_ptr.
    auto cell = std::make_shared<TestHostSectionCell>(weak_from_this(), field, mFramework);
    if (cellObject) cell->HoldObject(std::move(cellObject));
    mCells.push_back(cell);
    return cell;
}

// The first column with a matching name wins; nullptr when none matches.
std::shared_ptr<TestHostSectionCell> TestSection::CellNamed(const QString& name) const {
    for (const std::shared_ptr<TestHostSectionCell>& cell : mCells) {
        if (cell->Field()->Name() == name) return cell;
    }
    return nullptr;
}

// Fields are matched by pointer identity, not by key or name.
std::shared_ptr<IQVHostSectionCell> TestSection::Cell(const std::shared_ptr<IQVFieldDef>& field) {
    for (const std::shared_ptr<TestHostSectionCell>& cell : mCells) {
        if (cell->Field() == field) return cell;
    }
    return nullptr;
}

std::shared_ptr<TestSection> TestSearch::AddSection(std::shared_ptr<IQVFramework> framework) {
    // Section keys count from 1 in the order sections are added, matching Section(position).
    auto section = std::make_shared<TestSection>(static_cast<int32_t>(mSections.size()) + 1,
                                                 std::move(framework));
    mSections.push_back(section);
    return section;
}

std::shared_ptr<IQVObject> TestSearch::QVObject() {
    // The object is made once and cached. Its lambdas copy the key and title, so they never read
    // from the search afterwards.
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
