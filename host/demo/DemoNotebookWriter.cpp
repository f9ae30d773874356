/*
 * Writes the whole demo notebook into DemoTables in one fixed order: users and groups, collection
 * types with states and transitions, section types and fields, one person collection per user, the
 * lab collections with their histories and grants, and finally the demo searches. Impl assigns
 * collection, version and section keys from running counters. Later steps rely on the key ranges
 * of earlier ones, for example PersonKey and the type keys in LabDomainXml. Each step draws from
 * its own random stream derived from the seed, so the output depends only on the options.
 */
#include "host/demo/DemoNotebookWriter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "host/demo/DemoCalendar.h"
#include "host/demo/DemoCollectionHistory.h"
#include "host/demo/DemoNames.h"
#include "host/demo/DemoRandom.h"
#include "host/demo/DemoSearchCriteria.h"
#include "host/demo/DemoSectionTypes.h"
#include "host/demo/DemoTables.h"
#include "host/demo/DemoWorkflows.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;
// Creates the types, person collections, deactivations and searches, and is the user passed in
// DemoSearchKeys.
constexpr int32_t kAdminUserKey = 1;  // Ada Lovelace set the notebook up

// Independent random streams, so that a change in one part leaves the others as they were.
enum Stream : uint64_t { kPeopleStream = 1, kTimesStream = 2, kLabStream = 3 };

// Each stream seed is the seed times a fixed constant plus the stream number. Different streams of
// one seed therefore start from different seeds.
DemoRandom StreamOf(uint64_t seed, Stream stream) {
    return DemoRandom(seed * 0x9E3779B97F4A7C15ull + stream);
}

}  // namespace

// Holds the running key counters and the lookup tables that each writing step fills for the steps
// after it.
class DemoNotebookWriter::Impl {
public:
    // The user count grows with the notebook but is clamped. 5000 collections give 62 users, 100
    // give 16, and 40000 give 400. The minimum of 16 means all sixteen featured people always
    // exist.
    Impl(const DemoNotebookOptions& options, DemoTables& tables)
        : mOptions(options),
          mTables(tables),
          mUserCount(std::clamp(options.collections / 80, 16, 400)),
          mMidnights(DemoCalendar::DaylightSavingMidnights()) {}

    // The order is required. Collection keys are handed out sequentially, so types must get keys
    // 1..n before person collections reach the keys PersonKey computes. Persons also use the
    // content section type keys, and searches use mFieldKeys and mTypeKeys.
    DemoSearchKeys Write() {
        WritePeopleAndGroups();
        WriteTypes();
        WriteSectionTypes();
        WritePersons();
        WriteLabCollections();
        return WriteSearches();
    }

private:
    // Users take keys 1..mUserCount and groups follow right after. Grants can then hold either
    // kind in one column without a user and a group sharing a key. With 62 users, group 0 is key
    // 63.
    int32_t GroupKey(int32_t group) const { return mUserCount + 1 + group; }
    // Collections are owned by people: owner_key is the key of the owner's person collection
    // (named by last name, owning itself), the collection the owner criterion looks up.
    int32_t PersonKey(int32_t userKey) const {
        // Person collections are created right after the type collections, one per user in user
        // order. User 3 with five types is collection 8.
        return static_cast<int32_t>(DemoWorkflows::Types().size()) + userKey;
    }
    // Pre-increment counters, so every sequence starts at 1.
    int32_t NextVersionKey() { return ++mLastVersion; }
    int32_t NextSectionKey() { return ++mLastSection; }
    int32_t NextCollectionKey() { return ++mLastCollection; }

    // Draws from the people stream: names first, then one Percent per user and a group pick for
    // each user who gets a second group.
    void WritePeopleAndGroups() {
        DemoRandom random = StreamOf(mOptions.seed, kPeopleStream);
        mPeople = DemoNames::People(mUserCount, random);
        for (int32_t i = 0; i < mUserCount; ++i) {
            const DemoPerson& p = mPeople[i];
            mTables.users.Add({i + 1, p.login, p.firstName, p.lastName});
        }
        const QStringList groups = DemoNames::GroupNames();
        mGroupCount = static_cast<int32_t>(groups.size());
        for (int32_t g = 0; g < mGroupCount; ++g) {
            mTables.groups.Add({GroupKey(g), groups[g]});
        }
        // Everyone works in one group; a quarter also in a second one. Nobody is in all of
        // them, so every user sees only part of the notebook.
        for (int32_t i = 0; i < mUserCount; ++i) {
            // Primary groups rotate through the groups by user index, so groups fill evenly. With
            // six groups, users 0 and 6 both land in group 0.
            const int32_t primary = i % mGroupCount;
            mPrimaryGroup.push_back(primary);
            mTables.members.Add({GroupKey(primary), i + 1});
            if (random.Percent(25)) {
                // Adding 1 plus a draw below mGroupCount − 1 before the modulo never lands on the
                // primary group. With six groups and primary 5, the result is one of groups 0–4.
                const auto second =
                    (primary + 1 + static_cast<int32_t>(random.Below(mGroupCount - 1))) %
                    mGroupCount;
                mTables.members.Add({GroupKey(second), i + 1});
            }
        }
    }

