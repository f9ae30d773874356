/*
 * Tests how section locks kept in the database stop two sessions from editing one section, with
 * each TEST_P run once per parameter set that QVSEARCH_INSTANTIATE_DATABASE_TEST supplies. The
 * first test works through two notebooks on separate connections. Ada's edit takes the lock, Bob's
 * edit and delete throw kObjectError, and closing Ada's notebook ends her session row and removes
 * her lock rows. The other tests call SectionLocks directly. They show that a lock held by an
 * ended session is taken over, that the holder may acquire again, and that Release and ReleaseAll
 * touch only their own session's rows.
 */
#include <gtest/gtest.h>

#include "HostModelTest.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/ObjectCache.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/Error.h"

namespace qvsearch::hosttest {
namespace {

using host::Notebook;

class SectionLocksTest : public HostModelTest {};

TEST_P(SectionLocksTest, ASecondSessionIsRefusedUntilTheFirstEnds) {
    std::unique_ptr<Notebook> ada = OpenNotebook();
    const std::shared_ptr<host::HostSection> adaSection = FirstSection(*MakeSearch(*ada));
    const int32_t sectionKey = adaSection->Key();
    pugi::xml_document first;
    // Setting criteria is what takes the lock here: no explicit Acquire call comes before the
    // IsHeld check.
    ada->Editor().SetCellCriteria(
        *adaSection, kCollectionField,
        Parse(first, NameCriteria(QStringLiteral("is"), QStringLiteral("ada"))));
    EXPECT_TRUE(ada->GetFramework().Locks().IsHeld(sectionKey));

    // Bob works on another connection to the same notebook.
    const std::unique_ptr<Notebook> bob = OpenNotebook(QStringLiteral("bob"));
    // Bob loads the section by key through his own object cache, so both sessions target the same
    // stored section.
    const std::shared_ptr<host::HostSection> bobSection =
        bob->GetFramework().Objects().Section(sectionKey);
    pugi::xml_document second;
    Parse(second, NameCriteria(QStringLiteral("is"), QStringLiteral("bob")));
    try {
        bob->Editor().SetCellCriteria(*bobSection, kCollectionField, second.document_element());
        FAIL() << "two sessions held one section";
    } catch (const Error& error) {
        EXPECT_EQ(error.Number(), Error::kObjectError);
        // The message names the holding session's key, which is Ada's, read while her notebook is
        // still open.
        EXPECT_EQ(error.Description(),
                  QStringLiteral("section %1 is locked by another session (session %2)")
                      .arg(sectionKey)
                      .arg(ada->Session().Key()));
    }
    EXPECT_THROW(bob->Editor().DeleteSection(*bobSection), Error);
    // Neither refused call changed the stored criteria, so the target is still "ada".
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("ada"));

    // Closing Ada's notebook ends her session and releases its locks.
    const int32_t adaSession = ada->Session().Key();
    ada.reset();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_section_locks WHERE session_key = %1")
                        .arg(adaSession)),
              0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_sessions WHERE primary_key = %1 AND "
                                   "ended IS NOT NULL")
                        .arg(adaSession)),
              1);
    // The call that was refused before now succeeds because Ada's lock rows were deleted when her
    // session ended.
    bob->Editor().SetCellCriteria(*bobSection, kCollectionField, second.document_element());
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("bob"));
    EXPECT_TRUE(bob->GetFramework().Locks().IsHeld(sectionKey));
}

TEST_P(SectionLocksTest, ALockOfAnEndedSessionIsTakenOver) {
    const std::shared_ptr<host::HostSession> gone = host::HostSession::Start(Db(), kAda, QString());
    const std::shared_ptr<host::HostSession> live = host::HostSession::Start(Db(), kBob, QString());
    // The lock is stored in the database, so it outlives this temporary object and still blocks a
    // new SectionLocks for live.
    host::SectionLocks(Db(), gone->Key()).Acquire(7);
    EXPECT_THROW(host::SectionLocks(Db(), live->Key()).Acquire(7), Error);

    // The session ended without releasing its locks (a host that stopped short).
    Db().Execute(QStringLiteral("UPDATE eln_sessions SET ended = started WHERE primary_key = %1")
                     .arg(gone->Key()));
    const std::shared_ptr<host::Database> second = OpenConnection();
    host::SectionLocks locks(*second, live->Key());
    // Because gone is now marked ended, its lock on section 7 is taken over here instead of
    // refused.
    locks.Acquire(7);
    EXPECT_EQ(locks.Holder(7), live->Key());
    // Acquiring again, and from the holder's other connection, is fine.
    locks.Acquire(7);
    host::SectionLocks(Db(), live->Key()).Acquire(7);

    locks.Release(7);
    EXPECT_EQ(locks.Holder(7), std::nullopt);
}

TEST_P(SectionLocksTest, ReleasingTouchesOnlyTheSessionsOwnLocks) {
    const std::shared_ptr<host::HostSession> one = host::HostSession::Start(Db(), kAda, QString());
    const std::shared_ptr<host::HostSession> two = host::HostSession::Start(Db(), kBob, QString());
    host::SectionLocks first(Db(), one->Key());
    host::SectionLocks second(Db(), two->Key());
    first.Acquire(1);
    first.Acquire(2);
    second.Acquire(3);
    // Session two never held section 1, so this release leaves session one's lock in place.
    second.Release(1);
    EXPECT_EQ(first.Holder(1), one->Key());
    // ReleaseAll drops both of session one's locks and leaves section 3 with session two.
    first.ReleaseAll();
    EXPECT_EQ(first.Holder(1), std::nullopt);
    EXPECT_EQ(first.Holder(2), std::nullopt);
    EXPECT_EQ(second.Holder(3), two->Key());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionLocksTest);

}  // namespace
}  // namespace qvsearch::hosttest
