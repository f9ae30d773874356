/*
 * Tests the text-box hook: SubclassTextBox attaches to a QLineEdit so that an input-method
 * composition still pending when the box loses focus is committed into its text. UnsubclassTextBox
 * removes the hook, and IsTextBoxSubclassed reports whether a box has one. The fixture window
 * holds two line edits with focus on the first. Compose sends a pre-edit event to the first box,
 * and moving focus to the second triggers the commit. A child process also checks that, without a
 * widget application, each listed control refuses to be created, all with the same message.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "support/ChildTest.h"
#include "support/ErrorExpectation.h"
#include "support/Screenshot.h"
#include "util/SubclassTextboxUtils.h"

namespace qvsearch {
namespace {

// Class names tried in the child process; the expected output lists them in this order.
const QStringList kControls = {"CollectionQueryCtl", "StateQueryCtl", "CollectionTypeQueryCtl",
                               "UnannotatedQueryCtl", "JoinTypeCtl"};

// A window with two text boxes, the first with the focus.
class TextBoxHookTest : public testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        // Focus moves and focus-out events only take effect in the active window, so setup waits
        // for activation before giving the first box focus.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        ASSERT_TRUE(first->hasFocus());
    }

    void TearDown() override {
        // Saves an image of the window, named after the current test.
        test::SaveScreenshot(
            &window,
            QStringLiteral("TextBoxHookTest_") +
                QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Unhooks after every test, including one that failed before reaching its own unhook.
        UnsubclassTextBox(first);
    }

    void Compose(const QString& text) {
        // A pre-edit string with no attributes and no commit string: it is shown while composing
        // but is not yet part of text().
        QInputMethodEvent composing(text, {});
        QCoreApplication::sendEvent(first, &composing);
    }

    QWidget window;
    // Declared after window so that window already exists when they are parented to it; window
    // deletes them.
    QLineEdit* first = new QLineEdit(&window);
    QLineEdit* second = new QLineEdit(&window);
};

TEST_F(TextBoxHookTest, AHookedBoxCommitsItsCompositionWhenItLosesTheFocus) {
    struct Case {
        bool hooked;
        QString text;
    };
    // Without the hook the pending composition is lost on focus-out; with the hook the text ends
    // as the composed string.
    for (const Case& c : {Case{false, QString()}, Case{true, QString::fromUtf8("\uD55C\uAE00")}}) {
        SCOPED_TRACE(c.hooked);
        first->clear();
        first->setFocus();
        if (c.hooked) SubclassTextBox(first);
        QString seenAtFocusOut;
        // Records the text the box itself sees when focus leaves, which shows the commit happens
        // before its editing-finished handling.
        QObject::connect(first, &QLineEdit::editingFinished, &window,
                         [&] { seenAtFocusOut = first->text(); });
        Compose(QString::fromUtf8("\uD55C\uAE00"));
        EXPECT_EQ(first->text(), QString());
        second->setFocus();
        EXPECT_EQ(first->text(), c.text);
        EXPECT_EQ(seenAtFocusOut, c.text) << "the box's own lost-focus handling reads it";
        // Unhooks and disconnects each round, because the lambda captures this round's local by
        // reference and the next round must start unhooked.
        UnsubclassTextBox(first);
        QObject::disconnect(first, &QLineEdit::editingFinished, &window, nullptr);
    }
}

TEST_F(TextBoxHookTest, ACommittedCompositionIsNotCommittedAgain) {
    SubclassTextBox(first);
    Compose(QStringLiteral("ab"));
    // The commit event replaces the pre-edit "ab" with "AB", so on focus-out the hook must find
    // nothing left to commit.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("AB"));
    QCoreApplication::sendEvent(first, &commit);
    second->setFocus();
    EXPECT_EQ(first->text(), "AB");
}

TEST_F(TextBoxHookTest, HookingTwiceFailsAndKeepsOneHook) {
    SubclassTextBox(first);
    // The second hook raises error 457 from SubclassTextBox, and the first hook stays in place.
    test::ExpectError([&] { SubclassTextBox(first); },
                      {.number = 457, .source = QStringLiteral("SubclassTextBox")});
    EXPECT_TRUE(IsTextBoxSubclassed(first));
    Compose(QStringLiteral("x"));
    second->setFocus();
    EXPECT_EQ(first->text(), "x") << "committed once";
    UnsubclassTextBox(first);
    EXPECT_FALSE(IsTextBoxSubclassed(first));
}

TEST_F(TextBoxHookTest, UnhookingAnUnknownBoxDoesNothingAndADestroyedBoxLeavesTheMap) {
    // Unhooking a box that was never hooked, or null, raises nothing.
    UnsubclassTextBox(second);
    UnsubclassTextBox(nullptr);
    EXPECT_FALSE(IsTextBoxSubclassed(second));
    auto* third = new QLineEdit(&window);
    SubclassTextBox(third);
    EXPECT_TRUE(IsTextBoxSubclassed(third));
    // Deleting a hooked box removes it from the hook map, so the stale pointer no longer reports a
    // hook.
    delete third;
    EXPECT_FALSE(IsTextBoxSubclassed(third));
    test::ExpectError([] { SubclassTextBox(nullptr); }, {.number = Error::kMissingObject});
}

// Without a widget application every control refuses to be made; the role prints one line per
// control that did.
const test::ChildRole kWithoutApplication(
    "controls without application",
    [] {
        // Runs in a child process with no widget application; each name is created through the
        // class factory, and one line is printed per outcome.
        for (const QString& name : kControls) {
            try {
                DllGetClassObject()->CreateInstance(FullClassName(name));
                std::printf("made %s\n", qPrintable(name));
            } catch (const Error& error) {
                std::printf("refused %s: %s\n", qPrintable(name), qPrintable(error.Description()));
            }
        }
        // Flushes so that the parent reads every printed line.
        std::fflush(stdout);
    },
    test::ChildTest::Phase::kWithoutApplication);

TEST(ControlsWithoutApplicationTest, EveryControlRaisesAnError) {
    test::ChildTest child(QStringLiteral("controls without application"), {}, {});
    // Waits up to 30 seconds for the child; exit code 0 shows it finished its loop.
    ASSERT_TRUE(child.Process().waitForFinished(30000));
    EXPECT_EQ(child.Process().exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(child.Process().readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList expected;
    for (const QString& name : kControls) {
        expected << QStringLiteral("refused ") + name +
                        QStringLiteral(": an editing control needs the host's widget application");
    }
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace qvsearch