    // Each type collection gets its own key as its type, one creation version and its states and
    // transitions. State and transition keys run on across all types rather than restarting per
    // type.
    void WriteTypes() {
        const auto& types = DemoWorkflows::Types();
        int32_t stateKey = 0;
        int32_t transitionKey = 0;
        // Type versions are a week before the first day and one minute apart, so they come before
        // every person and lab version.
        const int64_t setUp = DemoCalendar::FirstDay() - 7 * kDay;
        for (size_t i = 0; i < types.size(); ++i) {
            const DemoCollectionType& type = types[i];
            const int32_t key = NextCollectionKey();
            mTypeKeys.push_back(key);
            mTables.collections.Add({key, key, type.name, PersonKey(kAdminUserKey)});
            mTables.AddVersion(
                key, {NextVersionKey(), setUp + static_cast<int64_t>(i) * 60, kAdminUserKey,
                      std::nullopt, QString(), false, QStringLiteral("Created collection type")});
            std::vector<int32_t> stateKeys;
            for (qsizetype s = 0; s < type.states.size(); ++s) {
                // States are stored with 1-based positions, which is why transitions below look up
                // fromPosition − 1 and toPosition − 1.
                stateKeys.push_back(++stateKey);
                mTables.states.Add({stateKey, key, type.states[s], static_cast<int32_t>(s + 1)});
            }
            std::vector<int32_t> transitionKeys;
            for (const DemoTransition& t : type.transitions) {
                transitionKeys.push_back(++transitionKey);
                // Each transition's from and to states are given as the state keys of this same
                // type.
                mTables.transitions.Add({transitionKey, key, t.name, stateKeys[t.fromPosition - 1],
                                         stateKeys[t.toPosition - 1]});
            }
            // Kept by type index and in the order of type.transitions; this is the order
            // DemoHistorySetup::transitionTypeKeys expects.
            mTransitionKeys.push_back(std::move(transitionKeys));
        }
    }

    // Section type keys are 1-based indexes into DemoSectionTypes::All(). Field keys run across
    // all types, and field positions restart at 1 for each type.
    void WriteSectionTypes() {
        int32_t fieldKey = 0;
        const std::vector<DemoSectionTypes::Type>& defs = DemoSectionTypes::All();
        for (size_t i = 0; i < defs.size(); ++i) {
            const auto typeKey = static_cast<int32_t>(i + 1);
            mTables.sectionTypes.Add({typeKey, QString::fromUtf8(defs[i].name)});
            int32_t position = 0;
            for (const DemoSectionTypes::Field& f : defs[i].fields) {
                ++fieldKey;
                // A field without a class stores a null class name, written as a NULL QVariant.
                const QString className =
                    f.className ? FullClassName(QString::fromLatin1(f.className)) : QString();
                QVariant config;
                // Only domain fields get a configuration, the XML list of lab collection types.
                if (className.endsWith(QLatin1String(".CTypeDomainField"))) {
                    config = LabDomainXml();
                }
                mTables.fields.Add({fieldKey, typeKey, ++position, QString::fromUtf8(f.name),
                                    QString::fromUtf8(f.fieldType),
                                    className.isNull() ? QVariant() : className, config});
                // The map key uses the full class name, or a null QString for fields without a
                // class. WriteSearches later reads the entries of the search form type from here.
                mFieldKeys[{typeKey, className}] = fieldKey;
            }
        }
        // The first kContentTypes definitions are the content section types, so their keys are
        // 1..kContentTypes. mContentTypeKeys[0] is key 1.
        for (int32_t i = 0; i < DemoSectionTypes::kContentTypes; ++i) {
            mContentTypeNames << QString::fromUtf8(defs[i].name);
            mContentTypeKeys.push_back(i + 1);
        }
    }

