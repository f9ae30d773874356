#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace qvsearch::oracle {

// One search of a random sequence, as the user would fill in the form: criteria per form
// section, the join with the previous hits, and which engine runs it.

enum class TextComparison { kContains, kIs, kStartsWith, kEndsWith };
enum class DateComparison { kIs, kIsBefore, kIsAfter };

// The comparison words the editing controls offer.
QString ComparisonWord(TextComparison comparison);
QString ComparisonWord(DateComparison comparison);

// A local wall-clock date-time and the bias the user gave with it: UTC = local + bias minutes.
struct LocalDate {
    QDateTime local;  // zone-free (Qt::UTC used as a plain calendar value)
    int32_t bias = 0;
};

struct TextCriterion {
    bool on = false;
    TextComparison comparison = TextComparison::kIs;
    QString target;
};

struct DateCriterion {
    bool on = false;
    DateComparison comparison = DateComparison::kIs;
    std::optional<LocalDate> target;  // always set when on
};

// One collection query cell: four independent switches.
struct CollectionCriteria {
    TextCriterion name;
    TextCriterion owner;
    DateCriterion created;
    DateCriterion modified;
};

// The state as of a day; without a date it means as of the end of the current local day.
struct StateCriterion {
    bool on = false;
    TextComparison comparison = TextComparison::kIs;
    QString target;
    std::optional<LocalDate> date;
};

struct TypeCriterion {
    bool on = false;
    TextComparison comparison = TextComparison::kIs;
    QString target;
};

// The criteria of one section of the form, one per field of the form's section type.
struct FormSection {
    std::array<CollectionCriteria, 2> collection;
    StateCriterion state;
    TypeCriterion type;
};

// Fields of a search form's section type beyond the join type, two collection query fields, a
// state query field and a collection type query field that every layout has. The unannotated
// and domain cells have no switch: when their field is there, every section uses them.
struct FormLayout {
    bool unannotated = false;
    std::optional<std::vector<int32_t>> domain;  // collection type keys, in stored order
};

struct SearchStep {
    bool sectionSearch = false;
    int32_t joinType = 0;
    // Sent as a "search" command whose joinType attribute carries the join type, while the
    // form's join type cell holds a decoy value; otherwise the engine's Search reads the cell.
    bool byCommand = false;
    int32_t layout = 0;  // index into the sequence's layouts
    std::vector<FormSection> sections;
};

// The value the join type cell holds for a step sent as a command: any other join type.
int32_t DecoyJoinType(int32_t joinType);

// The XML forms of the cells that hold these criteria ("collectionQuery", "stateQuery",
// "collectionTypeQuery", "joinType"), appended to parent. Date targets are written local with
// their bias; an absent date is written as the empty text without a bias.
pugi::xml_node AppendCollectionQueryXml(pugi::xml_node parent, const CollectionCriteria& criteria);
pugi::xml_node AppendStateQueryXml(pugi::xml_node parent, const StateCriterion& criterion);
pugi::xml_node AppendTypeQueryXml(pugi::xml_node parent, const TypeCriterion& criterion);
pugi::xml_node AppendJoinTypeXml(pugi::xml_node parent, int32_t joinType);
QString XmlText(pugi::xml_node node);

// Readable one-line-per-section text of a step, for failure messages.
QString Describe(const SearchStep& step, const std::vector<FormLayout>& layouts);

}  // namespace qvsearch::oracle
