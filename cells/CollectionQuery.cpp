/*
 * Loads the four collection criteria from a stored row or an XML element, writes them back as XML,
 * turns the active ones into SQL and saves them to the section's row of ELN_collection_queries.
 * ActiveCriteria is the shared step: it builds one Criterion per switched-on criterion, and both
 * SetClause (a SELECT of keys) and RowCondition (a WHERE condition on a searched row) assemble
 * their text from it. Dates are kept in the cell as local value plus bias. Rows and SQL conditions
 * use the UTC instant (local + bias), and XML carries the local value with its bias. The XML
 * readers convert every attribute before touching a field.
 */
#include "cells/CollectionQuery.h"

#include <QStringList>
#include <functional>

#include "qvsearch/CriteriaWords.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVFramework.h"
#include "util/BooleanUtils.h"
#include "util/CriteriaValues.h"
#include "util/DBUtils.h"
#include "util/DateUtils.h"

namespace qvsearch {

namespace {

// Prefix for criteria that are plain row conditions; it selects section_set_key, the key that
// QV_collection_facts' collection_key is compared with.
const QString kCollectionSelect =
    QStringLiteral("SELECT section_set_key FROM ELN_collections WHERE ");

using DateReading = std::optional<std::shared_ptr<IQVDate>>;

// The attributes of a "collectionQuery" element, converted before any field changes so that a
// conversion error leaves the cell as it was.
struct XmlCriteria {
    // Each member is empty when its attribute is absent. A date reading is empty only when the
    // date attribute is absent. A present but unreadable date still yields a date object.
    std::optional<bool> isNameSearch;
    std::optional<QString> nameComparison;
    std::optional<QString> nameTarget;
    std::optional<bool> isOwnersNameSearch;
    std::optional<QString> ownersNameComparison;
    std::optional<QString> ownersNameTarget;
    std::optional<bool> isCreationDateSearch;
    std::optional<QString> creationDateComparison;
    DateReading creationDate;
    std::optional<bool> isModifiedDateSearch;
    std::optional<QString> modifiedDateComparison;
    DateReading modifiedDate;
};

// readDate is passed in so that both XML paths can use the const member ReadDateAttribute for the
// two date/bias attribute pairs.
XmlCriteria ReadCriteria(pugi::xml_node element,
                         const std::function<DateReading(const char*, const char*)>& readDate) {
    XmlCriteria c;
    c.isNameSearch = BooleanAttribute(element, "isNameSearch");
    c.nameComparison = AttributeText(element, "nameComparison");
    c.nameTarget = AttributeText(element, "nameTarget");
    c.isOwnersNameSearch = BooleanAttribute(element, "isOwnersNameSearch");
    // The capitalised attribute names match those XMLAppendData writes; changing one side alone
    // breaks the round trip of the owner criterion.
    c.ownersNameComparison = AttributeText(element, "OwnersNameComparison");
    c.ownersNameTarget = AttributeText(element, "OwnersNameTarget");
    c.isCreationDateSearch = BooleanAttribute(element, "isCreationDateSearch");
    c.creationDateComparison = AttributeText(element, "creationDateComparison");
    c.creationDate = readDate("creationDateTarget", "creationTimeZoneBias");
    c.isModifiedDateSearch = BooleanAttribute(element, "isModifiedDateSearch");
    c.modifiedDateComparison = AttributeText(element, "modifiedDateComparison");
    c.modifiedDate = readDate("modifiedDateTarget", "modifiedTimeZoneBias");
    return c;
}

// Writes the member directly rather than through a setter, so ApplyInitialize leaves the saved
// flag alone and an absent attribute keeps the current value.
template <typename T>
void AssignIfPresent(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

// The UTC instant at which the local day of date begins: its whole-day part plus its bias.
QDateTime StartInstant(IQVDate& date) { return AddMinutes(DayStart(date.Value()), date.Bias()); }

// The condition on the UTC column col for the local day that begins at start.
QString DateCondition(IQVDatabase& database, const QString& column, const QString& comparison,
                      const QDateTime& start) {
    // The local day is the half-open span [start, next). Example: with bias -120, the day's start
    // is local 00:00 minus 120 minutes, i.e. 22:00 UTC the evening before, and next is 22:00 UTC
    // on the day itself.
    const QDateTime next = start.addDays(1);
    if (comparison == kComparisonIs) {
        return column + QStringLiteral(" >= ") + database.SqlLiteral(start, false) +
               QStringLiteral(" AND ") + column + QStringLiteral(" < ") +
               database.SqlLiteral(next, false);
    }
    // "Before" excludes the whole day: only instants earlier than its first moment.
    if (comparison == kComparisonIsBefore) {
        return column + QStringLiteral(" < ") + database.SqlLiteral(start, false);
    }
    // "After" also excludes the whole day, so it starts at the following day's first instant.
    if (comparison == kComparisonIsAfter) {
        return column + QStringLiteral(" >= ") + database.SqlLiteral(next, false);
    }
    // The empty text tells the caller that the comparison word is unknown; ActiveCriteria turns it
    // into an error.
    return QString();
}

// An active criterion whose comparison word gives no condition would make the statement
// invalid SQL; it is refused here, naming the word, before any statement runs.
Error UnknownComparison(const QString& comparison, const char* criterion) {
    // An object error, so the search fails with a message rather than sending broken SQL to the
    // database.
    return Error::Object(QStringLiteral("the comparison \"") + comparison +
                         QStringLiteral("\" of the ") + QString::fromLatin1(criterion) +
                         QStringLiteral(" criterion is not recognized"));
}

}  // namespace

// The cell is built first and initialised second, so that ApplyInitialize runs as an override on
// the finished object.
std::shared_ptr<CollectionQuery> CollectionQuery::Create(
    const DataArg& data, std::shared_ptr<IQVFramework> framework,
    std::shared_ptr<IQVHostSectionCell> sectionCell) {
    auto cell = std::make_shared<CollectionQuery>();
    cell->Initialize(data, std::move(framework), std::move(sectionCell));
    return cell;
}

CollectionQuery::CollectionQuery() : QueryCell("CollectionQuery", SavedTracking::kTracked) {}

// A recordset is the cell's stored row; a non-empty DataArg that is not a recordset is treated as
// an XML element.
void CollectionQuery::ApplyInitialize(const DataArg& data) {
    if (data.IsRecordset()) {
        IQVRecordset& row = *data.Recordset();
        // No stored row yet: every switch is turned off and the name comparison gets its default
        // word. The owner and date comparisons, the owner target and the date objects keep their
        // current values.
        if (row.AtEnd()) {
            mIsNameSearch = false;
            mNameComparison = QString(kComparisonIs);
            mNameTarget.clear();
            mIsOwnersNameSearch = false;
            mIsCreationDateSearch = false;
            mIsModifiedDateSearch = false;
            return;
        }
        ReadRow(row);
        return;
    }
    // Checked only after the recordset case, so an empty recordset never reaches this error.
    if (data.IsNothing()) throw Error::MissingObject();

    const pugi::xml_node element = data.Node();
    // All attributes are read and converted first. A conversion that throws leaves every field as
    // it was, and only then are the fields assigned.
    const XmlCriteria c = ReadCriteria(element, [&](const char* date, const char* bias) {
        return ReadDateAttribute(element, date, bias);
    });
    AssignIfPresent(mIsNameSearch, c.isNameSearch);
    AssignIfPresent(mNameComparison, c.nameComparison);
    AssignIfPresent(mNameTarget, c.nameTarget);
    AssignIfPresent(mIsOwnersNameSearch, c.isOwnersNameSearch);
    AssignIfPresent(mOwnersNameComparison, c.ownersNameComparison);
    AssignIfPresent(mOwnersNameTarget, c.ownersNameTarget);
    AssignIfPresent(mIsCreationDateSearch, c.isCreationDateSearch);
    AssignIfPresent(mCreationDateComparison, c.creationDateComparison);
    // An absent date attribute empties the slot; a default date is made on next use.
    mCreationDateTarget = c.creationDate.value_or(nullptr);
    AssignIfPresent(mIsModifiedDateSearch, c.isModifiedDateSearch);
    AssignIfPresent(mModifiedDateComparison, c.modifiedDateComparison);
    mModifiedDateTarget = c.modifiedDate.value_or(nullptr);
}

// Every column is read unconditionally, so a stored row replaces all criteria, unlike the XML
// paths, which keep absent values.
void CollectionQuery::ReadRow(IQVRecordset& row) {
    mIsNameSearch = StoredBoolean(row.Field(QStringLiteral("is_name_search")));
    mIsOwnersNameSearch = StoredBoolean(row.Field(QStringLiteral("is_owners_name_search")));
    mIsCreationDateSearch = StoredBoolean(row.Field(QStringLiteral("is_creation_date_search")));
    mIsModifiedDateSearch = StoredBoolean(row.Field(QStringLiteral("is_modified_date_search")));
    mNameComparison = DBString(row.Field(QStringLiteral("name_comparison")));
    mNameTarget = DBString(row.Field(QStringLiteral("name_target")));
    mOwnersNameComparison = DBString(row.Field(QStringLiteral("owners_name_comparison")));
    mOwnersNameTarget = DBString(row.Field(QStringLiteral("owners_name_target")));
    mCreationDateComparison = DBString(row.Field(QStringLiteral("creation_date_comparison")));
    mModifiedDateComparison = DBString(row.Field(QStringLiteral("modified_date_comparison")));
    ReadStoredDate(row, "creation_date_target", "creation_target_time_zone_bias",
                   mCreationDateTarget);
    ReadStoredDate(row, "modified_date_target", "modified_target_time_zone_bias",
                   mModifiedDateTarget);
}

// Converts the stored UTC instant back to local: local = UTC − bias. Example: stored 10:00 with
// bias −120 gives local 12:00, the inverse of AddDate.
void CollectionQuery::ReadStoredDate(IQVRecordset& row, const char* dateColumn,
                                     const char* biasColumn, std::shared_ptr<IQVDate>& slot) {
    // The row holds the UTC instant; the cell holds the user's local value and its bias.
    const std::optional<QDateTime> stored = StoredDate(row.Field(QString::fromLatin1(dateColumn)));
    // A zero date with bias 0 stands for "no date"; XMLAppendData and AddDate test for it with
    // IsZeroDate.
    QDateTime value = ZeroDate();
    int16_t bias = 0;
    if (stored) {
        const QVariant storedBias = row.Field(QString::fromLatin1(biasColumn));
        // A row with a date but no bias is taken as already local, with the machine's current
        // bias.
        if (!storedBias.isNull()) {
            bias = ToInt16(storedBias);
            value = AddMinutes(*stored, -bias);
        } else {
            value = *stored;
            bias = static_cast<int16_t>(CurrentTimeZoneBias());
        }
    }
    // The value goes into the cell's existing date object (created if needed), so holders of the
    // object from CreationDateTarget or ModifiedDateTarget see the new value.
    const std::shared_ptr<IQVDate> date = DateSlot(slot);
    date->SetValue(value);
    date->SetBias(bias);
}

// Unlike ReadStoredDate, the attribute already holds the local value, so no bias arithmetic is
// done here.
DateReading CollectionQuery::ReadDateAttribute(pugi::xml_node element, const char* dateName,
                                               const char* biasName) const {
    const std::optional<QString> text = AttributeText(element, dateName);
    if (!text) return std::nullopt;
    QDateTime value = ZeroDate();
    int16_t bias = 0;
    // The bias attribute is consulted only when the date text parses; an unreadable date keeps
    // value zero and bias 0.
    if (const std::optional<QDateTime> parsed = ParseDateText(*text)) {
        value = *parsed;
        const std::optional<QString> biasText = AttributeText(element, biasName);
        bias = biasText ? ToInt16(*biasText) : static_cast<int16_t>(CurrentTimeZoneBias());
    }
    const std::shared_ptr<IQVDate> date = NewDate();
    date->SetValue(value);
    date->SetBias(bias);
    return date;
}

// Goes through the setters, so each changed value clears the saved flag. Absent attributes, dates
// included, leave the current values, unlike ApplyInitialize, which empties a date slot whose
// attribute is absent.
void CollectionQuery::ApplyXml(pugi::xml_node element) {
    const XmlCriteria c = ReadCriteria(element, [&](const char* date, const char* bias) {
        return ReadDateAttribute(element, date, bias);
    });
    if (c.isNameSearch) SetIsNameSearch(*c.isNameSearch);
    if (c.nameComparison) SetNameComparison(*c.nameComparison);
    if (c.nameTarget) SetNameTarget(*c.nameTarget);
    if (c.isOwnersNameSearch) SetIsOwnersNameSearch(*c.isOwnersNameSearch);
    if (c.ownersNameComparison) SetOwnersNameComparison(*c.ownersNameComparison);
    if (c.ownersNameTarget) SetOwnersNameTarget(*c.ownersNameTarget);
    if (c.isCreationDateSearch) SetIsCreationDateSearch(*c.isCreationDateSearch);
    if (c.creationDateComparison) SetCreationDateComparison(*c.creationDateComparison);
    // An element without a date attribute leaves that date as it is.
    if (c.creationDate) SetCreationDateTarget(*c.creationDate);
    if (c.isModifiedDateSearch) SetIsModifiedDateSearch(*c.isModifiedDateSearch);
    if (c.modifiedDateComparison) SetModifiedDateComparison(*c.modifiedDateComparison);
    if (c.modifiedDate) SetModifiedDateTarget(*c.modifiedDate);
}

// The date objects are fetched first, which creates them if the slots are empty, so the
// dereferences below always have an object.
void CollectionQuery::XMLAppendData(pugi::xml_node parent, const QString& /*mode*/) {
    const std::shared_ptr<IQVDate> creationDate = CreationDateTarget();
    const std::shared_ptr<IQVDate> modifiedDate = ModifiedDateTarget();
    pugi::xml_node element = AppendElement(parent, "collectionQuery");
    // A zero date is written as an empty attribute with no bias attribute.
    const auto setDate = [&](const char* dateName, const char* biasName, IQVDate& date) {
        const QDateTime value = date.Value();
        const bool none = IsZeroDate(value);
        SetAttribute(element, dateName, none ? QString() : FormatDateText(value));
        if (!none) SetAttribute(element, biasName, QString::number(date.Bias()));
    };
    SetAttribute(element, "isNameSearch", XMLBooleanString(mIsNameSearch));
    SetAttribute(element, "nameComparison", mNameComparison);
    SetAttribute(element, "nameTarget", mNameTarget);
    SetAttribute(element, "isOwnersNameSearch", XMLBooleanString(mIsOwnersNameSearch));
    SetAttribute(element, "OwnersNameComparison", mOwnersNameComparison);
    SetAttribute(element, "OwnersNameTarget", mOwnersNameTarget);
    SetAttribute(element, "isCreationDateSearch", XMLBooleanString(mIsCreationDateSearch));
    SetAttribute(element, "creationDateComparison", mCreationDateComparison);
    setDate("creationDateTarget", "creationTimeZoneBias", *creationDate);
    SetAttribute(element, "isModifiedDateSearch", XMLBooleanString(mIsModifiedDateSearch));
    SetAttribute(element, "modifiedDateComparison", mModifiedDateComparison);
    setDate("modifiedDateTarget", "modifiedTimeZoneBias", *modifiedDate);
}

// Criteria come in a fixed order: name, owner, creation date, modification date. Name and owner
// are row conditions (selectsKeys false); the dates are SELECTs of keys from QV_collection_facts.
std::vector<CollectionQuery::Criterion> CollectionQuery::ActiveCriteria(
    IQVDatabase& database, const QString& nameColumn, const QString& ownerColumn) {
    const auto pattern = [&](const QString& comparison, const QString& target, bool flag,
                             const char* criterion) {
        // An empty literal is how NamePatternLiteral reports an unknown comparison word; the flag
        // differs between the name and owner criteria.
        const QString literal = NamePatternLiteral(database, comparison, target, flag);
        if (literal.isEmpty()) throw UnknownComparison(comparison, criterion);
        return literal;
    };
    // The collections whose fact column falls on the date as compared.
    const auto factsSelect = [&](const QString& column, const QString& comparison, IQVDate& date,
                                 const char* criterion) {
        // Validation happens before any SQL is issued, so an unknown date word raises even when
        // other criteria are valid.
        const QString condition = DateCondition(database, column, comparison, StartInstant(date));
        if (condition.isEmpty()) throw UnknownComparison(comparison, criterion);
        return Criterion{
            QStringLiteral("SELECT collection_key FROM QV_collection_facts WHERE ") + condition,
            true};
    };

    std::vector<Criterion> criteria;
    if (mIsNameSearch) {
        // Both sides are compared in the database's lower case: LOWER(column) LIKE pattern.
        criteria.push_back({database.LowerCaseFunction() + QLatin1Char('(') + nameColumn +
                            QStringLiteral(") LIKE ") +
                            pattern(mNameComparison, mNameTarget, true, "name")});
    }
    if (mIsOwnersNameSearch) {
        // The owner is matched through collections of the framework's owner type whose lowercased
        // name fits the pattern. The condition tests ownerColumn against their owner_key values,
        // so it stays a row condition.
        criteria.push_back(
            {ownerColumn + QStringLiteral(" IN") +
             QStringLiteral(" (SELECT owner_key FROM ELN_collections") +
             QStringLiteral(" WHERE collection_type_key = ") +
             QString::number(Framework().OwnerCollectionTypeKey()) + QStringLiteral(" AND ") +
             database.LowerCaseFunction() + QStringLiteral("(name) LIKE ") +
             pattern(mOwnersNameComparison, mOwnersNameTarget, false, "owner's name") +
             QStringLiteral(")")});
    }
    // The first version of each collection (lowest key) is its creation; its modification is
    // its latest version that is not a state transition. The host keeps both dates per
    // collection in QV_collection_facts, in step with the versions (docs/host-schema.md): the
    // same collections as the first and latest version of every collection grouped anew.
    if (mIsCreationDateSearch) {
        // Dereferencing is safe here because CreationDateTarget creates the object on first use.
        criteria.push_back(factsSelect(QStringLiteral("created"), mCreationDateComparison,
                                       *CreationDateTarget(), "creation date"));
    }
    if (mIsModifiedDateSearch) {
        criteria.push_back(factsSelect(QStringLiteral("modified"), mModifiedDateComparison,
                                       *ModifiedDateTarget(), "modification date"));
    }
    return criteria;
}

void CollectionQuery::SetClause(IQVCommand& /*command*/, QString& clause) {
    const std::shared_ptr<IQVDatabase> database = Database();
    // Only the set-operator kind builds INTERSECT chains; every other kind uses one SELECT with
    // AND.
    const bool setOperators = database->DatabaseKind() == kDatabaseKindSetOperators;
    // The name column is qualified because the owner subquery also reads ELN_collections.
    const std::vector<Criterion> criteria = ActiveCriteria(
        *database, QStringLiteral("ELN_collections.name"), QStringLiteral("owner_key"));
    // A date and no other criterion: the facts' keys themselves, in every kind. The engine takes
    // only real collections (or their sections) whose key is in the clause, so the hits are those
    // of the SELECT on ELN_collections around it, which SQLite would build as a second temporary
    // B-tree of every matching key.
    if (criteria.size() == 1 && criteria.front().selectsKeys) {
        // Example: only the creation date is on, so the clause is "SELECT collection_key FROM
        // QV_collection_facts WHERE created >= … AND created < …", with no wrapper. With no
        // criterion on, the loop below leaves the clause empty.
        clause = criteria.front().text;
        return;
    }
    QString text;
    // Kind 1 chains one SELECT per criterion with INTERSECT; any other kind joins conditions
    // with AND inside one SELECT on ELN_collections.
    for (const Criterion& criterion : criteria) {
        // Example with name and creation date: "SELECT section_set_key FROM ELN_collections WHERE
        // lower(ELN_collections.name) LIKE … INTERSECT SELECT collection_key FROM
        // QV_collection_facts WHERE …". Each row condition gets its own prefix; each key SELECT
        // stands alone.
        if (setOperators) {
            if (!text.isEmpty()) text += QStringLiteral(" INTERSECT ");
            if (!criterion.selectsKeys) text += kCollectionSelect;
            text += criterion.text;
            continue;
        }
        // The same two criteria here give "SELECT section_set_key FROM ELN_collections WHERE
        // lower(…) LIKE … AND section_set_key IN (SELECT collection_key …)".
        text += text.isEmpty() ? kCollectionSelect : QStringLiteral(" AND ");
        text += criterion.ConditionOn(QStringLiteral("section_set_key"));
    }
    clause = text;
}

// Uses the same criteria as SetClause on the row's own columns. Date criteria become
// "row.section_set_key IN (…)", and no criterion gives the empty text.
QString CollectionQuery::RowCondition(const QString& row) {
    QStringList conditions;
    for (const Criterion& criterion : ActiveCriteria(*Database(), row + QStringLiteral(".name"),
                                                     row + QStringLiteral(".owner_key"))) {
        conditions << criterion.ConditionOn(row + QStringLiteral(".section_set_key"));
    }
    return conditions.join(QStringLiteral(" AND "));
}

namespace {

// The columns of a criteria row, in the order its values are given.
const char* const kCriteriaColumns[] = {"is_name_search",
                                        "name_comparison",
                                        "name_target",
                                        "is_owners_name_search",
                                        "owners_name_comparison",
                                        "owners_name_target",
                                        "is_creation_date_search",
                                        "creation_date_comparison",
                                        "creation_date_target",
                                        "creation_target_time_zone_bias",
                                        "is_modified_date_search",
                                        "modified_date_comparison",
                                        "modified_date_target",
                                        "modified_target_time_zone_bias"};
// Must equal the entries of kCriteriaColumns and the places StoreCriteria adds before the two
// keys: 4 booleans, 4 comparisons, 2 targets and 2 dates of 2 places each, 14 in all.
constexpr int kCriteriaColumnCount = 14;

// The values of a criteria row as parameters of a command. Each value is a parameter whose
// marker takes its place; empty targets and absent dates take the text NULL instead and add no
// parameter, so markers and parameters stay in order.
class RowValues {
public:
    // Holds references only; it must not outlive the database or the command it fills.
    RowValues(IQVDatabase& database, IQVCommand& command)
        : mDatabase(database), mCommand(command) {}