    // The domain of the search forms: the four lab collection types, stored by key.
    QString LabDomainXml() const {
        QString xml = QStringLiteral("<cTypeDomainField>");
        const auto& types = DemoWorkflows::Types();
        for (size_t i = 0; i < types.size(); ++i) {
            if (types[i].labWeight > 0) {
                // Type i has collection key i + 1 because WriteTypes gave the types the first
                // collection keys in Types() order.
                xml += QStringLiteral("<collectionType key=\"%1\"/>").arg(i + 1);
            }
        }
        return xml + QStringLiteral("</cTypeDomainField>");
    }

    // Grants read access to every group for shared collections such as persons and searches.
    void GrantToAllGroups(int32_t collectionKey) {
        for (int32_t g = 0; g < mGroupCount; ++g) {
            mTables.grants.Add({collectionKey, GroupKey(g)});
        }
    }

    // Every person collection has its own key as owner, a creation version by the admin and one
    // "Profile" section of the first content type. A few also have a deactivation version.
    void WritePersons() {
        // Fork(1) derives this stream from the people seed instead of continuing the stream used
        // for names. Extra draws in WritePeopleAndGroups then leave these results unchanged.
        DemoRandom random = StreamOf(mOptions.seed, kPeopleStream).Fork(1);
        const int32_t personType = mTypeKeys[DemoWorkflows::kPersonType];
        const int64_t joined = DemoCalendar::FirstDay() - 5 * kDay;
        for (int32_t i = 0; i < mUserCount; ++i) {
            const int32_t key = NextCollectionKey();
            mTables.collections.Add({key, personType, mPeople[i].lastName, key});
            // Checks the key layout PersonKey depends on: types took the first keys, so the i-th
            // person's key is type count plus user key.
            Q_ASSERT(key == PersonKey(i + 1));
            const int32_t created = NextVersionKey();
            // Person versions start five days before the first day, ten minutes apart.
            mTables.AddVersion(key, {created, joined + i * 600, kAdminUserKey, std::nullopt,
                                     QString(), false, QStringLiteral("Created")});
            mTables.AddSection(key, {NextSectionKey(), mContentTypeKeys[0], 1,
                                     QStringLiteral("Profile"), created, std::nullopt});
            // A few people have left; their person collections were deactivated.
            if (i > 0 && random.Percent(4)) {
                // The i > 0 test exempts the admin, user 1. The deactivation uses the first
                // transition of the person type and falls between a year after the first day and
                // the last creation instant.
                mTables.AddVersion(
                    key, {NextVersionKey(),
                          random.Between(DemoCalendar::FirstDay() + 365 * kDay,
                                         DemoCalendar::LastCreation()),
                          kAdminUserKey, mTransitionKeys[DemoWorkflows::kPersonType][0], QString(),
                          false, QStringLiteral("Deactivate")});
            }
            // Each person sees their own person collection directly, as well as through all
            // groups.
            mTables.grants.Add({key, i + 1});
            GrantToAllGroups(key);
        }
    }

    // Creation instants of the lab collections, ascending: more and more collections every
    // year, as a notebook fills up.
    std::vector<int64_t> CreationTimes() const {
        // Taking the square root of a fraction bunches times toward the end of the span. A draw of
        // 0.25 lands halfway, so only draws below 0.25 fall in the first half.
        DemoRandom random = StreamOf(mOptions.seed, kTimesStream);
        const int64_t first = DemoCalendar::FirstDay();
        const auto span = static_cast<double>(DemoCalendar::LastCreation() - first);
        std::vector<int64_t> times;
        times.reserve(mOptions.collections);
        for (int32_t i = 0; i < mOptions.collections; ++i) {
            times.push_back(first + static_cast<int64_t>(span * std::sqrt(random.Fraction())));
        }
        // Sorting lets collection i, and with it serial i + 1 in its name, follow creation order.
        std::sort(times.begin(), times.end());
        return times;
    }

