#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

#include "cells/QueryCell.h"

namespace qvsearch {

class IQVDate;

// The criterion "collections whose workflow state, as of a day, has a name that matches a
// text". The cell stores its row in ELN_state_queries: the target day as the UTC instant of the
// user's local date-time and the user's bias beside it (UTC = local + bias minutes).
class StateQuery : public QueryCell, public IQVCollectionQueryCell {
public:
    // The package-internal initialiser, used by StateQueryField only: data is a recordset
    // positioned on a row of ELN_state_queries or its audit table, an XML "stateQuery" element,
    // or nothing (which fails with error 91).
    static std::shared_ptr<StateQuery> Create(const DataArg& data,
                                              std::shared_ptr<IQVFramework> framework,
                                              std::shared_ptr<IQVHostSectionCell> sectionCell);

    StateQuery();

    bool IsSearch() const { return mIsSearch; }
    void SetIsSearch(bool value) { Assign(mIsSearch, value); }
    QString NameComparison() const { return mNameComparison; }
    void SetNameComparison(const QString& value) { Assign(mNameComparison, value); }
    QString TargetName() const { return mTargetName; }
    void SetTargetName(const QString& value) { Assign(mTargetName, value); }
    // The cell's own date object (local date-time and bias), created on first use.
    std::shared_ptr<IQVDate> TargetDate() { return DateSlot(mTargetDate); }
    // Copies date and bias of date into the cell's own object when either differs.
    void SetTargetDate(const std::shared_ptr<IQVDate>& date) { AssignDate(mTargetDate, date); }

    // IQVCollectionQueryCell: the empty text when the criterion is off, else the keys of the
    // collections whose state at the end of the target day matches. command is not used.
    void SetClause(IQVCommand& command, QString& clause) override;

    // IQVObject
    void XMLAppendData(pugi::xml_node parent, const QString& mode) override;

    // The UTC instant at which the target day ends, given the current UTC time for a cell
    // without a date (see SetClause).
    QDateTime TargetDayEnd(const QDateTime& nowUtc);

protected:
    void ApplyInitialize(const DataArg& data) override;
    void ApplyXml(pugi::xml_node element) override;
    void StoreCriteria() override;

private:
    void ReadRow(IQVRecordset& row);
    void SetOwnDate(const QDateTime& value, int16_t bias);

    bool mIsSearch = false;
    QString mNameComparison;
    QString mTargetName;
    std::shared_ptr<IQVDate> mTargetDate;  // owned; created on first use
};

}  // namespace qvsearch
