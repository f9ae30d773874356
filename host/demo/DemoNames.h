#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qvsearch::host {

class DemoRandom;

// A person of the demo notebook.
struct DemoPerson {
    QString firstName;
    QString lastName;
    QString login;  // unique, ASCII
};

// The texts the demo notebook is written with: people, group, type, collection, section and
// annotation names. The catalogues hold what searches must cope with: non-ASCII letters,
// apostrophes, double quotes, percent signs and underscores.
class DemoNames {
public:
    // The people of a notebook with count users; the first ones are always the same named
    // people (O'Brien among them), the others are drawn from first and last names.
    static std::vector<DemoPerson> People(int32_t count, DemoRandom& random);

    static QStringList GroupNames();

    // The name of a new collection of a lab type ("Experiment", "Synthesis", "Assay",
    // "Protocol"); serial makes repeated topics distinguishable, year is the creation year.
    static QString CollectionName(const QString& typeName, int32_t serial, int32_t year,
                                  DemoRandom& random);

    // Section types holding notebook content, and a section name for one of them.
    static QStringList ContentSectionTypes();
    static QString SectionName(const QString& sectionType, DemoRandom& random);

    static QString Annotation(DemoRandom& random);
    static QString EditDescription(const QString& sectionName);

    // An ASCII login from a person's names: "Siobhán O'Brien" -> "sobrien".
    static QString Login(const QString& firstName, const QString& lastName);
};

}  // namespace qvsearch::host