    void WriteLabCollections() {
        const auto& types = DemoWorkflows::Types();
        int32_t totalWeight = 0;
        for (const auto& t : types) totalWeight += t.labWeight;
        const std::vector<int64_t> times = CreationTimes();
        DemoRandom random = StreamOf(mOptions.seed, kLabStream);
        const int32_t n = mOptions.collections;
        for (int32_t i = 0; i < n; ++i) {
            // Weighted type pick. With weights 5 and 3, draws 0–4 choose the first type and 5–7
            // the second. A type of weight 0 is always skipped, since the draw is never below 0.
            auto draw = static_cast<int32_t>(random.Below(static_cast<uint32_t>(totalWeight)));
            size_t type = 0;
            while (draw >= types[type].labWeight) {
                draw -= types[type].labWeight;
                ++type;
            }
            // A few people write most of the notebook.
            const auto owner =
                1 + static_cast<int32_t>(mUserCount * std::pow(random.Fraction(), 1.6));
            // The owner drawn above is 1 plus mUserCount times a fraction raised to 1.6, which
            // favours low user keys. With 62 users, a fraction of 0.5 gives 62 × 0.33 = 20.4, so
            // owner 21.
            const int32_t key = NextCollectionKey();
            // The name uses the creation year and consumes draws from the same lab stream as the
            // history and the grants. Their order fixes what every later collection gets.
            const QString name = DemoNames::CollectionName(types[type].name, i + 1,
                                                           DemoCalendar::Year(times[i]), random);
            mTables.collections.Add({key, mTypeKeys[type], name, PersonKey(owner)});

            DemoHistorySetup setup;
            setup.type = &types[type];
            setup.transitionTypeKeys = mTransitionKeys[type];
            setup.created = times[i];
            setup.ownerKey = owner;
            setup.userCount = mUserCount;
            setup.sectionTypeNames = mContentTypeNames;
            setup.sectionTypeKeys = mContentTypeKeys;
            setup.daylightSavingMidnights = &mMidnights;
            // The history numbers its versions and sections from these keys. The counters are
            // advanced by its row counts afterwards, so its keys must be consecutive from here.
            setup.firstVersionKey = mLastVersion + 1;
            setup.firstSectionKey = mLastSection + 1;
            // Fixed index patterns make these features appear even in small notebooks. Collection
            // 17 gets a midnight transition, and so do 57, 97 and every 40th after.
            setup.firstTransitionAtMidnight = i % 40 == 17;
            // A collection marked for a midnight first transition is never also kept in its first
            // state.
            setup.staysInFirstState =
                !setup.firstTransitionAtMidnight && (i % 7 == 3 || random.Percent(8));
            // Collections 5, 16, 27 and every 11th after end with a missing required annotation.
            setup.forgetsAnnotation = i % 11 == 5;
            // This includes the very first collection, i = 0.
            setup.losesSection = i % 13 == 0;
            const DemoCollectionHistory history(setup, random);
            for (const DemoVersionRow& v : history.Versions()) mTables.AddVersion(key, v);
            for (const DemoSectionRow& s : history.Sections()) mTables.AddSection(key, s);
            // Moves the counters past the keys the history used, so the next collection starts
            // after them.
            mLastVersion += static_cast<int32_t>(history.Versions().size());
            mLastSection += static_cast<int32_t>(history.Sections().size());

            // Grants come after the history, so their draws follow the history's in the lab
            // stream.
            WriteLabGrants(key, owner, random);
            // Reports at 1, 513, 1025 and so on, and always at the last collection, so the final
            // call shows n of n.
            if (mOptions.progress && (i % 512 == 0 || i + 1 == n)) {
                mOptions.progress(QStringLiteral("Collections"), i + 1, n);
            }
        }
    }

    // The set drops duplicates, for example when the random user drawn is the owner. The owner's
    // user key is always granted.
    void WriteLabGrants(int32_t key, int32_t owner, DemoRandom& random) {
        std::set<int32_t> grantees{owner};
        // mPrimaryGroup is indexed by user index, which is the user key minus one.
        if (random.Percent(70)) grantees.insert(GroupKey(mPrimaryGroup[owner - 1]));
        if (random.Percent(15)) grantees.insert(1 + static_cast<int32_t>(random.Below(mUserCount)));
        if (random.Percent(10))
            grantees.insert(GroupKey(static_cast<int32_t>(random.Below(mGroupCount))));
        for (const int32_t grantee : grantees) mTables.grants.Add({key, grantee});
    }