    // The parameter and its marker are recorded together, so the position of a marker in Places
    // matches the order parameters were added to the command.
    void Add(const char* name, int32_t type, int32_t size, const QVariant& value) {
        const QString parameter = QString::fromLatin1(name);
        mCommand.AddParameter(parameter, type, size, value);
        mPlaces << mDatabase.ParameterMarker(parameter);
    }
    // Database kinds with set operators or subqueries get the flag as an integer parameter, the
    // others as a boolean, with the value converted by the database.
    void AddBoolean(const char* name, bool value) {
        const int32_t kind = mDatabase.DatabaseKind();
        const bool integer = kind == kDatabaseKindSetOperators || kind == kDatabaseKindSubqueries;
        Add(name, integer ? kParamInteger : kParamBoolean, 0, mDatabase.DatabaseValue(value));
    }
    void AddText(const char* name, const QString& value) {
        // The size is the text's character count.
        Add(name, kParamWideText, static_cast<int32_t>(value.size()), value);
    }
    void AddTarget(const char* name, const QString& value) {
        // An empty target is stored as NULL and adds a place but no parameter.
        if (value.isEmpty()) {
            mPlaces << QStringLiteral("NULL");
        } else {
            AddText(name, value);
        }
    }
    void AddDate(const char* dateName, const char* biasName, IQVDate& date) {
        const QDateTime value = date.Value();
        // No date: both the date and bias columns get NULL, two places and no parameters.
        if (IsZeroDate(value)) {
            mPlaces << QStringLiteral("NULL") << QStringLiteral("NULL");
            return;
        }
        // Stored as UTC = local + bias, so local 12:00 with bias −120 becomes 10:00, which
        // ReadStoredDate reverses.
        Add(dateName, kParamDate, 8, AddMinutes(value, date.Bias()));
        Add(biasName, kParamInteger, 0, static_cast<int32_t>(date.Bias()));
    }

