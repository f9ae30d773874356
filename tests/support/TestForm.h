#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::test {

class TestSection;

// Host objects of a search form for tests that build one by hand: a search whose form is a list
// of sections, each of its own section type, each column a field definition with the
// component's field object (Tag) and a host cell per section that leads to the component's cell
// object. They hold exactly what the component reads.

// The host's own IQVObject of a section cell or field definition: a description and a path
// step "<pathElement key=K>"; every other operation raises Error.
class TestHostObject : public IQVObject {
public:
    TestHostObject(QString description, const char* pathElement, int32_t key)
        : mDescription(std::move(description)), mPathElement(pathElement), mKey(key) {}

    // The arguments Description was asked with.
    std::vector<QVariant> descriptionArgs;

    QString TypeName() const override { return QStringLiteral("TestHostObject"); }
    std::shared_ptr<IQVUnknown> Object() override { return nullptr; }
    QString Description(const QVariant& arg) override;
    void Save(pugi::xml_node, const QVariant&) override;
    void XMLAppendData(pugi::xml_node, const QString&) override;
    pugi::xml_node XMLAppendPath(pugi::xml_node parent, const QVariant& arg) override;
    std::shared_ptr<IQVObject> XMLResolve(const QString&, pugi::xml_node) override;
    int32_t XMLCount(pugi::xml_node, const QString&) override;
    std::shared_ptr<IQVObject> XMLCreate(const QString&, pugi::xml_node) override;
    void XMLDelete(pugi::xml_node) override;
    void XMLDeleteCollection(const QString&, pugi::xml_node) override;
    std::shared_ptr<IQVObject> XMLDuplicate(pugi::xml_node) override;
    void XMLMove(pugi::xml_node) override;
    pugi::xml_node XMLDoCommand(pugi::xml_node, pugi::xml_document&) override;

private:
    const QString mDescription;
    const char* const mPathElement;
    const int32_t mKey;
};

class TestFieldDef : public IQVFieldDef {
public:
    TestFieldDef(int32_t key, QString name, QString fieldTypeName = QStringLiteral("test"))
        : mKey(key), mName(std::move(name)), mFieldTypeName(std::move(fieldTypeName)) {}

    QString configXml;
    // The component's field object of this column; not kept alive by the definition (the
    // field holds its definition until Terminate).
    std::weak_ptr<IQVField> tag;
    // The host's own object of the definition; none unless set.
    std::shared_ptr<TestHostObject> hostObject;
    // The objects that told the definition they are about to store their configuration.
    std::vector<std::shared_ptr<IQVObject>> notified;

    QString TypeName() const override { return QStringLiteral("TestFieldDef"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    QString FieldTypeName() const override { return mFieldTypeName; }
    QString ConfigXml() const override { return configXml; }
    std::shared_ptr<IQVField> Tag() override { return tag.lock(); }
    std::shared_ptr<IQVObject> QVObject() override { return hostObject; }
    std::shared_ptr<IQVSectionType> SectionType() override { return nullptr; }
    void NotifySaving(std::shared_ptr<IQVObject> object) override {
        notified.push_back(std::move(object));
    }

private:
    const int32_t mKey;
    const QString mName;
    const QString mFieldTypeName;
};

class TestHostSectionCell : public IQVHostSectionCell {
public:
    // The section is not kept alive by its cell.
    TestHostSectionCell(std::weak_ptr<IQVSection> section, std::shared_ptr<TestFieldDef> field,
                        std::shared_ptr<IQVFramework> framework)
        : mSection(std::move(section)),
          mField(std::move(field)),
          mFramework(std::move(framework)) {}

    std::optional<int32_t> historyAction;
    bool editing = true;
    bool ownerNamesShown = true;
    // The component's cell object of this host cell; not kept alive unless held (a component
    // cell holds its host cell until Terminate).
    std::weak_ptr<IQVUnknown> object;
    // The host's own object of the cell; none unless set.
    std::shared_ptr<TestHostObject> hostObject;
    int acceptedCells = 0;

    // Makes cell the cell object and keeps it alive, as a host keeps the cells of its form.
    void HoldObject(std::shared_ptr<IQVUnknown> cell) {
        object = cell;
        mHeld = std::move(cell);
    }

    QString TypeName() const override { return QStringLiteral("TestHostSectionCell"); }
    std::shared_ptr<IQVSection> Section() override { return mSection.lock(); }
    std::shared_ptr<IQVFieldDef> Field() override { return mField; }
    std::optional<int32_t> HistoryAction() const override { return historyAction; }
    std::shared_ptr<IQVUnknown> Object() override { return object.lock(); }
    std::shared_ptr<IQVObject> QVObject() override { return hostObject; }
    std::shared_ptr<IQVFramework> Framework() override { return mFramework; }
    // Raises Error (missing object) when cell is nothing.
    void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> cell, const QVariant&) override;
    bool Editing() const override { return editing; }
    // The component cell's saved flag; true without one.
    bool Saved() const override;
    bool OwnerNamesShown() const override { return ownerNamesShown; }

private:
    const std::weak_ptr<IQVSection> mSection;
    const std::shared_ptr<TestFieldDef> mField;
    const std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVUnknown> mHeld;
};

class TestSectionType : public IQVSectionType {
public:
    QString TypeName() const override { return QStringLiteral("TestSectionType"); }
    void SaveConfigurationObject(std::shared_ptr<IQVConfigurationObject> /*object*/,
                                 const QString& /*progressText*/) override {}
    int32_t FieldCount() const override { return static_cast<int32_t>(fields.size()); }
    std::shared_ptr<IQVFieldDef> Field(int32_t position) override {
        return fields.at(static_cast<size_t>(position - 1));
    }

