#include "cells/StateQuery.h"

#include <optional>

#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "util/BooleanUtils.h"
#include "util/CriteriaValues.h"
#include "util/DBUtils.h"
#include "util/DateUtils.h"

namespace qvsearch {

namespace {

// A date-time with its bias as read from XML, before it is applied.
struct DateReading {
    QDateTime value;
    int16_t bias = 0;
};

// The three text attributes common to both XML kinds.
struct XmlCriteria {
    std::optional<bool> isSearch;
    std::optional<QString> nameComparison;
    std::optional<QString> targetName;
};

XmlCriteria ReadCriteria(pugi::xml_node element) {
    XmlCriteria c;
    c.isSearch = BooleanAttribute(element, "isSearch");
    c.nameComparison = AttributeText(element, "nameComparison");
    c.targetName = AttributeText(element, "targetName");
    return c;
}

}  // namespace

std::shared_ptr<StateQuery> StateQuery::Create(const DataArg& data,
                                               std::shared_ptr<IQVFramework> framework,
                                               std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<StateQuery>();
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

StateQuery::StateQuery() : QueryCell("StateQuery", SavedTracking::kTracked) {}

void StateQuery::SetOwnDate(const QDateTime& value, int16_t bias) {
    const std::shared_ptr<IQVDate> date = TargetDate();
    date->SetValue(value);
    date->SetBias(bias);
}

void StateQuery::ApplyInitialize(const DataArg& data) {
    if (data.IsRecordset()) {
        IQVRecordset& row = *data.Recordset();
        if (row.AtEnd()) {
            mIsSearch = false;
            return;
        }
        ReadRow(row);
        return;
    }
    if (data.IsNothing()) throw Error::MissingObject();

    // Everything is converted before anything is stored. A missing or unreadable date falls
    // back to no date; a missing bias beside a date to the machine's current bias.
    const pugi::xml_node element = data.Node();
    const XmlCriteria c = ReadCriteria(element);
    DateReading date{ZeroDate(), 0};
    const std::optional<QString> dateText = AttributeText(element, "targetDate");
    if (const std::optional<QDateTime> parsed =
            dateText ? ParseDateText(*dateText) : std::nullopt) {
        const std::optional<QString> biasText = AttributeText(element, "timeZoneBias");
        date.value = *parsed;
        date.bias = biasText ? ToInt16(*biasText) : static_cast<int16_t>(CurrentTimeZoneBias());
    }
    if (c.isSearch) mIsSearch = *c.isSearch;
    if (c.nameComparison) mNameComparison = *c.nameComparison;
    if (c.targetName) mTargetName = *c.targetName;
    SetOwnDate(date.value, date.bias);
}

void StateQuery::ReadRow(IQVRecordset& row) {
    mIsSearch = StoredBoolean(row.Field(QStringLiteral("is_search")));
    mNameComparison = DBString(row.Field(QStringLiteral("name_comparison")));
    mTargetName = DBString(row.Field(QStringLiteral("target_name")));

    // The row holds the UTC instant; the cell holds the user's local value and its bias. A row
    // without a bias keeps its date as it is (bias 0) only while the criterion is active.
    const std::optional<QDateTime> stored = StoredDate(row.Field(QStringLiteral("target_date")));
    const QVariant storedBias = row.Field(QStringLiteral("time_zone_bias"));
    if (!stored) {
        SetOwnDate(ZeroDate(), 0);
    } else if (!storedBias.isNull()) {
        const int16_t bias = ToInt16(storedBias);
        SetOwnDate(AddMinutes(*stored, -bias), bias);
    } else if (!mIsSearch) {
        SetOwnDate(ZeroDate(), 0);
    } else {
        SetOwnDate(*stored, 0);
    }
}

void StateQuery::ApplyXml(pugi::xml_node element) {
    // Everything is converted before anything is assigned: a bad date, a missing bias beside a
    // date or a bad bias raises the conversion error and leaves the cell unchanged.
    const XmlCriteria c = ReadCriteria(element);
    std::optional<DateReading> date;
    if (const std::optional<QString> dateText = AttributeText(element, "targetDate")) {
        date = DateReading{ZeroDate(), 0};
        if (!dateText->isEmpty()) {
            const std::optional<QDateTime> parsed = ParseDateText(*dateText);
            if (!parsed) throw Error::TypeMismatch();
            const std::optional<QString> biasText = AttributeText(element, "timeZoneBias");
            if (!biasText) throw Error::TypeMismatch();
            date->value = *parsed;
            date->bias = ToInt16(*biasText);
        }
    }
    std::shared_ptr<IQVDate> given;
    if (date) {
        given = NewDate();
        given->SetValue(date->value);
        given->SetBias(date->bias);
    }
    if (c.isSearch) SetIsSearch(*c.isSearch);
    if (c.nameComparison) SetNameComparison(*c.nameComparison);
    if (c.targetName) SetTargetName(*c.targetName);
    if (given) SetTargetDate(given);
}

void StateQuery::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    const std::shared_ptr<IQVDate> date = TargetDate();
    pugi::xml_node element = AppendElement(parent, "stateQuery");
    const QDateTime value = date->Value();
    const bool none = IsZeroDate(value);
    SetAttribute(element, "isSearch", XMLBooleanString(mIsSearch));
    SetAttribute(element, "nameComparison", mNameComparison);
    SetAttribute(element, "targetName", mTargetName);
    SetAttribute(element, "targetDate", none ? QString() : FormatDateText(value));
    if (!none) SetAttribute(element, "timeZoneBias", QString::number(date->Bias()));
}

QDateTime StateQuery::TargetDayEnd(const QDateTime& nowUtc) {
    // The target day is the calendar day of the user's local date-time; it ends, in UTC, one
    // day after its local midnight plus the bias. A cell without a date searches as of now:
    // the target day is today on this machine's clock, in the bias in force now (a cell
    // without a date carries no bias of its own worth using). The stored row is not changed.
    const std::shared_ptr<IQVDate> date = TargetDate();
    QDateTime day;
    int32_t bias = 0;
    if (IsZeroDate(date->Value())) {
        bias = CurrentTimeZoneBias();
        day = DayStart(AddMinutes(nowUtc, -bias));
    } else {
        bias = date->Bias();
        day = DayStart(date->Value());
    }
    return AddMinutes(day, bias).addDays(1);
}

void StateQuery::SetClause(IQVCommand& /*command*/, QString& clause) {
    if (!mIsSearch) {
        clause = QString();
        return;
    }
    const std::shared_ptr<IQVDatabase> database = Database();
    const auto nameCondition = [&]() {
        const QString literal = NamePatternLiteral(*database, mNameComparison, mTargetName, true);
        if (literal.isEmpty()) {
            throw Error::Object(QStringLiteral("the comparison \"") + mNameComparison +
                                QStringLiteral("\" of the state criterion is not recognized"));
        }
        return database->LowerCaseFunction() + QStringLiteral("(ELN_states.name) LIKE ") + literal;
    };
    const QString end = database->SqlLiteral(TargetDayEnd(QDateTime::currentDateTimeUtc()), false);
    const QString noTransition = database->IsNullTest(QStringLiteral("transition_type_key"));

    // The latest transition before the end of the day leads to a matching state, or there was
    // no transition before then and the type's first state matches, for collections that
    // existed before the end of the day.
    const QString versions = database->AuditTablePrefix() + QStringLiteral("QVA_versions ");
    QString text = QStringLiteral("(SELECT collection_key FROM ") + versions +
                   database->TableAlias(QStringLiteral("vs1")) +
                   QStringLiteral(", ELN_states, ELN_transition_types");
    text += QStringLiteral(
        " WHERE vs1.transition_type_key = ELN_transition_types.primary_key AND target_state_key "
        "= ELN_states.primary_key");
    text += QStringLiteral(" AND ") + nameCondition() + QStringLiteral(" AND action_date = ");
    text += QStringLiteral(" (SELECT MAX(action_date)") + QStringLiteral(" FROM ") + versions +
            database->TableAlias(QStringLiteral("vs2")) + QStringLiteral(" WHERE action_date <") +
            end + QStringLiteral(" AND NOT ") + noTransition +
            QStringLiteral(" AND vs2.collection_key = vs1.collection_key)");
    // The collections without a transition before the end of the day and with a version before
    // it, from the facts the host keeps per collection (docs/host-schema.md): no transition at
    // all or a first one at or after the end, and an earliest version before the end.
    text += QStringLiteral(")") + QStringLiteral(" UNION ") +
            QStringLiteral(" SELECT section_set_key FROM ELN_collections, QV_collection_facts");
    text +=
        QStringLiteral(
            " WHERE QV_collection_facts.collection_key = ELN_collections.section_set_key") +
        QStringLiteral(" AND (collection_type_key IN") +
        QStringLiteral(" (SELECT section_set_key FROM ELN_collection_types, ELN_states WHERE ") +
        nameCondition() +
        QStringLiteral(
            " AND ELN_states.position = 1 AND ELN_states.collection_type_key = "
            "ELN_collection_types.section_set_key))");
    text += QStringLiteral(" AND (") + database->IsNullTest(QStringLiteral("first_transition")) +
            QStringLiteral(" OR first_transition >= ") + end +
            QStringLiteral(") AND first_action < ") + end;
    clause = text;
}

void StateQuery::StoreCriteria() {
    HandOverToSectionCell();
    const std::shared_ptr<IQVDatabase> database = Database();
    const QString sectionKey = QString::number(SectionKey());
    const QString fieldKey = QString::number(FieldKey());
    const std::shared_ptr<IQVRecordset> row =
        database->OpenRecordset(QStringLiteral("SELECT * FROM ELN_state_queries") +
                                    QStringLiteral(" WHERE section_key = ") + sectionKey +
                                    QStringLiteral(" AND field_key = ") + fieldKey,
                                3, 3, 1);
    if (!row) throw Error::MissingObject(QStringLiteral("IQVDatabase.OpenRecordset"));

    const std::shared_ptr<IQVDate> date = TargetDate();
    const bool noDate = IsZeroDate(date->Value());
    const int16_t bias = date->Bias();
    const QDateTime utc = AddMinutes(date->Value(), bias);
    if (row->AtEnd()) {
        QString statement = QStringLiteral("INSERT INTO ELN_state_queries(section_key, field_key") +
                            QStringLiteral(
                                ", is_search, name_comparison, target_name, target_date, "
                                "time_zone_bias)") +
                            QStringLiteral(" VALUES(") + sectionKey + QStringLiteral(", ") +
                            fieldKey + QStringLiteral(", ") +
                            database->DatabaseValue(mIsSearch).toString() + QStringLiteral(", ") +
                            database->SqlLiteral(mNameComparison, false) + QStringLiteral(", ") +
                            database->SqlLiteral(mTargetName, false);
        if (noDate) {
            statement += QStringLiteral(", NULL, NULL)");
        } else {
            statement += QStringLiteral(", ") + database->SqlLiteral(utc, false) +
                         QStringLiteral(", ") + QString::number(bias) + QStringLiteral(")");
        }
        database->Execute(statement);
    } else {
        row->SetField(QStringLiteral("is_search"), database->DatabaseValue(mIsSearch));
        row->SetField(QStringLiteral("name_comparison"), mNameComparison);
        row->SetField(QStringLiteral("target_name"), mTargetName);
        row->SetField(QStringLiteral("target_date"),
                      noDate ? QVariant() : database->DatabaseValue(utc));
        row->SetField(QStringLiteral("time_zone_bias"),
                      noDate ? QVariant() : QVariant(static_cast<int32_t>(bias)));
        row->Update();
    }
    row->Close();
}

}  // namespace qvsearch
