/*
 * Implements a small host for the search component, backed by an SQLite notebook.
 * ExampleSearch::Load reads a search row and builds its form from the live sections of the
 * search's collection and the fields of their section types. It creates one component field object
 * per field and one component cell per section and field, then creates and initializes the search
 * engine named in the row. ExampleFramework hands out the database, a session, the collection
 * types, new dates and command builders, and it routes command documents back to the engine of a
 * registered search. Requests that need windows or configuration saving are declined with an
 * object error.
 */
#include "HostModel.h"

#include <qvsearch/ClassFactory.h>
#include <qvsearch/Error.h>
#include <qvsearch/IQVDatabase.h>

#include <cstdio>

#include "SqliteDatabase.h"

using namespace qvsearch;

// --- Small host objects ----------------------------------------------------------------------

namespace {

class ExampleSession : public IQVSession {
public:
    explicit ExampleSession(int32_t key) : mKey(key) {}
    QString TypeName() const override { return QStringLiteral("Session"); }
    // The key under which the session's hits are kept in eln_hit_lists.
    int32_t Key() const override { return mKey; }

private:
    int32_t mKey;
};

class ExampleCollectionType : public IQVCollectionType {
public:
    ExampleCollectionType(int32_t key, QString name) : mKey(key), mName(std::move(name)) {}
    QString TypeName() const override { return QStringLiteral("CollectionType"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }

private:
    int32_t mKey;
    QString mName;
};

// The notebook's collection types, read once.
class ExampleCollectionTypes : public IQVCollectionTypes {
public:
    // Reads every row once, at construction, so types added to the table later are not seen;
    // positions follow section_set_key order.
    explicit ExampleCollectionTypes(IQVDatabase& database) {
        const auto rows = database.OpenRecordset(
            "SELECT section_set_key, name FROM eln_collection_types ORDER BY section_set_key", 0, 1,
            1);
        for (; !rows->AtEnd(); rows->MoveNext()) {
            mTypes.push_back(std::make_shared<ExampleCollectionType>(
                rows->Field("section_set_key").toInt(), rows->Field("name").toString()));
        }
    }
    QString TypeName() const override { return QStringLiteral("CollectionTypes"); }
    int32_t Count() const override { return static_cast<int32_t>(mTypes.size()); }
    std::shared_ptr<IQVCollectionType> Item(int32_t position) const override {
        // Positions are one-based: Item(1) is mTypes[0], and both 0 and Count()+1 give null.
        if (position < 1 || position > Count()) return nullptr;
        return mTypes[static_cast<size_t>(position - 1)];
    }
    std::shared_ptr<IQVCollectionType> ItemByKey(const QString& keyText) const override {
        for (const auto& type : mTypes) {
            // Keys are compared as text, so "12" finds key 12 but "012" or " 12" finds nothing.
            if (QString::number(type->Key()) == keyText) return type;
        }
        return nullptr;
    }
    std::shared_ptr<IQVCollectionType> ItemByName(const QString& name) const override {
        for (const auto& type : mTypes) {
            // An exact, case-sensitive match; the first of several equal names wins.
            if (type->Name() == name) return type;
        }
        return nullptr;
    }

private:
    std::vector<std::shared_ptr<IQVCollectionType>> mTypes;
};

// A date-time as the component keeps criteria dates: a zone-free value and the bias beside it.
class ExampleDate : public IQVDate {
public:
    QString TypeName() const override { return QStringLiteral("Date"); }
    QDateTime Value() const override { return mValue; }
    void SetValue(const QDateTime& value) override { mValue = value; }
    int16_t Bias() const override { return mBias; }
    void SetBias(int16_t bias) override { mBias = bias; }

private:
    // A new date starts at ZeroDate with no bias until the component sets it.
    QDateTime mValue = ZeroDate();
    int16_t mBias = 0;
};

// The command documents of this host are the command element alone: <search ...>.
class ExampleCommandBuilder : public IQVCommandBuilder {
public:
    QString TypeName() const override { return QStringLiteral("CommandBuilder"); }
    pugi::xml_node CreateCommand(pugi::xml_document& document, const QString& name) override {
        // The command element becomes the document's root, which is what DoCommand reads with
        // document_element.
        return document.append_child(name.toUtf8().constData());
    }
    void AppendSaveCommand(std::shared_ptr<IQVObject>, pugi::xml_document&) override {
        // Declined with an object error, as every configuration save is in this host.
        throw Error(Error::kObjectError, QStringLiteral("CommandBuilder.AppendSaveCommand"),
                    QStringLiteral("this example host does not save configurations"));
    }
};

}  // namespace

// --- The form ---------------------------------------------------------------------------------

class ExampleSectionType;

// One column of a form: a row of eln_fields, and the component's field object (its Tag).
class ExampleFieldDef : public IQVFieldDef,
                        public HostObject,
                        public std::enable_shared_from_this<ExampleFieldDef> {
public:
    ExampleFieldDef(int32_t key, QString name, QString type, QString configXml,
                    std::weak_ptr<ExampleSectionType> sectionType)
        : HostObject("field", key),
          mKey(key),
          mName(std::move(name)),
          mType(std::move(type)),
          mConfigXml(std::move(configXml)),
          mSectionType(std::move(sectionType)) {}

    // Set by ExampleSearch::Load right after construction. It is null until then, and Tag()
    // returns it as it is.
    std::shared_ptr<IQVField> tag;

    QString TypeName() const override { return QStringLiteral("FieldDef"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    QString FieldTypeName() const override { return mType; }
    QString ConfigXml() const override { return mConfigXml; }
    std::shared_ptr<IQVField> Tag() override { return tag; }
    // Requires the definition to be owned by a shared_ptr, as Load makes it; otherwise
    // shared_from_this fails.
    std::shared_ptr<IQVObject> QVObject() override { return shared_from_this(); }
    std::shared_ptr<IQVSectionType> SectionType() override;
    void NotifySaving(std::shared_ptr<IQVObject>) override {}

private:
    int32_t mKey;
    QString mName;
    QString mType;
    QString mConfigXml;
    // Weak, because the section type owns its field definitions; a strong pointer back would keep
    // both alive forever.
    std::weak_ptr<ExampleSectionType> mSectionType;
};

class ExampleSectionType : public IQVSectionType {
public:
    std::vector<std::shared_ptr<ExampleFieldDef>> fields;

    QString TypeName() const override { return QStringLiteral("SectionType"); }
    int32_t FieldCount() const override { return static_cast<int32_t>(fields.size()); }
    std::shared_ptr<IQVFieldDef> Field(int32_t position) override {
        // One-based like Item, so Field(1) is the first eln_fields row by position.
        if (position < 1 || position > FieldCount()) return nullptr;
        return fields[static_cast<size_t>(position - 1)];
    }
    void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject>, const QString&) override {
        throw Error(Error::kObjectError, QStringLiteral("SectionType.SaveConfigurationObject"),
                    QStringLiteral("this example host does not save configurations"));
    }
};

// Null once the section type is gone.
std::shared_ptr<IQVSectionType> ExampleFieldDef::SectionType() { return mSectionType.lock(); }

class ExampleSection;

// One criterion: the host's cell of a section and field, holding the component's cell.
class ExampleHostCell : public IQVHostSectionCell,
                        public HostObject,
                        public std::enable_shared_from_this<ExampleHostCell> {
public:
    ExampleHostCell(int32_t key, std::weak_ptr<ExampleSection> section,
                    std::shared_ptr<ExampleFieldDef> field, std::shared_ptr<IQVFramework> framework)
        : HostObject("cell", key),
          mSection(std::move(section)),
          mField(std::move(field)),
          mFramework(std::move(framework)) {}

    // The component's cell. Load sets it after the host cell exists, because the field object
    // needs the host cell to make it; Terminate resets it.
    std::shared_ptr<IQVSectionCell> cell;

    QString TypeName() const override { return QStringLiteral("SectionCell"); }
    std::shared_ptr<IQVSection> Section() override;
    std::shared_ptr<IQVFieldDef> Field() override { return mField; }
    std::optional<int32_t> HistoryAction() const override { return std::nullopt; }
    // The component cell's object, or null before Load sets the cell or after Terminate.
    std::shared_ptr<IQVUnknown> Object() override { return cell ? cell->Object() : nullptr; }
    std::shared_ptr<IQVObject> QVObject() override { return shared_from_this(); }
    std::shared_ptr<IQVFramework> Framework() override { return mFramework; }
    void AcceptCellObject(std::shared_ptr<IQVSectionCellObject>, const QVariant&) override {}
    bool Editing() const override { return false; }
    // With no component cell there is nothing unsaved, so it reports saved.
    bool Saved() const override { return !cell || cell->Saved(); }
    bool OwnerNamesShown() const override { return true; }

private:
    // Weak, because the section owns its cells.
    std::weak_ptr<ExampleSection> mSection;
    std::shared_ptr<ExampleFieldDef> mField;
    std::shared_ptr<IQVFramework> mFramework;
};

// A section of the search's form (a row of eln_sections).
class ExampleSection : public IQVSection {
public:
    ExampleSection(int32_t key, int32_t collectionKey, std::shared_ptr<ExampleSectionType> type)
        : mKey(key), mCollectionKey(collectionKey), mType(std::move(type)) {}

    std::vector<std::shared_ptr<ExampleHostCell>> cells;  // one per field of the type

    QString TypeName() const override { return QStringLiteral("Section"); }
    int32_t Key() const override { return mKey; }
    int32_t CollectionKey() const override { return mCollectionKey; }
    std::shared_ptr<IQVSectionType> SectionType() override { return mType; }
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) override {
        // Matched by field key. A null field matches nothing, and a field of another section type
        // finds no cell, so the result is null.
        for (const auto& hostCell : cells) {
            if (field && hostCell->Field()->Key() == field->Key()) return hostCell;
        }
        return nullptr;
    }

private:
    int32_t mKey;
    int32_t mCollectionKey;
    std::shared_ptr<ExampleSectionType> mType;
};

std::shared_ptr<IQVSection> ExampleHostCell::Section() { return mSection.lock(); }

namespace {

class ExampleForm : public IQVForm {
public:
    explicit ExampleForm(std::vector<std::shared_ptr<ExampleSection>> sections)
        : mSections(std::move(sections)) {}
    QString TypeName() const override { return QStringLiteral("Form"); }
    int32_t SectionCount() const override { return static_cast<int32_t>(mSections.size()); }
    // One-based; the order is eln_sections.position as Load read it.
    std::shared_ptr<IQVSection> Section(int32_t position) override {
        if (position < 1 || position > SectionCount()) return nullptr;
        return mSections[static_cast<size_t>(position - 1)];
    }

private:
    std::vector<std::shared_ptr<ExampleSection>> mSections;
};

// A component object created by its class name ("CollectionQueryFactory") and seen through
// interface T.
template <typename T>
std::shared_ptr<T> Create(const IQVClassFactory& factory, const QString& className) {
    // Null when the created object does not offer T. The thrown error names ExampleSearch.Load and
    // the class that was asked for.
    const std::shared_ptr<T> object =
        QueryInterface<T>(factory.CreateInstance(FullClassName(className)));
    if (!object) {
        throw Error(Error::kObjectError, QStringLiteral("ExampleSearch.Load"),
                    className + QStringLiteral(" is not the kind of object asked for"));
    }
    return object;
}

}  // namespace

// --- HostObject -------------------------------------------------------------------------------

pugi::xml_node HostObject::XMLAppendPath(pugi::xml_node parent, const QVariant&) {
    // Writes the element name and the key, e.g. <search key="7"/>, which is the step DoCommand
    // later reads back by key.
    pugi::xml_node node = parent.append_child(mElement.toUtf8().constData());
    node.append_attribute("key").set_value(mKey);
    return node;
}

Error HostObject::Declined(const char* method) const {
    // The error source is the element and the method, e.g. cell.Save, so the message shows which
    // host object refused.
    return Error(Error::kObjectError, mElement + QLatin1Char('.') + QString::fromLatin1(method),
                 QStringLiteral("this example host does not offer it"));
}

// --- ExampleFramework -------------------------------------------------------------------------

ExampleFramework::ExampleFramework(std::shared_ptr<SqliteDatabase> database, int32_t userKey,
                                   int32_t sessionKey, int32_t ownerTypeKey)
    : mDatabase(std::move(database)),
      mUserKey(userKey),
      mOwnerTypeKey(ownerTypeKey),
      mSession(std::make_shared<ExampleSession>(sessionKey)),
      mTypes(std::make_shared<ExampleCollectionTypes>(*mDatabase)) {}

void ExampleFramework::AddSearch(const std::shared_ptr<ExampleSearch>& search) {
    // Held by key without ownership, as the lock in DoCommand shows; adding a second search with
    // the same key replaces the first.
    mSearches[search->Key()] = search;
}

std::shared_ptr<IQVDatabase> ExampleFramework::Database() { return mDatabase; }

void ExampleFramework::Log(const QString& line) {
    std::fprintf(stderr, "log: %s\n", qPrintable(line));
}

// The engine sends <search joinType="..."><object><search key="K"><tag/></search></object>
// </search>: the path under <object> is the one the engine's XMLAppendPath wrote (the search's
// path, then <tag/> for its engine). The host finds the addressee and hands it the command
// element; the reply's root is <result>.
std::shared_ptr<pugi::xml_document> ExampleFramework::DoCommand(const pugi::xml_document& command) {
    // Only the first object/search path under the root is looked at; a missing element gives key 0
    // through as_int.
    const pugi::xml_node element = command.document_element();
    const pugi::xml_node path = element.child("object").child("search");
    const auto found = mSearches.find(path.attribute("key").as_int());
    const std::shared_ptr<ExampleSearch> search =
        found == mSearches.end() ? nullptr : found->second.lock();
    // An unknown key, a search that has expired or a path that does not end at the engine's tag
    // each refuse the command.
    if (!search || !path.child("tag")) {
        throw Error(Error::kObjectError, QStringLiteral("Framework.DoCommand"),
                    QStringLiteral("no object at the command's path"));
    }
    auto reply = std::make_shared<pugi::xml_document>();
    // The empty <result> root is in place before the engine gets the reply document.
    reply->append_child("result");
    // The engine gets the whole command element, attributes included, not just the path.
    search->Engine()->QVObject()->XMLDoCommand(element, *reply);
    return reply;
}

std::shared_ptr<IQVCommandBuilder> ExampleFramework::NewCommandBuilder() {
    return std::make_shared<ExampleCommandBuilder>();
}

std::shared_ptr<IQVDate> ExampleFramework::NewDate() { return std::make_shared<ExampleDate>(); }

// Printed to standard error as "title: text". The icon is ignored and nothing waits for the user.
void ExampleFramework::MessageBox(const QString& text, const QString& title, MessageIconEnum) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

std::shared_ptr<IQVSectionCtl> ExampleFramework::NewSectionCtl() {
    throw Error(Error::kObjectError, QStringLiteral("Framework.NewSectionCtl"),
                QStringLiteral("this example host has no windows"));
}

// --- ExampleSearch ----------------------------------------------------------------------------

ExampleSearch::ExampleSearch(int32_t key, QString title, QString configXml)
    : HostObject("search", key),
      mKey(key),
      mTitle(std::move(title)),
      mConfigXml(std::move(configXml)) {}

std::shared_ptr<ExampleSearch> ExampleSearch::Load(
    const IQVClassFactory& factory, const std::shared_ptr<ExampleFramework>& framework,
    SqliteDatabase& database, int32_t searchKey) {
    // The key is bound as a named parameter, so it is never spliced into the SQL text.
    const auto row = database.OpenParameterRecordset(
        "SELECT collection_key, title, engine_class, config_xml FROM eln_searches"
        " WHERE primary_key = :key",
        {{":key", searchKey}});
    // An unknown search key fails before any object is created.
    if (row->AtEnd()) {
        throw Error(Error::kObjectError, QStringLiteral("ExampleSearch.Load"),
                    QStringLiteral("no search %1").arg(searchKey));
    }
    std::shared_ptr<ExampleSearch> search(new ExampleSearch(
        searchKey, row->Field("title").toString(), row->Field("config_xml").toString()));
    // The search's collection doubles as its form: its sections are the criteria rows.
    const int32_t formKey = row->Field("collection_key").toInt();
    const QString engineClass = row->Field("engine_class").toString();

    // The form: the live sections of the search's collection, each of a section type whose
    // fields name the component's field classes.
    std::map<int32_t, std::shared_ptr<ExampleSectionType>> types;
    // Deleted sections (version_deleted set) are left out, and ordering by position gives the
    // form's section order.
    const auto sections = database.OpenParameterRecordset(
        "SELECT primary_key, section_type_key FROM eln_sections WHERE collection_key = :form"
        " AND version_deleted IS NULL ORDER BY position",
        {{":form", formKey}});
    for (; !sections->AtEnd(); sections->MoveNext()) {
        const int32_t typeKey = sections->Field("section_type_key").toInt();
        // A reference into the map, so the type created below is stored under typeKey and later
        // sections of the same type reuse it together with its fields.
        std::shared_ptr<ExampleSectionType>& type = types[typeKey];
        if (!type) {
            type = std::make_shared<ExampleSectionType>();
            // Fields are read and their component objects created only once per section type, so
            // every section of that type shares the same field objects.
            const auto fields = database.OpenParameterRecordset(
                "SELECT primary_key, name, field_type, class_name, config_xml FROM eln_fields"
                " WHERE section_type_key = :type ORDER BY position",
                {{":type", typeKey}});
            for (; !fields->AtEnd(); fields->MoveNext()) {
                auto definition = std::make_shared<ExampleFieldDef>(
                    fields->Field("primary_key").toInt(), fields->Field("name").toString(),
                    fields->Field("field_type").toString(), fields->Field("config_xml").toString(),
                    type);
                // Created from the class name stored with the field; a name that does not give a
                // field object aborts the whole load with an object error.
                definition->tag = Create<IQVField>(factory, fields->Field("class_name").toString());
                // mFields holds every field object so that Terminate can end each one once,
                // however many sections share it.
                search->mFields.push_back(definition->tag);
                definition->tag->Initialize(framework, definition, DataArg());
                type->fields.push_back(definition);
            }
        }
        // Every section takes the form key as its collection key and points at the shared section
        // type.
        search->mSections.push_back(std::make_shared<ExampleSection>(
            sections->Field("primary_key").toInt(), formKey, type));
    }
    // One cell per section and field; the field reads the cell's stored criteria row.
    for (const auto& section : search->mSections) {
        // Cells are made only after all sections exist: one per field of the section's type, in
        // field order.
        for (const auto& definition :
             std::static_pointer_cast<ExampleSectionType>(section->SectionType())->fields) {
            // The host cell takes the section's key as its own, so the cells of one section share
            // a key and are told apart by field.
            auto hostCell =
                std::make_shared<ExampleHostCell>(section->Key(), section, definition, framework);
            section->cells.push_back(hostCell);
            // The field object makes the component cell from the host cell, which it can ask for
            // its section and field.
            hostCell->cell = definition->tag->QVSectionCell(hostCell, DataArg());
        }
    }
    // The engine comes last, once the form and all cells exist, so its Initialize can reach them
    // through the search.
    search->mEngine = Create<IQVSearchEngine>(factory, engineClass);
    search->mEngine->Initialize(framework, search, DataArg());
    // Registered only after the engine is initialized; from then on DoCommand can reach the
    // search.
    framework->AddSearch(search);
    return search;
}

std::shared_ptr<IQVSectionCell> ExampleSearch::Cell(const QString& fieldName) const {
    // Looks only at the first section. With no sections, or no field of that name there, the
    // result is null.
    if (mSections.empty()) return nullptr;
    for (const auto& hostCell : mSections.front()->cells) {
        if (hostCell->Field()->Name() == fieldName) return hostCell->cell;
    }
    return nullptr;
}

// A new form object on each call, sharing the search's section objects rather than copying them.
std::shared_ptr<IQVForm> ExampleSearch::Form() { return std::make_shared<ExampleForm>(mSections); }

void ExampleSearch::Terminate() {
    // Component cells end first, then each shared field object once, then the engine; the host
    // objects are released last.
    for (const auto& section : mSections) {
        for (const auto& hostCell : section->cells) {
            if (hostCell->cell) hostCell->cell->Terminate();
            hostCell->cell.reset();
        }
    }
    for (const auto& field : mFields) field->Terminate();
    if (mEngine) mEngine->Terminate();
    mEngine.reset();
    // After the lists are cleared and the engine reset, a second Terminate finds nothing to end,
    // so nothing is terminated twice.
    mFields.clear();
    mSections.clear();
}
