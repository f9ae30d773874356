#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>

#include "qvsearch/IQVField.h"
#include "qvsearch/IQVHostModel.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::test {

class TestSection;
class TestSectionType;

// Test-only host objects of a search form: a search whose form is a list of sections, each of
// its own section type, each column a field definition with a component field object (Tag) and
// a component cell object per section. They hold exactly what the engine reads.

class TestFieldDef : public IQVFieldDef, public std::enable_shared_from_this<TestFieldDef> {
public:
    TestFieldDef(int32_t key, QString name, std::shared_ptr<IQVField> tag)
        : mKey(key), mName(std::move(name)), mTag(std::move(tag)) {}

    QString TypeName() const override { return QStringLiteral("TestFieldDef"); }
    int32_t Key() const override { return mKey; }
    QString Name() const override { return mName; }
    QString FieldTypeName() const override { return QStringLiteral("test"); }
    QString ConfigXml() const override { return QString(); }
    std::shared_ptr<IQVField> Tag() override { return mTag; }
    std::shared_ptr<IQVObject> QVObject() override { return nullptr; }
    std::shared_ptr<IQVSectionType> SectionType() override { return nullptr; }
    void NotifySaving(std::shared_ptr<IQVObject> /*object*/) override {}

private:
    const int32_t mKey;
    const QString mName;
    const std::shared_ptr<IQVField> mTag;
};

class TestHostCell : public IQVHostSectionCell {
public:
    TestHostCell(std::weak_ptr<IQVSection> section, std::shared_ptr<IQVFieldDef> field,
                 std::shared_ptr<IQVFramework> framework)
        : mSection(std::move(section)),
          mField(std::move(field)),
          mFramework(std::move(framework)) {}

    // The component cell object behind this host cell.
    void SetObject(std::shared_ptr<IQVUnknown> object) { mObject = std::move(object); }

    QString TypeName() const override { return QStringLiteral("TestHostCell"); }
    std::shared_ptr<IQVSection> Section() override { return mSection.lock(); }
    std::shared_ptr<IQVFieldDef> Field() override { return mField; }
    std::optional<int32_t> HistoryAction() const override { return std::nullopt; }
    std::shared_ptr<IQVUnknown> Object() override { return mObject; }
    std::shared_ptr<IQVObject> QVObject() override { return nullptr; }
    std::shared_ptr<IQVFramework> Framework() override { return mFramework; }
    void AcceptCellObject(std::shared_ptr<IQVSectionCellObject> /*cell*/,
                          const QVariant& /*arg*/) override {}

private:
    const std::weak_ptr<IQVSection> mSection;
    const std::shared_ptr<IQVFieldDef> mField;
    const std::shared_ptr<IQVFramework> mFramework;
    std::shared_ptr<IQVUnknown> mObject;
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
    TestSection(int32_t key, std::shared_ptr<IQVFramework> framework)
        : mKey(key), mFramework(std::move(framework)), mType(std::make_shared<TestSectionType>()) {}

    // Adds a column with its field object (tag, may be null) and this section's cell object
    // (may be set later on the returned host cell).
    std::shared_ptr<TestHostCell> AddField(const QString& name, std::shared_ptr<IQVField> tag,
                                           std::shared_ptr<IQVUnknown> cellObject = nullptr);
    // The host cell of the column called name.
    std::shared_ptr<TestHostCell> CellNamed(const QString& name) const;

    QString TypeName() const override { return QStringLiteral("TestSection"); }
    int32_t Key() const override { return mKey; }
    int32_t CollectionKey() const override { return 0; }
    std::shared_ptr<IQVSectionType> SectionType() override { return mType; }
    std::shared_ptr<IQVHostSectionCell> Cell(const std::shared_ptr<IQVFieldDef>& field) override;

private:
    const int32_t mKey;
    const std::shared_ptr<IQVFramework> mFramework;
    const std::shared_ptr<TestSectionType> mType;
    std::vector<std::shared_ptr<TestHostCell>> mCells;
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
    void NotifySaving(std::shared_ptr<IQVObject> engine) override { notified.push_back(engine); }

    int32_t SectionCount() const override { return static_cast<int32_t>(mSections.size()); }
    std::shared_ptr<IQVSection> Section(int32_t position) override {
        return mSections.at(static_cast<size_t>(position - 1));
    }

    QString configXml;
    std::vector<std::shared_ptr<IQVObject>> notified;

private:
    const int32_t mKey;
    const QString mTitle;
    std::vector<std::shared_ptr<TestSection>> mSections;
    std::shared_ptr<IQVObject> mObject;
};

}  // namespace qvsearch::test
