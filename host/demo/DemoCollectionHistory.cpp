/*
 * Generates the version and section rows of one demo collection from a seeded DemoRandom. A
 * creation version with a few sections comes first, then a random number of later versions spaced
 * by random gaps and cut off at DemoCalendar::End; each later version is a state transition, an
 * added or deleted section, or an edit. The constructor does all the work. The helpers append to
 * mVersions and mSections, whose keys run on from the setup's first keys, and track the current
 * state in mState, which Outgoing reads. Setup flags force particular cases: a first transition at
 * a daylight-saving midnight, no transitions, a lost section, or a missing required annotation.
 */
#include "host/demo/DemoCollectionHistory.h"

#include <algorithm>

#include "host/demo/DemoCalendar.h"
#include "host/demo/DemoNames.h"
#include "host/demo/DemoRandom.h"

namespace qvsearch::host {

namespace {

constexpr int64_t kMinute = 60;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

// Share of each content section type (Text, Table, Image, Chemical Structure, File Attachment).
constexpr int32_t kSectionTypeWeights[] = {45, 20, 15, 10, 10};

}  // namespace

DemoCollectionHistory::DemoCollectionHistory(const DemoHistorySetup& setup, DemoRandom& random)
    : mSetup(setup), mRandom(random) {
    const DemoVersionRow& created =
        AddVersion(setup.created, setup.ownerKey, QStringLiteral("Created"));
    const int32_t createdKey = created.key;
    const auto initialSections = static_cast<int32_t>(mRandom.Between(1, 5));
    for (int32_t i = 0; i < initialSections; ++i) {
        AddSection(createdKey);
    }

    int64_t at = setup.created;
    // Only when the first state has a transition out; the first midnight more than an hour after
    // creation is used, so the transition never shares the creation's instant.
    if (setup.firstTransitionAtMidnight && !Outgoing().empty()) {
        const auto& midnights = *setup.daylightSavingMidnights;
        const auto next = std::upper_bound(midnights.begin(), midnights.end(), at + kHour);
        if (next != midnights.end() && *next <= DemoCalendar::End()) {
            at = *next;
            Transition(at, Outgoing().front());
        }
    }

    const auto laterVersions = static_cast<int32_t>(mRandom.Between(0, 18));
    for (int32_t i = 0; i < laterVersions; ++i) {
        // Times only grow, so the first one past End ends the history, and versions stay in time
        // order.
        at = NextTime(at);
        if (at > DemoCalendar::End()) {
            break;
        }
        const std::vector<size_t> outgoing = Outgoing();
        // A transition is drawn with a 35% chance when one is allowed. Failing that, a 10% draw
        // adds a section, then a 6% draw deletes one, and the rest are edits.
        if (!setup.staysInFirstState && !outgoing.empty() && mRandom.Percent(35)) {
            // Choose among the transitions of the current state by weight.
            int32_t total = 0;
            for (const size_t t : outgoing) total += setup.type->transitions[t].weight;
            // Weights are subtracted in order until the draw goes negative: with weights 3 and 1,
            // a draw of 3 reaches 0 and then -1, picking the second.
            auto draw = static_cast<int32_t>(mRandom.Below(static_cast<uint32_t>(total)));
            size_t chosen = outgoing.back();
            for (const size_t t : outgoing) {
                draw -= setup.type->transitions[t].weight;
                if (draw < 0) {
                    chosen = t;
                    break;
                }
            }
            // Now and then a transition is made exactly at a local midnight around a
            // daylight-saving change (a batch job closing the day, say).
            if (mRandom.Percent(2)) {
                const auto& midnights = *setup.daylightSavingMidnights;
                const auto next = std::upper_bound(midnights.begin(), midnights.end(), at);
                // Only a midnight within 60 days and not past the end is used, so the transition
                // stays near its drawn time and still moves forward.
                if (next != midnights.end() && *next - at < 60 * kDay &&
                    *next <= DemoCalendar::End()) {
                    at = *next;
                }
            }
            Transition(at, chosen);
        } else if (mRandom.Percent(10)) {
            AddSection(AddVersion(at, setup.ownerKey, QString()).key);
            // AddSection appended the new section last, so back() names it; the text is set
            // afterwards because the version's key must exist first.
            mVersions.back().description =
                QStringLiteral("Added section \"%1\"").arg(mSections.back().name);
        } else if (mRandom.Percent(6)) {
            DeleteSection(at);
        } else {
            Edit(at);
        }
    }

    // Forced only when no section has been deleted yet. DeleteSection needs two live sections, so
    // one is added first when fewer remain.
    if (setup.losesSection &&
        std::none_of(mSections.begin(), mSections.end(),
                     [](const DemoSectionRow& s) { return s.versionDeleted.has_value(); })) {
        if (std::count_if(mSections.begin(), mSections.end(),
                          [](const DemoSectionRow& s) { return !s.versionDeleted; }) < 2) {
            at += kHour;
            AddSection(AddVersion(at, setup.ownerKey, QString()).key);
            mVersions.back().description =
                QStringLiteral("Added section \"%1\"").arg(mSections.back().name);
        }
        at += kHour;
        DeleteSection(at);
    }
    if (setup.forgetsAnnotation) {
        at += 2 * kHour;
        DemoVersionRow& version = AddVersion(at, setup.ownerKey, QString());
        version.description = DemoNames::EditDescription(mSections.front().name);
        version.annotationRequired = true;  // and left out
    }
}

DemoVersionRow& DemoCollectionHistory::AddVersion(int64_t at, int32_t userKey,
                                                  const QString& description) {
    DemoVersionRow version;
    // Keys follow insertion order from firstVersionKey; the returned reference points into
    // mVersions and may be invalidated by the next push_back.
    version.key = mSetup.firstVersionKey + static_cast<int32_t>(mVersions.size());
    version.at = at;
    version.userKey = userKey;
    version.description = description;
    mVersions.push_back(std::move(version));
    return mVersions.back();
}

void DemoCollectionHistory::AddSection(int32_t versionKey) {
    int32_t total = 0;
    for (const int32_t w : kSectionTypeWeights) total += w;
    auto draw = static_cast<int32_t>(mRandom.Below(static_cast<uint32_t>(total)));
    size_t type = 0;
    // Walks the weights in order: a draw of 70 passes Text (45) and Table (20) and lands on Image
    // with 5 left. The size bound stops at the last type key given.
    while (type + 1 < mSetup.sectionTypeKeys.size() && draw >= kSectionTypeWeights[type]) {
        draw -= kSectionTypeWeights[type];
        ++type;
    }
    DemoSectionRow section;
    section.key = mSetup.firstSectionKey + static_cast<int32_t>(mSections.size());
    section.sectionTypeKey = mSetup.sectionTypeKeys[type];
    // Positions are 1-based in creation order and are not renumbered when a section is deleted.
    section.position = static_cast<int32_t>(mSections.size()) + 1;
    section.name = DemoNames::SectionName(mSetup.sectionTypeNames[static_cast<int>(type)], mRandom);
    section.versionCreated = versionKey;
    mSections.push_back(std::move(section));
}

void DemoCollectionHistory::Transition(int64_t at, size_t transition) {
    const DemoTransition& type = mSetup.type->transitions[transition];
    // Reviewer transitions are made by another user; the new state is the transition's target
    // position.
    DemoVersionRow& version =
        AddVersion(at, type.byReviewer ? OtherUser() : mSetup.ownerKey, type.name);
    version.transitionTypeKey = mSetup.transitionTypeKeys[transition];
    Annotate(version, type.requiresAnnotation);
    mState = type.toPosition;
}

void DemoCollectionHistory::Edit(int64_t at) {
    std::vector<const DemoSectionRow*> live;
    for (const DemoSectionRow& s : mSections) {
        if (!s.versionDeleted) live.push_back(&s);
    }
    const DemoSectionRow* section = live[mRandom.Below(static_cast<uint32_t>(live.size()))];
    const int32_t user = mRandom.Percent(85) ? mSetup.ownerKey : OtherUser();
    DemoVersionRow& version = AddVersion(at, user, DemoNames::EditDescription(section->name));
    // An edit needs an annotation while the current state is one of the type's locked positions.
    Annotate(version, mSetup.type->lockedPositions.contains(mState));
}

void DemoCollectionHistory::DeleteSection(int64_t at) {
    std::vector<DemoSectionRow*> live;
    for (DemoSectionRow& s : mSections) {
        if (!s.versionDeleted) live.push_back(&s);
    }
    // Keeps at least one section live: with fewer than two, an edit is made instead.
    if (live.size() < 2) {
        Edit(at);
        return;
    }
    DemoSectionRow* section = live[mRandom.Below(static_cast<uint32_t>(live.size()))];
    DemoVersionRow& version = AddVersion(
        at, mSetup.ownerKey, QStringLiteral("Deleted section \"%1\"").arg(section->name));
    section->versionDeleted = version.key;
    Annotate(version, mSetup.type->lockedPositions.contains(mState));
}

void DemoCollectionHistory::Annotate(DemoVersionRow& version, bool required) {
    version.annotationRequired = required;
    if (required) {
        // Required annotations are left out 8% of the time; optional ones are given 5% of the
        // time.
        if (!mRandom.Percent(8)) {
            version.annotation = DemoNames::Annotation(mRandom);
        }
    } else if (mRandom.Percent(5)) {
        version.annotation = DemoNames::Annotation(mRandom);
    }
}

int32_t DemoCollectionHistory::OtherUser() {
    if (mSetup.userCount < 2) {
        return mSetup.ownerKey;
    }
    // A uniform draw among the others: skip over the owner.
    auto key = static_cast<int32_t>(mRandom.Below(static_cast<uint32_t>(mSetup.userCount - 1))) + 1;
    if (key >= mSetup.ownerKey) {
        ++key;
    }
    return key;
}

int64_t DemoCollectionHistory::NextTime(int64_t after) {
    // The gap is under eight hours (at least five minutes) 55% of the time, up to ten days 30% of
    // the time, and up to 120 days otherwise.
    const uint32_t kind = mRandom.Below(100);
    if (kind < 55) return after + mRandom.Between(5 * kMinute, 8 * kHour);
    if (kind < 85) return after + mRandom.Between(8 * kHour, 10 * kDay);
    return after + mRandom.Between(10 * kDay, 120 * kDay);
}

std::vector<size_t> DemoCollectionHistory::Outgoing() const {
    std::vector<size_t> outgoing;
    const auto& transitions = mSetup.type->transitions;
    for (size_t i = 0; i < transitions.size(); ++i) {
        if (transitions[i].fromPosition == mState) outgoing.push_back(i);
    }
    return outgoing;
}

}  // namespace qvsearch::host
