/*
 * Builds a seed-driven test notebook: users and groups, collection types with a cycle of states
 * and transitions, people as owner collections, ordinary collections, dated versions, sections and
 * grants. Every row of every table takes its key from one counter starting at kFirstKey, so keys
 * are unique across tables and rise in creation order. All choices come from one OracleRandom
 * seeded with mSeed and are drawn in a fixed order, so moving a step changes every later draw.
 * Names mix case, non-ASCII letters, quotes, backslashes, '%' and '_', so text criteria meet these
 * as literal characters.
 */
#include "oracle/NotebookGenerator.h"

#include <algorithm>
#include <vector>

#include "oracle/OracleRandom.h"

namespace qvsearch::oracle {
namespace {

// A collection type to create: its name and its state names, with positions counted from 1 in list
// order.
struct TypePlan {
    const char* name;
    std::vector<const char*> states;  // in position order
};

// Protocol has no states and so gets no transition types.
const std::vector<TypePlan>& TypePlans() {
    static const std::vector<TypePlan> plans = {
        {"Experiment", {"Draft", "In Review", "Signed", "Ärchived"}},
        {"Notebook Page", {"Open", "Closed"}},
        {"Sample_Log", {"new", "in_use", "100% done"}},
        {"Protocol", {}},
        {"Stüdy 50%", {"Planned", "Running", "Ended"}},
    };
    return plans;
}

// The first four names double as the users' last names in login order, so their order matters.
const std::vector<QString>& PersonNames() {
    static const std::vector<QString> names = {
        QStringLiteral("Müller"),
        QStringLiteral("O'Brien"),
        QStringLiteral("Øster"),
        QStringLiteral("Smith"),
        QStringLiteral("smith_jr"),
        QStringLiteral("de la Cruz"),
        QStringLiteral("Ünal"),
        QStringLiteral("Back\\slash"),
        QStringLiteral("Percent%"),
        QStringLiteral("Ängström"),
        QStringLiteral("MÜLLER-Lüdenscheidt"),
    };
    return names;
}

// Pairs such as 'ÉCOLE' and 'école', 'ab' and 'aXb', or '100% pure' and '50%_off' make case
// folding and wildcards decide whether criteria match these names.
const std::vector<QString>& NameWords() {
    static const std::vector<QString> words = {
        QStringLiteral("Äpfel"),
        QStringLiteral("Öl-Analyse"),
        QStringLiteral("Übersicht"),
        QStringLiteral("Straße"),
        QStringLiteral("Crème brûlée"),
        QStringLiteral("naïve Probe"),
        QStringLiteral("Дом"),
        QStringLiteral("Ωmega"),
        QStringLiteral("O'Brien Assay"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("100% pure"),
        QStringLiteral("50%_off"),
        QStringLiteral("batch_7"),
        QStringLiteral("a_b test"),
        QStringLiteral("Zürich"),
        QStringLiteral("Titration"),
        QStringLiteral("Synthese"),
        QStringLiteral("PCR run"),
        QStringLiteral("ÉCOLE"),
        QStringLiteral("école"),
        QStringLiteral("Ångström"),
        QStringLiteral("C:\\data\\x"),
        QStringLiteral("ab"),
        QStringLiteral("aXb"),
    };
    return words;
}

// Draws from the calendar's midnight list, then from its instant list, and otherwise takes a
// random second of a random day counted from a fixed start day.
QDateTime RandomInstant(OracleRandom& random, const OracleCalendar& calendar) {
    if (random.Chance(35)) return random.Pick(calendar.Midnights());
    if (random.Chance(40)) return random.Pick(calendar.Instants());
    const QDate day = QDate(2023, 1, 1).addDays(random.Int(0, 900));
    return OracleCalendar::Utc(day, QTime(0, 0).addSecs(static_cast<int>(random.Int(0, 86399))));
}

}  // namespace

NotebookGenerator::NotebookGenerator(uint64_t seed, int collectionCount)
    : mSeed(seed), mCollectionCount(collectionCount) {}

Notebook NotebookGenerator::Generate() const {
    OracleRandom random(mSeed);
    Notebook notebook;
    // One counter serves all tables, so the order of use below fixes every key.
    int32_t nextKey = kFirstKey;

    // Users and groups: grantee keys share one key space.
    const std::vector<QString> logins = {QStringLiteral("ada"), QStringLiteral("ben"),
                                         QStringLiteral("chloé"), QStringLiteral("dmitri")};
    // Each user is one of the people below by last name: the host makes that person the owner
    // of what the user creates.
    for (size_t i = 0; i < logins.size(); ++i) {
        const int32_t key = nextKey++;
        notebook.users[key] = Notebook::User{key, logins[i], PersonNames()[i]};
    }
    for (const char* group : {"Chemists", "Biologists"}) {
        notebook.groups[nextKey++] = QString::fromUtf8(group);
    }
    for (const auto& [groupKey, name] : notebook.groups) {
        for (const auto& [userKey, user] : notebook.users) {
            // Each user joins each group independently, so a user may belong to no group, one
            // group or both.
            if (random.Chance(45)) notebook.groupMembers.insert({groupKey, userKey});
        }
    }

    // Collection types with their states and transition types; the owner type last.
    std::vector<int32_t> typeKeys;
    // Creates the type row as its own type, then its states with positions from 1, then one
    // transition per state.
    const auto addType = [&](const QString& name, const std::vector<const char*>& states) {
        const int32_t typeKey = nextKey++;
        notebook.collections[typeKey] = Notebook::Collection{typeKey, typeKey, name, 0};
        std::vector<int32_t> stateKeys;
        for (size_t i = 0; i < states.size(); ++i) {
            const int32_t stateKey = nextKey++;
            notebook.states[stateKey] = Notebook::State{
                stateKey, typeKey, QString::fromUtf8(states[i]), static_cast<int32_t>(i + 1)};
            stateKeys.push_back(stateKey);
        }
        for (size_t i = 0; i < stateKeys.size(); ++i) {
            const int32_t transitionKey = nextKey++;
            // The transitions form a cycle: each transition leaves the state before its target,
            // and the first leaves the last state. So Open and Closed give 'to Open' from Closed
            // and 'to Closed' from Open, and a single state would get a transition to itself.
            const std::optional<int32_t> source =
                i == 0 ? std::optional<int32_t>(stateKeys.back()) : stateKeys[i - 1];
            notebook.transitionTypes[transitionKey] = Notebook::TransitionType{
                transitionKey, typeKey, QStringLiteral("to ") + QString::fromUtf8(states[i]),
                source, stateKeys[i]};
        }
        return typeKey;
    };
    for (const TypePlan& plan : TypePlans()) {
        typeKeys.push_back(addType(QString::fromUtf8(plan.name), plan.states));
    }
    // The owner type is created last, so typeKeys holds only the planned types and ordinary
    // collections never get type Person.
    notebook.ownerTypeKey = addType(QStringLiteral("Person"), {"Active", "Retired"});

    // People: owner collections named by last name. Most own themselves; a few are owned by
    // someone else, which the owner criterion must follow as stored.
    std::vector<int32_t> people;
    for (const QString& lastName : PersonNames()) {
        const int32_t key = nextKey++;
        // A person starts as its own owner.
        notebook.collections[key] = Notebook::Collection{key, notebook.ownerTypeKey, lastName, key};
        people.push_back(key);
    }
    for (size_t i = 0; i < people.size(); ++i) {
        if (random.Chance(20)) {
            // The new owner may be the person itself.
            notebook.collections[people[i]].ownerKey = random.Pick(people);
        }
    }
    for (const int32_t typeKey : typeKeys) {
        // Type rows are owned by the first person.
        notebook.collections[typeKey].ownerKey = people.front();
    }
    notebook.collections[notebook.ownerTypeKey].ownerKey = people.front();

    // Ordinary collections.
    std::vector<int32_t> ordinary;
    for (int i = 0; i < mCollectionCount; ++i) {
        const int32_t key = nextKey++;
        QString name = random.Pick(NameWords());
        if (random.Chance(50)) name += QStringLiteral(" %1").arg(random.Int(1, 30));
        if (random.Chance(15)) name = name.toUpper();
        if (random.Chance(10)) name += QStringLiteral(" ") + random.Pick(NameWords());
        notebook.collections[key] =
            Notebook::Collection{key, random.Pick(typeKeys), name, random.Pick(people)};
        ordinary.push_back(key);
    }

    // Versions: a creation version, then edits and state transitions at later instants. People
    // get a creation version too; a few ordinary collections have none at all.
    std::vector<int32_t> userKeys;
    for (const auto& [key, user] : notebook.users) userKeys.push_back(key);
    // Every person gets versions, while an ordinary collection is left without any when Chance(4)
    // succeeds.
    std::vector<int32_t> withVersions = people;
    for (const int32_t key : ordinary) {
        if (!random.Chance(4)) withVersions.push_back(key);
    }
    // Version keys follow their dates within a collection, as the host writes them; across
    // collections the keys interleave.
    struct PlannedVersion {
        QDateTime date;
        int32_t collectionKey;
        std::optional<int32_t> transition;
        std::optional<QString> annotation;
        bool required;
    };
    std::vector<PlannedVersion> planned;
    for (const int32_t collectionKey : withVersions) {
        const int32_t typeKey = notebook.collections[collectionKey].typeKey;
        std::vector<int32_t> transitions;
        for (const auto& [key, transition] : notebook.transitionTypes) {
            if (transition.typeKey == typeKey) transitions.push_back(key);
        }
        std::vector<QDateTime> dates;
        // At least one date is drawn, so each listed collection has a creation version.
        const int count = 1 + static_cast<int>(random.Int(0, 5));
        for (int i = 0; i < count; ++i) dates.push_back(RandomInstant(random, mCalendar));
        std::sort(dates.begin(), dates.end());
        for (size_t i = 1; i < dates.size(); ++i) {
            // Makes the dates strictly increasing within the collection: two versions drawn at the
            // same midnight become 00:00:00 and 00:00:01.
            if (dates[i] <= dates[i - 1]) dates[i] = dates[i - 1].addSecs(1);
        }
        for (size_t i = 0; i < dates.size(); ++i) {
            PlannedVersion version{dates[i], collectionKey, std::nullopt, std::nullopt, false};
            // The first version is the creation and is never a transition. Types without states,
            // like Protocol, get no transitions at all.
            if (i > 0 && !transitions.empty() && random.Chance(50)) {
                version.transition = random.Pick(transitions);
            }
            version.required = random.Chance(20);
            const int64_t annotationKind = random.Int(0, 9);
            // Values of 7 and up give a text annotation, 5 and 6 a present but empty one, and
            // lower values none, which Notebook keeps apart from the empty text.
            if (annotationKind >= 7) {
                version.annotation = QStringLiteral("checked by %1").arg(random.Int(1, 9));
            } else if (annotationKind >= 5) {
                version.annotation = QString(QLatin1String(""));
            }
            planned.push_back(version);
        }
    }
    // Interleave collections while keeping each collection's own versions in date order.
    std::stable_sort(
        planned.begin(), planned.end(),
        [](const PlannedVersion& a, const PlannedVersion& b) { return a.date < b.date; });
    // Stable sorting keeps equal instants in planning order, and each collection's dates are
    // already strictly increasing. So the keys assigned here rise with date inside every
    // collection.
    for (const PlannedVersion& plan : planned) {
        const int32_t key = nextKey++;
        notebook.versions[key] = Notebook::Version{key,
                                                   plan.collectionKey,
                                                   plan.date,
                                                   random.Pick(userKeys),
                                                   plan.transition,
                                                   plan.annotation,
                                                   plan.required};
    }

    // Sections: some collections have none, some sections are deleted.
    for (const int32_t collectionKey : ordinary) {
        // VersionsOf returns key order, so front is the creation version and back is the latest.
        const std::vector<const Notebook::Version*> versions = notebook.VersionsOf(collectionKey);
        const int count = static_cast<int>(random.Int(0, 4));
        for (int i = 0; i < count; ++i) {
            const int32_t key = nextKey++;
            Notebook::Section section{key, collectionKey,
                                      versions.empty() ? 0 : versions.front()->key, std::nullopt};
            if (random.Chance(20)) {
                // A deleted section is deleted by the collection's latest version, which is its
                // creation version when there is only one; without versions the deleting key is 1.
                section.versionDeleted = versions.empty() ? 1 : versions.back()->key;
            }
            notebook.sections[key] = section;
        }
    }
    for (const int32_t person : people) {
        if (random.Chance(30)) {
            const int32_t key = nextKey++;
            // People may get one section, always with created version 0.
            notebook.sections[key] = Notebook::Section{key, person, 0, std::nullopt};
        }
    }

    // Grants: to users directly and to groups, each collection to a random part of them.
    for (const auto& [key, collection] : notebook.collections) {
        // Type rows get no grants. Each real collection is granted to each user and to each group
        // independently.
        if (notebook.IsTypeRow(collection)) continue;
        for (const auto& [userKey, user] : notebook.users) {
            if (random.Chance(35)) notebook.grants.insert({key, userKey});
        }
        for (const auto& [groupKey, group] : notebook.groups) {
            if (random.Chance(25)) notebook.grants.insert({key, groupKey});
        }
    }
    return notebook;
}

}  // namespace qvsearch::oracle
