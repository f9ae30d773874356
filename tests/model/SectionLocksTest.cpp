#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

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
#include "support/ChildTest.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::hosttest {
namespace {

using host::Notebook;

class SectionLocksTest : public HostModelTest {};

TEST_P(SectionLocksTest, ASecondSessionIsRefusedUntilTheFirstEnds) {
    std::unique_ptr<Notebook> ada = OpenNotebook();
    const std::shared_ptr<host::HostSection> adaSection = FirstSection(*MakeSearch(*ada));
    const int32_t sectionKey = adaSection->Key();
    pugi::xml_document first;
    ada->Editor().SetCellCriteria(
        *adaSection, kCollectionField,
        Parse(first, NameCriteria(QStringLiteral("is"), QStringLiteral("ada"))));
    EXPECT_TRUE(ada->GetFramework().Locks().IsHeld(sectionKey));

    // Bob works on another connection to the same notebook.
    const std::unique_ptr<Notebook> bob = OpenNotebook(QStringLiteral("bob"));
    const std::shared_ptr<host::HostSection> bobSection =
        bob->GetFramework().Objects().Section(sectionKey);
    pugi::xml_document second;
    Parse(second, NameCriteria(QStringLiteral("is"), QStringLiteral("bob")));
    test::ExpectError(
        [&] {
            bob->Editor().SetCellCriteria(*bobSection, kCollectionField, second.document_element());
        },
        {.number = Error::kObjectError,
         .description = QStringLiteral("the section \"Criteria\" of the search \"Experiments by "
                                       "name\" is being edited by Ada Lovelace (ada) in another "
                                       "program")});
    EXPECT_THROW(bob->Editor().DeleteSection(*bobSection), Error);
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
    bob->Editor().SetCellCriteria(*bobSection, kCollectionField, second.document_element());
    EXPECT_EQ(StoredNameTarget(sectionKey), QStringLiteral("bob"));
    EXPECT_TRUE(bob->GetFramework().Locks().IsHeld(sectionKey));
}

TEST_P(SectionLocksTest, ALockBelongsToOneConnectionAndOneOpenSession) {
    const std::shared_ptr<host::HostSession> gone = host::HostSession::Start(Db(), kAda, QString());
    const std::shared_ptr<host::HostSession> live = host::HostSession::Start(Db(), kBob, QString());
    host::SectionLocks(Db(), gone->Key()).Acquire(7);
    EXPECT_THROW(host::SectionLocks(Db(), live->Key()).Acquire(7), Error);

    // The session ended without releasing its locks (a host that stopped short): another
    // session of the same connection takes the lock over.
    Db().Execute(QStringLiteral("UPDATE eln_sessions SET ended = started WHERE primary_key = %1")
                     .arg(gone->Key()));
    host::SectionLocks locks(Db(), live->Key());
    locks.Acquire(7);
    locks.Acquire(7);  // again is fine
    EXPECT_EQ(locks.Holder(7), live->Key());

    // Another connection is another holder, even in the same session; it sees who holds it.
    std::shared_ptr<host::Database> second = OpenConnection();
    host::SectionLocks there(*second, live->Key());
    EXPECT_EQ(there.Holder(7), live->Key());
    EXPECT_FALSE(there.IsHeld(7));
    test::ExpectError(
        [&] { there.Acquire(7); },
        {.description = QStringLiteral("section 7 is being edited in another window or program of "
                                       "your own session")});
    locks.Release(7);
    EXPECT_EQ(there.Holder(7), std::nullopt);
    there.Acquire(7);
    EXPECT_TRUE(there.IsHeld(7));

    // A closed connection holds nothing, whatever rows it leaves.
    second.reset();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM eln_section_locks WHERE section_key = 7")),
              1);
    EXPECT_EQ(locks.Holder(7), std::nullopt);
    host::SectionLocks(Db(), live->Key()).Acquire(7);
}

// The role of ALockDiesWithItsHolder's child: takes a section lock, says so, and waits to be
// killed.
const test::ChildRole kLockHolder("lock holder", [] {
    const std::shared_ptr<host::Database> database =
        host::Database::Open(test::ChildTest::ChildSettings());
    host::SectionLocks(*database, test::ChildTest::ChildArgument(1).toInt())
        .Acquire(test::ChildTest::ChildArgument(0).toInt());
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(120);
});

TEST_P(SectionLocksTest, ALockDiesWithItsHolder) {
    const std::shared_ptr<host::HostSession> holder =
        host::HostSession::Start(Db(), kAda, QString());
    const std::shared_ptr<host::HostSession> other =
        host::HostSession::Start(Db(), kBob, QString());
    test::ChildTest child(QStringLiteral("lock holder"), Settings(),
                          {QStringLiteral("9"), QString::number(holder->Key())});
    ASSERT_TRUE(child.WaitForLine(QStringLiteral("held"), 30000));

    // A live holder refuses, with the clear message.
    host::SectionLocks locks(Db(), other->Key());
    test::ExpectError([&] { locks.Acquire(9); },
                      {.description = QStringLiteral(
                           "section 9 is being edited by Ada Lovelace (ada) in another program")});

    child.Process().kill();  // SIGKILL: nothing of the holder's runs any more
    ASSERT_TRUE(child.Process().waitForFinished(10000));
    // PostgreSQL drops the connection's locks when its server process sees the client gone, a
    // moment after the kill; the file lock is gone with the process.
    QElapsedTimer waited;
    waited.start();
    while (locks.Holder(9) && waited.elapsed() < 20000) QThread::msleep(50);
    locks.Acquire(9);
    EXPECT_TRUE(locks.IsHeld(9));
    EXPECT_EQ(locks.Holder(9), other->Key());
}

TEST_P(SectionLocksTest, ReleasingTouchesOnlyTheSessionsOwnLocks) {
    const std::shared_ptr<host::HostSession> one = host::HostSession::Start(Db(), kAda, QString());
    const std::shared_ptr<host::HostSession> two = host::HostSession::Start(Db(), kBob, QString());
    host::SectionLocks first(Db(), one->Key());
    host::SectionLocks second(Db(), two->Key());
    first.Acquire(1);
    first.Acquire(2);
    second.Acquire(3);
    second.Release(1);
    EXPECT_EQ(first.Holder(1), one->Key());
    first.ReleaseAll();
    EXPECT_EQ(first.Holder(1), std::nullopt);
    EXPECT_EQ(first.Holder(2), std::nullopt);
    EXPECT_EQ(second.Holder(3), two->Key());
}

QVSEARCH_INSTANTIATE_DATABASE_TEST(SectionLocksTest);

}  // namespace
}  // namespace qvsearch::hosttest