    // Creates three search collections, each with its sections and its searches row, visible to
    // the admin and all groups. Returns their keys together with the search form field keys for
    // DemoSearchCriteria.
    DemoSearchKeys WriteSearches() {
        struct SearchDef {
            QString collectionName;
            QString title;
            const char* engine;  // the engine class, without the library name
            QVariant config;
            std::vector<std::pair<int32_t, QString>> sections;  // section type, name
        };
        // The target type of the collection search is the collection type at index 1 of Types().
        const int32_t experimentType = mTypeKeys[1];
        const std::vector<SearchDef> defs{
            {QStringLiteral("Demo Collection Search"),
             DemoNotebookGenerator::CollectionSearchTitle(),
             "CollectionSearchEngine",
             QStringLiteral("<collectionSearchEngine><targetCollectionType key=\"%1\"/>"
                            "</collectionSearchEngine>")
                 .arg(experimentType),
             {{DemoSectionTypes::kSearchForm, QStringLiteral("Approved experiments")},
              {DemoSectionTypes::kSearchForm, QStringLiteral("O'Brien's recent work")}}},
            {QStringLiteral("Demo Section Search"),
             DemoNotebookGenerator::SectionSearchTitle(),
             "SectionSearchEngine",
             QVariant(),
             {{DemoSectionTypes::kSearchForm, QStringLiteral("Closed at New Year")}}},
            {QStringLiteral("Demo Unannotated Search"),
             DemoNotebookGenerator::UnannotatedSearchTitle(),
             "CollectionSearchEngine",
             QVariant(),
             {{DemoSectionTypes::kUnannotatedSearch, QStringLiteral("Missing annotations")}}},
        };
        DemoSearchKeys keys;
        keys.userKey = kAdminUserKey;
        // Collects the search form type's fields by class name. A field without a class appears
        // under a null QString.
        for (const auto& [field, key] : mFieldKeys) {
            if (field.first == DemoSectionTypes::kSearchForm)
                keys.searchFormFields[field.second] = key;
        }
        // Searches are created twenty days before the end, an hour apart. The version below uses
        // searchKey before it is incremented, so the first search gets offset 0.
        const int64_t created = DemoCalendar::End() - 20 * kDay;
        int32_t searchKey = 0;
        for (const SearchDef& def : defs) {
            const int32_t key = NextCollectionKey();
            mTables.collections.Add({key, mTypeKeys[DemoWorkflows::kSearchType], def.collectionName,
                                     PersonKey(kAdminUserKey)});
            const int32_t version = NextVersionKey();
            mTables.AddVersion(key, {version, created + searchKey * kHour, kAdminUserKey,
                                     std::nullopt, QString(), false, QStringLiteral("Created")});
            int32_t position = 0;
            std::vector<int32_t> sectionKeys;
            for (const auto& [type, name] : def.sections) {
                const int32_t section = NextSectionKey();
                sectionKeys.push_back(section);
                mTables.AddSection(key, {section, type, ++position, name, version, std::nullopt});
            }
            // searchKey is incremented here, giving searches keys 1, 2, 3 in definition order.
            mTables.searches.Add({++searchKey, key, def.title,
                                  FullClassName(QString::fromLatin1(def.engine)), def.config});
            mTables.grants.Add({key, kAdminUserKey});
            GrantToAllGroups(key);
            // Section keys are kept in the order of def.sections, so criteria can be matched to
            // the section they belong to.
            keys.searches.push_back({key, sectionKeys});
        }
        return keys;
    }

    const DemoNotebookOptions& mOptions;
    DemoTables& mTables;
    const int32_t mUserCount;
    // Computed once in the constructor; each history gets a pointer to it, which stays valid while
    // Impl lives.
    const std::vector<int64_t> mMidnights;
    std::vector<DemoPerson> mPeople;
    int32_t mGroupCount = 0;
    std::vector<int32_t> mPrimaryGroup;  // by user index
    std::vector<int32_t> mTypeKeys;      // by DemoWorkflows::Types() index
    // Transition keys per type index, in the order of that type's transitions.
    std::vector<std::vector<int32_t>> mTransitionKeys;
    // Filled by WriteSectionTypes and read by WriteSearches.
    std::map<std::pair<int32_t, QString>, int32_t> mFieldKeys;  // (section type, class) -> key
    QStringList mContentTypeNames;
    std::vector<int32_t> mContentTypeKeys;
    // Last keys handed out; a value of 0 means none yet.
    int32_t mLastCollection = 0;
    int32_t mLastVersion = 0;
    int32_t mLastSection = 0;
};

// All the state lives in Impl, which only keeps references to options and tables. Both must
// outlive the writer.
DemoNotebookWriter::DemoNotebookWriter(const DemoNotebookOptions& options, DemoTables& tables)
    : mImpl(std::make_unique<Impl>(options, tables)) {}

// Defined here, where Impl is complete, because unique_ptr must see the full type to destroy it.
DemoNotebookWriter::~DemoNotebookWriter() = default;

// Meant to be called once: a second call would keep counting from the last keys and write
// everything again.
DemoSearchKeys DemoNotebookWriter::Write() { return mImpl->Write(); }

}  // namespace qvsearch::host