    // The marker or NULL of each value, in order.
    const QStringList& Places() const { return mPlaces; }

private:
    // The database, which supplies the kind, value conversion and marker syntax.
    IQVDatabase& mDatabase;
    // The command that receives every parameter.
    IQVCommand& mCommand;
    // One entry per column value in call order, a marker or the literal NULL.
    QStringList mPlaces;
};

// The criteria columns, then the row's keys.
QString InsertStatement(const QStringList& places) {
    // The places must be the 14 criteria values followed by the section and field keys, in
    // kCriteriaColumns order.
    QStringList columns;
    for (const char* column : kCriteriaColumns) columns << QString::fromLatin1(column);
    return QStringLiteral("INSERT INTO ELN_collection_queries(") +
           columns.join(QStringLiteral(", ")) + QStringLiteral(", section_key, field_key)") +
           QStringLiteral(" VALUES(") + places.join(QStringLiteral(", ")) + QStringLiteral(" )");
}

// Pairs column i with places[i] and reads the two keys from places 14 and 15; fewer places would
// index past the list.
QString UpdateStatement(const QStringList& places) {
    QString statement = QStringLiteral("UPDATE ELN_collection_queries SET ");
    for (int i = 0; i < kCriteriaColumnCount; ++i) {
        if (i > 0) statement += QStringLiteral(", ");
        statement += QString::fromLatin1(kCriteriaColumns[i]) + QStringLiteral(" = ") + places[i];
    }
    return statement + QStringLiteral(" WHERE section_key = ") + places[kCriteriaColumnCount] +
           QStringLiteral(" AND field_key = ") + places[kCriteriaColumnCount + 1];
}

}  // namespace

// Writes exactly one row per section and field key: the existing row is updated, otherwise one is
// inserted.
void CollectionQuery::StoreCriteria() {
    HandOverToSectionCell();
    const std::shared_ptr<IQVDatabase> database = Database();
    const int32_t sectionKey = SectionKey();
    const int32_t fieldKey = FieldKey();
    const std::shared_ptr<IQVCommand> command = database->NewCommand();
    // A missing command is reported by the method name before any parameter is added.
    if (!command) throw Error::MissingObject(QStringLiteral("IQVDatabase.NewCommand"));

    RowValues values(*database, *command);
    values.AddBoolean(":isNameSearch", mIsNameSearch);
    values.AddText(":nameComparison", mNameComparison);
    values.AddTarget(":nameTarget", mNameTarget);
    values.AddBoolean(":isOwnersNameSearch", mIsOwnersNameSearch);
    values.AddText(":ownersNameComparison", mOwnersNameComparison);
    values.AddTarget(":ownersNameTarget", mOwnersNameTarget);
    values.AddBoolean(":isCreationDateSearch", mIsCreationDateSearch);
    values.AddText(":creationDateComparison", mCreationDateComparison);
    values.AddDate(":creationDateTarget", ":creationTargetTimeZoneBias", *CreationDateTarget());
    values.AddBoolean(":isModifiedDateSearch", mIsModifiedDateSearch);
    values.AddText(":modifiedDateComparison", mModifiedDateComparison);
    values.AddDate(":modifiedDateTarget", ":modifiedTargetTimeZoneBias", *ModifiedDateTarget());
    // The keys come last so that they fill places 14 and 15, which both statement builders expect.
    values.Add(":sKey", kParamInteger, 0, sectionKey);
    values.Add(":fKey", kParamInteger, 0, fieldKey);

    const QString sKey = database->ParameterMarker(QStringLiteral(":sKey"));
    const QString fKey = database->ParameterMarker(QStringLiteral(":fKey"));
    // The count query binds its own copies of the keys and does not use the command being filled.
    const QVariant count = database->ParameterQueryValue(
        QStringLiteral("SELECT COUNT(1) FROM ELN_collection_queries") +
            QStringLiteral(" WHERE section_key = ") + sKey + QStringLiteral(" AND field_key = ") +
            fKey,
        {{QStringLiteral(":sKey"), sectionKey}, {QStringLiteral(":fKey"), fieldKey}});
    // A count of zero means no row exists yet for this section and field, so the row is inserted;
    // any other count updates.
    command->SetCommandText(count.toLongLong() == 0 ? InsertStatement(values.Places())
                                                    : UpdateStatement(values.Places()));
    database->ExecuteCommand(*command);
}

}  // namespace qvsearch
