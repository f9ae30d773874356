#include "oracle/SearchStep.h"

#include <sstream>

namespace qvsearch::oracle {
namespace {

const char* BooleanWord(bool value) { return value ? "true" : "false"; }

QString DateText(const std::optional<LocalDate>& date) {
    // The date is shown in local time; a missing date gives an empty string.
    return date ? date->local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

void SetText(pugi::xml_node node, const char* name, const QString& value) {
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

void SetDate(pugi::xml_node node, const char* dateName, const char* biasName,
             const std::optional<LocalDate>& date) {
    SetText(node, dateName, DateText(date));
    // The bias attribute is written only with a date, so an empty date target has no bias.
    if (date) node.append_attribute(biasName).set_value(date->bias);
}

const char* EngineName(bool sectionSearch) {
    return sectionSearch ? "section search" : "collection search";
}

}  // namespace

// These are the words the editing controls offer; the product rejects any other word.
QString ComparisonWord(TextComparison comparison) {
    switch (comparison) {
        case TextComparison::kContains:
            return QStringLiteral("contains");
        case TextComparison::kIs:
            return QStringLiteral("is");
        case TextComparison::kStartsWith:
            return QStringLiteral("starts with");
        case TextComparison::kEndsWith:
            return QStringLiteral("ends with");
    }
    // Reached only by an enum value outside the listed ones, which gives an empty word.
    return {};
}

QString ComparisonWord(DateComparison comparison) {
    switch (comparison) {
        case DateComparison::kIs:
            return QStringLiteral("is");
        case DateComparison::kIsBefore:
            return QStringLiteral("is before");
        case DateComparison::kIsAfter:
            return QStringLiteral("is after");
    }
    return {};
}

// Every attribute is written whether or not its criterion is on, so a cell always holds a whole
// query. The owner attribute names start with a capital letter, the same spelling OracleTest's raw
// cases use.
pugi::xml_node AppendCollectionQueryXml(pugi::xml_node parent, const CollectionCriteria& c) {
    pugi::xml_node node = parent.append_child("collectionQuery");
    node.append_attribute("isNameSearch").set_value(BooleanWord(c.name.on));
    SetText(node, "nameComparison", ComparisonWord(c.name.comparison));
    SetText(node, "nameTarget", c.name.target);
    node.append_attribute("isOwnersNameSearch").set_value(BooleanWord(c.owner.on));
    SetText(node, "OwnersNameComparison", ComparisonWord(c.owner.comparison));
    SetText(node, "OwnersNameTarget", c.owner.target);
    node.append_attribute("isCreationDateSearch").set_value(BooleanWord(c.created.on));
    SetText(node, "creationDateComparison", ComparisonWord(c.created.comparison));
    SetDate(node, "creationDateTarget", "creationTimeZoneBias", c.created.target);
    node.append_attribute("isModifiedDateSearch").set_value(BooleanWord(c.modified.on));
    SetText(node, "modifiedDateComparison", ComparisonWord(c.modified.comparison));
    SetDate(node, "modifiedDateTarget", "modifiedTimeZoneBias", c.modified.target);
    return node;
}

pugi::xml_node AppendStateQueryXml(pugi::xml_node parent, const StateCriterion& criterion) {
    pugi::xml_node node = parent.append_child("stateQuery");
    node.append_attribute("isSearch").set_value(BooleanWord(criterion.on));
    SetText(node, "nameComparison", ComparisonWord(criterion.comparison));
    SetText(node, "targetName", criterion.target);
    // A state criterion without a date gets an empty targetDate and no timeZoneBias attribute.
    SetDate(node, "targetDate", "timeZoneBias", criterion.date);
    return node;
}

pugi::xml_node AppendTypeQueryXml(pugi::xml_node parent, const TypeCriterion& criterion) {
    pugi::xml_node node = parent.append_child("collectionTypeQuery");
    node.append_attribute("isSearch").set_value(BooleanWord(criterion.on));
    SetText(node, "nameComparison", ComparisonWord(criterion.comparison));
    SetText(node, "targetName", criterion.target);
    return node;
}

pugi::xml_node AppendJoinTypeXml(pugi::xml_node parent, int32_t joinType) {
    pugi::xml_node node = parent.append_child("joinType");
    node.append_attribute("value").set_value(joinType);
    return node;
}

QString XmlText(pugi::xml_node node) {
    std::ostringstream out;
    // format_raw prints the element on one line, without indentation, so it fits in one report
    // line.
    node.print(out, "", pugi::format_raw);
    return QString::fromStdString(out.str());
}

// For join types 0 to 6 the result always differs from the input; for example, 2 gives 5 and 5
// gives 1.
int32_t DecoyJoinType(int32_t joinType) { return (joinType + 3) % 7; }

QString Describe(const SearchStep& step, const std::vector<FormLayout>& layouts) {
    QString text =
        QStringLiteral("%1, join type %2%3, layout %4")
            .arg(QLatin1String(EngineName(step.sectionSearch)))
            .arg(step.joinType)
            .arg(step.byCommand ? QStringLiteral(" (sent as a search command)") : QString())
            .arg(step.layout);
    // The layout is checked to be in range before it is used, so a step with a bad layout can
    // still be described.
    if (step.layout >= 0 && static_cast<size_t>(step.layout) < layouts.size()) {
        const FormLayout& layout = layouts[static_cast<size_t>(step.layout)];
        if (layout.unannotated) text += QStringLiteral(" (unannotated field)");
        if (layout.domain) {
            QStringList keys;
            for (const int32_t key : *layout.domain) keys << QString::number(key);
            text += QStringLiteral(" (domain field: [%1])").arg(keys.join(QStringLiteral(", ")));
        }
    }
    text += QLatin1Char('\n');
    for (size_t i = 0; i < step.sections.size(); ++i) {
        const FormSection& section = step.sections[i];
        pugi::xml_document document;
        pugi::xml_node root = document.append_child("section");
        if (i == 0) {
            // This mirrors PrepareForm, so a command step shows the decoy value its join type cell
            // really holds.
            AppendJoinTypeXml(root, step.byCommand ? DecoyJoinType(step.joinType) : step.joinType);
        }
        for (const CollectionCriteria& criteria : section.collection) {
            AppendCollectionQueryXml(root, criteria);
        }
        AppendStateQueryXml(root, section.state);
        AppendTypeQueryXml(root, section.type);
        // Sections are numbered from 1, like the names PrepareForm gives them.
        text += QStringLiteral("  section %1: %2\n").arg(i + 1).arg(XmlText(root));
    }
    return text;
}

}  // namespace qvsearch::oracle