    std::vector<std::shared_ptr<IQVFieldDef>> fields;
};

class TestSection : public IQVSection, public std::enable_shared_from_this<TestSection> {
public:
    TestSection(int32_t key, std::shared_ptr<IQVFramework> framework, int32_t collectionKey = 0)
        : mKey(key),
          mCollectionKey(collectionKey),
          mFramework(std::move(framework)),
          mType(std::make_shared<TestSectionType>()) {}

    // Adds a column numbered after the ones before it, with its field object (tag, may be null)
    // and this section's cell object (may be null), which the form keeps alive.
    std::shared_ptr<TestHostSectionCell> AddField(const QString& name,
                                                  std::shared_ptr<IQVField> tag,
                                                  std::shared_ptr<IQVUnknown> cellObject = nullptr);
    // The host cell of the column called name.
    std::shared_ptr<TestHostSectionCell> CellNamed(const QString& name) const;

    QString TypeName() const override { return QStringLiteral("TestSection"); }
    int32_t Key() const override { return mKey; }
    int32_t CollectionKey() const override { return mCollectionKey; }
    std::shared_ptr<IQVSectionType> SectionType() override { return mType; }
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) override;

private:
    const int32_t mKey;
    const int32_t mCollectionKey;
    const std::shared_ptr<IQVFramework> mFramework;
    const std::shared_ptr<TestSectionType> mType;
    std::vector<std::shared_ptr<TestHostSectionCell>> mCells;
};

// The search and its form. Its own object describes it as "search <title>" and appends the
// path step <search key="..."/>.
class TestSearch : public IQVSearch,
                   public IQVForm,
                   public std::enable_shared_from_this<TestSearch> {
public:
    TestSearch(int32_t key, QString title) : mKey(key), mTitle(std::move(title)) {}

    std::shared_ptr<TestSection> AddSection(std::shared_ptr<IQVFramework> framework);

    QString TypeName() const override { return QStringLiteral("TestSearch"); }
    int32_t Key() const override { return mKey; }
    QString Title() const override { return mTitle; }
    QString ConfigXml() const override { return configXml; }
    std::shared_ptr<IQVConfigurationSaver> CollectionType() override { return nullptr; }
    std::shared_ptr<IQVObject> QVObject() override;
    std::shared_ptr<IQVForm> Form() override { return shared_from_this(); }
    void NotifySaving(std::shared_ptr<IQVObject> object) override { notified.push_back(object); }
    std::shared_ptr<IQVSearchEngine> Engine() override { return engine; }

    int32_t SectionCount() const override { return static_cast<int32_t>(mSections.size()); }
    std::shared_ptr<IQVSection> Section(int32_t position) override {
        return mSections.at(static_cast<size_t>(position - 1));
    }

    QString configXml;
    std::vector<std::shared_ptr<IQVObject>> notified;
    // What Engine() answers; none unless set.
    std::shared_ptr<IQVSearchEngine> engine;

private:
    const int32_t mKey;
    const QString mTitle;
    std::vector<std::shared_ptr<TestSection>> mSections;
    std::shared_ptr<IQVObject> mObject;
};

}  // namespace qvsearch::test
