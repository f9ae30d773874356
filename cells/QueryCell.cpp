/*
 * The shared frame of the query cells. It holds the framework and host section cell, tracks
 * whether the criteria match what is stored, and routes data and XML requests to the subclass
 * hooks. Initialize and Save both go through SetData: the "initialize" kind ends saved, while the
 * "xml" kind calls ApplyXml, whose setters clear mSaved through Assign. Save then calls
 * StoreCriteria only if the cell is unsaved. Description, path and database access are delegated
 * to the host objects, and each missing host object raises a missing-object error. Every
 * structural XML operation is refused.
 */
#include "cells/QueryCell.h"

#include "qvsearch/CriteriaWords.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/CriteriaValues.h"

namespace qvsearch {

QueryCell::QueryCell(const char* className, SavedTracking tracking)
    : ComponentObject(className), mTracking(tracking) {}

// The qualified call avoids virtual dispatch during destruction and only drops the two held
// references.
QueryCell::~QueryCell() { QueryCell::Terminate(); }

void QueryCell::Initialize(const DataArg& data, std::shared_ptr<IQVFramework> framework,
                           std::shared_ptr<IQVHostSectionCell> sectionCell) {
    // Both references are stored before SetData, so ApplyInitialize and anything it calls can
    // already reach the host objects.
    mFramework = std::move(framework);
    mSectionCell = std::move(sectionCell);
    SetData(QStringLiteral("initialize"), data);
}

std::shared_ptr<IQVUnknown> QueryCell::Object() { return SharedAs<IQVUnknown>(); }

std::shared_ptr<IQVObject> QueryCell::QVObject() { return SharedAs<IQVObject>(); }

void QueryCell::Terminate() {
    mFramework.reset();
    mSectionCell.reset();
}

// A kAlwaysSaved cell reports saved whatever mSaved holds.
bool QueryCell::Saved() const { return mTracking == SavedTracking::kAlwaysSaved || mSaved; }

void QueryCell::SetSaved(bool saved) {
    if (mTracking == SavedTracking::kTracked) mSaved = saved;
}

void QueryCell::AppendSaveCommand(pugi::xml_document& commands) {
    // A saved cell appends nothing; otherwise the framework's command builder appends one save
    // command naming this object.
    if (Saved()) return;
    const std::shared_ptr<IQVCommandBuilder> builder = Framework().NewCommandBuilder();
    if (!builder) throw Error::MissingObject(QStringLiteral("IQVFramework.NewCommandBuilder"));
    builder->AppendSaveCommand(QVObject(), commands);
}

void QueryCell::SetData(const QString& kind, const DataArg& data) {
    // kAlwaysSaved cells ignore every kind, and a kind other than "initialize" or "xml" falls
    // through without effect.
    if (mTracking == SavedTracking::kAlwaysSaved) return;
    if (kind == QLatin1String("initialize")) {
        ApplyInitialize(data);
        // The flag is set after ApplyInitialize, so values just loaded count as stored even if a
        // subclass assigned them through Assign.
        mSaved = true;
    } else if (kind == QLatin1String("xml")) {
        // The "xml" kind needs an element: nothing raises the missing-object error and a recordset
        // raises a type mismatch.
        if (data.IsNothing()) throw Error::MissingObject();
        if (data.IsRecordset()) throw Error::TypeMismatch();
        ApplyXml(data.Node());
    }
}

std::shared_ptr<IQVHostSectionCell> QueryCell::SectionCell() { return mSectionCell; }

void QueryCell::SaveCompleted(const QVariant& /*arg*/) {
    // Marks a tracked cell saved once the host reports the save done; kAlwaysSaved cells are
    // unaffected.
    if (mTracking == SavedTracking::kTracked) mSaved = true;
}

QString QueryCell::Description(const QVariant& arg) {
    const std::shared_ptr<IQVObject> hostObject = HostSectionCell().QVObject();
    if (!hostObject) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.QVObject"));
    return hostObject->Description(arg);
}

void QueryCell::Save(pugi::xml_node element, const QVariant& /*other*/) {
    if (mTracking == SavedTracking::kAlwaysSaved) return;
    // After this, mSaved is still true only when the cell was already saved and no setter saw a
    // different value; for example, a freshly initialised cell given identical attributes writes
    // nothing.
    SetData(QStringLiteral("xml"), DataArg(element));
    if (mSaved) return;
    StoreCriteria();
    // The flag is set only after StoreCriteria returns, so a failed store leaves the cell unsaved.
    mSaved = true;
}

pugi::xml_node QueryCell::XMLAppendPath(pugi::xml_node parent, const QVariant& arg) {
    const std::shared_ptr<IQVObject> hostObject = HostSectionCell().QVObject();
    if (!hostObject) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.QVObject"));
    pugi::xml_node hostNode = hostObject->XMLAppendPath(parent, arg);
    if (!hostNode) throw Error::MissingObject(QStringLiteral("IQVObject.XMLAppendPath"));
    // The cell's XML path is its host object's path plus one "tag" child.
    return hostNode.append_child("tag");
}

std::shared_ptr<IQVObject> QueryCell::XMLResolve(const QString& type, pugi::xml_node) {
    // A cell has no children to resolve or count, so both operations raise an error naming the
    // type and the host's description.
    throw CannotResolveError(type, Description(QVariant(0)));
}

int32_t QueryCell::XMLCount(pugi::xml_node, const QString& type) {
    throw CannotResolveError(type, Description(QVariant(0)));
}

std::shared_ptr<IQVObject> QueryCell::XMLCreate(const QString& type, pugi::xml_node) {
    throw NotRecognizedError(type);
}

// Deleting, duplicating, moving and running commands are refused with the operation name and the
// cell's type name.
void QueryCell::XMLDelete(pugi::xml_node) { throw NotSupportedError("XMLDelete", TypeName()); }

void QueryCell::XMLDeleteCollection(const QString&, pugi::xml_node) {
    throw NotSupportedError("XMLDeleteCollection", TypeName());
}

std::shared_ptr<IQVObject> QueryCell::XMLDuplicate(pugi::xml_node) {
    throw NotSupportedError("XMLDuplicate", TypeName());
}

void QueryCell::XMLMove(pugi::xml_node) { throw NotSupportedError("XMLMove", TypeName()); }

pugi::xml_node QueryCell::XMLDoCommand(pugi::xml_node, pugi::xml_document&) {
    throw NotSupportedError("XMLDoCommand", TypeName());
}

// Held raises the missing-object error when the reference is empty, for example after Terminate.
IQVFramework& QueryCell::Framework() const { return Held(mFramework); }

IQVHostSectionCell& QueryCell::HostSectionCell() const { return Held(mSectionCell); }

std::shared_ptr<IQVDatabase> QueryCell::Database() const {
    // The database is fetched from the framework on each call and never cached in the cell.
    std::shared_ptr<IQVDatabase> database = Framework().Database();
    if (!database) throw Error::MissingObject(QStringLiteral("IQVFramework.Database"));
    return database;
}

std::shared_ptr<IQVDate> QueryCell::NewDate() const {
    std::shared_ptr<IQVDate> date = Framework().NewDate();
    if (!date) throw Error::MissingObject(QStringLiteral("IQVFramework.NewDate"));
    return date;
}

int32_t QueryCell::SectionKey() const {
    const std::shared_ptr<IQVSection> section = HostSectionCell().Section();
    if (!section) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Section"));
    return section->Key();
}

int32_t QueryCell::FieldKey() const {
    const std::shared_ptr<IQVFieldDef> field = HostSectionCell().Field();
    if (!field) throw Error::MissingObject(QStringLiteral("IQVHostSectionCell.Field"));
    return field->Key();
}

void QueryCell::HandOverToSectionCell() {
    // The cell passes itself as its IQVSectionCellObject interface, with an empty argument.
    HostSectionCell().AcceptCellObject(SharedAs<IQVSectionCellObject>(), QVariant());
}

std::shared_ptr<IQVDate> QueryCell::DateSlot(std::shared_ptr<IQVDate>& slot) const {
    // The slot is filled from the framework on first use and then reused.
    if (!slot) slot = NewDate();
    return slot;
}

void QueryCell::AssignDate(std::shared_ptr<IQVDate>& slot, const std::shared_ptr<IQVDate>& given) {
    if (!given) throw Error::MissingObject();
    const QDateTime value = given->Value();
    const int16_t bias = given->Bias();
    const std::shared_ptr<IQVDate> own = DateSlot(slot);
    // When both the value (compared through SameDateValue) and the bias are equal, nothing is
    // copied and the saved flag is kept; otherwise value, then bias, go into the cell's own object
    // and given is not kept.
    if (SameDateValue(own->Value(), value) && own->Bias() == bias) return;
    own->SetValue(value);
    own->SetBias(bias);
    mSaved = false;
}

QString QueryCell::NamePatternLiteral(IQVDatabase& database, const QString& comparison,
                                      const QString& target, bool patternFlag) {
    // The target is lower-cased, and the wildcard comes from the database so the pattern suits its
    // LIKE syntax.
    const QString lower = target.toLower();
    const QString wildcard = database.WildcardText(0);
    QString pattern;
    if (comparison == kComparisonContains) {
        pattern = wildcard + lower + wildcard;
    } else if (comparison == kComparisonIs) {
        pattern = lower;
    } else if (comparison == kComparisonStartsWith) {
        pattern = lower + wildcard;
    } else if (comparison == kComparisonEndsWith) {
        pattern = wildcard + lower;
    } else {
        // Any other comparison word yields the empty text, which callers treat as an unrecognised
        // comparison.
        return QString();
    }
    // The database quotes the pattern as an SQL literal, with patternFlag passed on unchanged.
    return database.SqlLiteral(pattern, patternFlag);
}

}  // namespace qvsearch
