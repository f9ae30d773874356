#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/demo/DemoWorkflows.h"

namespace qvsearch::host {

class DemoRandom;

// One row of qva_versions. at is UTC seconds since 1970.
struct DemoVersionRow {
    int32_t key = 0;
    int64_t at = 0;
    int32_t userKey = 0;
    std::optional<int32_t> transitionTypeKey;
    QString annotation;  // null QString: NULL
    bool annotationRequired = false;
    QString description;
};

// One row of eln_sections; versions are version keys.
struct DemoSectionRow {
    int32_t key = 0;
    int32_t sectionTypeKey = 0;
    int32_t position = 0;
    QString name;
    int32_t versionCreated = 0;
    std::optional<int32_t> versionDeleted;
};

// What a lab collection's life needs to know about the notebook around it.
struct DemoHistorySetup {
    const DemoCollectionType* type = nullptr;
    std::vector<int32_t> transitionTypeKeys;  // key of each of type->transitions, same order
    int64_t created = 0;                      // UTC seconds
    int32_t ownerKey = 0;
    int32_t userCount = 0;                 // other people are user keys 1..userCount
    QStringList sectionTypeNames;          // content section types to choose from
    std::vector<int32_t> sectionTypeKeys;  // their keys, same order
    const std::vector<int64_t>* daylightSavingMidnights = nullptr;
    int32_t firstVersionKey = 0;
    int32_t firstSectionKey = 0;
    // Features every few collections are given for sure, so that small notebooks hold them too.
    bool staysInFirstState = false;
    bool firstTransitionAtMidnight = false;  // at the next daylight-saving midnight, if any
    bool forgetsAnnotation = false;          // ends with a required annotation left out
    bool losesSection = false;               // has at least one deleted section
};

// The versions and sections of one lab collection: created, edited, sections added and deleted,
// moved through its workflow by its owner and reviewers, with annotations where the workflow
// requires them (now and then forgotten). Versions are in time order with increasing keys; the
// first is the creation.
class DemoCollectionHistory {
public:
    DemoCollectionHistory(const DemoHistorySetup& setup, DemoRandom& random);

    const std::vector<DemoVersionRow>& Versions() const { return mVersions; }
    const std::vector<DemoSectionRow>& Sections() const { return mSections; }
    int32_t StatePosition() const { return mState; }

private:
    DemoVersionRow& AddVersion(int64_t at, int32_t userKey, const QString& description);
    void AddSection(int32_t versionKey);
    void Transition(int64_t at, size_t transition);
    void Edit(int64_t at);
    void DeleteSection(int64_t at);
    void Annotate(DemoVersionRow& version, bool required);
    int32_t OtherUser();
    int64_t NextTime(int64_t after);
    std::vector<size_t> Outgoing() const;

    const DemoHistorySetup& mSetup;
    DemoRandom& mRandom;
    std::vector<DemoVersionRow> mVersions;
    std::vector<DemoSectionRow> mSections;
    int32_t mState = 1;
};

}  // namespace qvsearch::host
