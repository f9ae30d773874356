#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "cells/CollectionRowCondition.h"
#include "cells/QueryCell.h"

namespace qvsearch {

class IQVDate;

// The criterion "collections by name, owner's last name, creation date and modification date".
// Each of the four criteria has an on/off switch, a comparison word and a target; the cell
// stores them in its section's row of ELN_collection_queries and turns them into one SELECT of
// collection keys. Date targets are host date objects holding the user's local date-time with
// its bias (UTC = local + bias minutes); stored rows hold the UTC instant and the bias.
class CollectionQuery : public QueryCell,
                        public IQVCollectionQueryCell,
                        public CollectionRowCondition {
public:
    // The package-internal initialiser, used by CollectionQueryFactory only: data is a recordset
    // positioned on the cell's row, an XML "collectionQuery" element, or nothing (which fails
    // with error 91).
    static std::shared_ptr<CollectionQuery> Create(const DataArg& data,
                                                   std::shared_ptr<IQVFramework> framework,
                                                   std::shared_ptr<IQVHostSectionCell> sectionCell);

    CollectionQuery();

    // Criteria. A setter stores its value and clears the saved flag only when the value
    // differs (texts compared exactly).
    bool IsNameSearch() const { return mIsNameSearch; }
    void SetIsNameSearch(bool value) { Assign(mIsNameSearch, value); }
    QString NameComparison() const { return mNameComparison; }
    void SetNameComparison(const QString& value) { Assign(mNameComparison, value); }
    QString NameTarget() const { return mNameTarget; }
    void SetNameTarget(const QString& value) { Assign(mNameTarget, value); }

    bool IsOwnersNameSearch() const { return mIsOwnersNameSearch; }
    void SetIsOwnersNameSearch(bool value) { Assign(mIsOwnersNameSearch, value); }
    QString OwnersNameComparison() const { return mOwnersNameComparison; }
    void SetOwnersNameComparison(const QString& value) { Assign(mOwnersNameComparison, value); }
    QString OwnersNameTarget() const { return mOwnersNameTarget; }
    void SetOwnersNameTarget(const QString& value) { Assign(mOwnersNameTarget, value); }

    bool IsCreationDateSearch() const { return mIsCreationDateSearch; }
    void SetIsCreationDateSearch(bool value) { Assign(mIsCreationDateSearch, value); }
    QString CreationDateComparison() const { return mCreationDateComparison; }
    void SetCreationDateComparison(const QString& value) { Assign(mCreationDateComparison, value); }
    // The cell's own date object (created on first use); changing it directly changes the cell
    // without clearing the saved flag.
    std::shared_ptr<IQVDate> CreationDateTarget() { return DateSlot(mCreationDateTarget); }
    // Copies value and bias of date into the cell's own object; date is not kept.
    void SetCreationDateTarget(const std::shared_ptr<IQVDate>& date) {
        AssignDate(mCreationDateTarget, date);
    }

    bool IsModifiedDateSearch() const { return mIsModifiedDateSearch; }
    void SetIsModifiedDateSearch(bool value) { Assign(mIsModifiedDateSearch, value); }
    QString ModifiedDateComparison() const { return mModifiedDateComparison; }
    void SetModifiedDateComparison(const QString& value) { Assign(mModifiedDateComparison, value); }
    std::shared_ptr<IQVDate> ModifiedDateTarget() { return DateSlot(mModifiedDateTarget); }
    void SetModifiedDateTarget(const std::shared_ptr<IQVDate>& date) {
        AssignDate(mModifiedDateTarget, date);
    }

    // IQVCollectionQueryCell: the SELECT of matching collection keys, or the empty text when no
    // criterion is on. Values are written as literals; command is not used.
    void SetClause(IQVCommand& command, QString& clause) override;
    // CollectionRowCondition: the empty text when no criterion is on, else the active criteria
    // joined by AND on the row's own name and owner_key and, for the dates, its section_set_key
    // among the collections of the matching facts. The same collections as SetClause, without
    // first selecting them from ELN_collections: an owner's collections are then found through
    // the owner index of the searched row, not by their keys one at a time.
    QString RowCondition(const QString& row) override;

    // IQVObject
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

protected:
    void ApplyInitialize(const DataArg& data) override;
    void ApplyXml(pugi::xml_node element) override;
    void StoreCriteria() override;

private:
    // The condition of one active criterion: a condition on a collection row, or a SELECT of
    // the keys of the matching collections.
    struct Criterion {
        QString text;
        bool selectsKeys = false;
        // As a condition on a collection row whose key is keyColumn.
        QString ConditionOn(const QString& keyColumn) const {
            return selectsKeys ? keyColumn + QStringLiteral(" IN (") + text + QLatin1Char(')')
                               : text;
        }
    };
    // The active criteria in their order, name and owner as conditions on the columns
    // nameColumn and ownerColumn. Raises kObjectError, naming the word, for an active
    // criterion whose comparison word is not known.
    std::vector<Criterion> ActiveCriteria(IQVDatabase& database, const QString& nameColumn,
                                          const QString& ownerColumn);
    void ReadRow(IQVRecordset& row);
    void ReadStoredDate(IQVRecordset& row, const char* dateColumn, const char* biasColumn,
                        std::shared_ptr<IQVDate>& slot);
    // The date of attributes dateName/biasName: nothing when dateName is absent, else a new date
    // object (value 0 and bias 0 when the text is not a date; the bias attribute or the
    // machine's bias beside a date).
    std::optional<std::shared_ptr<IQVDate>> ReadDateAttribute(pugi::xml_node element,
                                                              const char* dateName,
                                                              const char* biasName) const;

    bool mIsNameSearch = false;
    QString mNameComparison;
    QString mNameTarget;
    bool mIsOwnersNameSearch = false;
    QString mOwnersNameComparison;
    QString mOwnersNameTarget;
    bool mIsCreationDateSearch = false;
    QString mCreationDateComparison;
    std::shared_ptr<IQVDate> mCreationDateTarget;  // owned; created on first use
    bool mIsModifiedDateSearch = false;
    QString mModifiedDateComparison;
    std::shared_ptr<IQVDate> mModifiedDateTarget;  // owned; created on first use
};

}  // namespace qvsearch
