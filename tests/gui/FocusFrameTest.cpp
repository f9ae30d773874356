/*
 * Checks that a FocusFrame follows the keyboard focus among a line edit, a combo box, a
 * TypedDateEdit, a push button and a table view. It reads the frame's Target and geometry, and it
 * samples the grabbed window picture for the frame's colour on each side. The fixture builds the
 * window in SetUp, shows it and waits until it is active, because focus is only given to widgets
 * of the active window. Each test moves the focus and runs processEvents so the frame can react,
 * then compares the frame's rectangle, mapped to window coordinates, with the control's. A last
 * test puts the frame beside a QSplitter and checks that it never becomes one of the splitter's
 * panes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include "controls/TypedDateEdit.h"
#include "host/gui/FocusFrame.h"
#include "support/Screenshot.h"

namespace qvsearch::host {
namespace {

// A window of one control of each kind the search window has, framed by a FocusFrame.
class FocusFrameTest : public testing::Test {
protected:
    void SetUp() override {
        window.setObjectName(QStringLiteral("FocusFrameWindow"));
        // Every control is a child of window and laid out by it, so the window deletes them with
        // itself.
        auto* layout = new QVBoxLayout(&window);
        text = new QLineEdit(&window);
        combo = new QComboBox(&window);
        combo->addItems({QStringLiteral("contains"), QStringLiteral("is")});
        date = new TypedDateEdit(&window);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        button = new QPushButton(QStringLiteral("&Search"), &window);
        model.setColumnCount(3);
        // Twenty rows of three columns give the current-row test rows 3 and 5 to move between.
        for (int row = 0; row < 20; ++row) {
            model.appendRow({new QStandardItem(QStringLiteral("Hit %1").arg(row)),
                             new QStandardItem(QStringLiteral("Experiment")),
                             new QStandardItem(QString::number(row))});
        }
        list = new QTableView(&window);
        list->setModel(&model);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The casts give the braced list one element type, QWidget*, so it can be iterated.
        for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(combo),
                           static_cast<QWidget*>(date), static_cast<QWidget*>(button),
                           static_cast<QWidget*>(list)}) {
            layout->addWidget(w);
        }
        // The frame is made after the controls and parented to the window, but it is not added to
        // the layout with them.
        frame = new FocusFrame(&window);
        window.resize(420, 520);
        window.show();
        // If the window never becomes active, the fatal assertion ends SetUp, and gtest then runs
        // no test body.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Whether the window's picture shows the frame's colour at point (window coordinates).
    bool FramedAt(const QPoint& point) {
        // Each call grabs the whole window afresh, and the colour must match FocusFrame::Color()
        // exactly.
        const QImage image = window.grab().toImage();
        return image.pixelColor(point) == FocusFrame::Color();
    }
    // The frame's rectangle in window coordinates.
    QRect FrameInWindow() const {
        // The frame's pos is relative to its parent, so it is mapped through parentWidget,
        // whichever widget that is, into window coordinates.
        return QRect(frame->parentWidget()->mapTo(&window, frame->pos()), frame->size());
    }

    QWidget window;
    QStandardItemModel model;
    QLineEdit* text = nullptr;
    QComboBox* combo = nullptr;
    TypedDateEdit* date = nullptr;
    QPushButton* button = nullptr;
    QTableView* list = nullptr;
    FocusFrame* frame = nullptr;
};

TEST_F(FocusFrameTest, EveryFocusedControlIsFramedInThePicture) {
    for (QWidget* expected :
         {static_cast<QWidget*>(text), static_cast<QWidget*>(combo), static_cast<QWidget*>(date),
          static_cast<QWidget*>(button), static_cast<QWidget*>(list)}) {
        SCOPED_TRACE(expected->metaObject()->className());
        // (Tab would step through the date's parts first.)
        expected->setFocus(Qt::TabFocusReason);
        // The focus change reaches the frame through events, so they are processed before Target
        // is read.
        QApplication::processEvents();
        ASSERT_EQ(frame->Target(), expected);
        EXPECT_TRUE(frame->isVisible());
        const QRect framed = FrameInWindow();
        const QRect control(expected->mapTo(&window, QPoint(0, 0)), expected->size());
        EXPECT_TRUE(framed.contains(control)) << "the frame lies around the control";
        // The frame contains the control, and its top-left lies outside the control, so the frame
        // does not merely coincide with it.
        EXPECT_FALSE(control.contains(framed.topLeft()));
        // Its four sides, as the picture shows them.
        const QPoint centre = framed.center();
        // These are the midpoints of the four edges. QRect's bottom and right are inclusive, so a
        // frame at (10, 20) of size 100×30 is sampled at x 109 and y 49, its last pixels.
        EXPECT_TRUE(FramedAt({centre.x(), framed.top()}));
        EXPECT_TRUE(FramedAt({centre.x(), framed.bottom()}));
        EXPECT_TRUE(FramedAt({framed.left(), centre.y()}));
        EXPECT_TRUE(FramedAt({framed.right(), centre.y()}));
        // Each class gets its own picture, for example FocusFrame_QLineEdit.
        test::SaveScreenshot(&window,
                             QStringLiteral("FocusFrame_%1")
                                 .arg(QString::fromLatin1(expected->metaObject()->className())));
    }
}

TEST_F(FocusFrameTest, TheListsCurrentRowIsFramedAndTheFrameFollowsIt) {
    list->setFocus();
    list->setCurrentIndex(model.index(3, 0));
    QApplication::processEvents();
    // This gives the middle of the top edge of a row's column-1 cell, mapped from the viewport,
    // which holds the cells, to window coordinates.
    const auto rowTop = [&](int row) {
        const QRect cell = list->visualRect(model.index(row, 1));
        return list->viewport()->mapTo(&window, QPoint(cell.center().x(), cell.top()));
    };
    EXPECT_TRUE(FramedAt(rowTop(3)));
    // Only the current row is framed, so row 5 shows no frame colour yet.
    EXPECT_FALSE(FramedAt(rowTop(5)));
    // Two Down keys move the current row from 3 to 5, which the next check confirms.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(list->currentIndex().row(), 5);
    EXPECT_TRUE(FramedAt(rowTop(5)));
    EXPECT_FALSE(FramedAt(rowTop(3))) << "the frame left the row it was on";
    test::SaveScreenshot(&window, QStringLiteral("FocusFrame_CurrentRow"));
    // Leaving the window's controls hides the frame.
    list->clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(frame->Target(), nullptr);
    EXPECT_FALSE(frame->isVisible());
}

TEST_F(FocusFrameTest, TypingADateKeepsTheDatePickerFramed) {
    date->setFocus();
    QApplication::processEvents();
    // A digit key starts typing into the date, which Typing() reports.
    QTest::keyClick(date, Qt::Key_2);
    QApplication::processEvents();
    ASSERT_TRUE(date->Typing());
    EXPECT_EQ(frame->Target(), date);
    test::SaveScreenshot(&window, QStringLiteral("FocusFrame_TypingADate"));
    // Escape goes to whatever widget holds the focus while typing. The frame must stay on the date
    // both before and after typing ends.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(date->Typing());
    EXPECT_EQ(frame->Target(), date);
}

// A splitter makes every child widget a pane: the frame of a splitter's pane must not become
// one (it took half the search window's list, an empty framed pane below it).
TEST(FocusFrameSplitterTest, TheFrameOfASplittersPaneIsNoPaneOfItsOwn) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* splitter = new QSplitter(Qt::Vertical, &window);
    // Both children of the splitter become its panes, so a count of 2 means no third pane
    // appeared.
    auto* top = new QLineEdit(splitter);
    auto* bottom = new QTableView(splitter);
    layout->addWidget(splitter);
    // The frame's parent is the window, not the splitter.
    auto* frame = new FocusFrame(&window);
    window.resize(300, 400);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QWidget* focused : {static_cast<QWidget*>(top), static_cast<QWidget*>(bottom)}) {
        SCOPED_TRACE(focused->metaObject()->className());
        focused->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(frame->Target(), focused);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(splitter->count(), 2);
        // indexOf gives -1 only for a widget that is not one of the splitter's panes.
        EXPECT_EQ(splitter->indexOf(frame), -1);
        // This test has no fixture, so the frame's rectangle is mapped through its parent the same
        // way FrameInWindow does it.
        const QRect framed(frame->parentWidget()->mapTo(&window, frame->pos()), frame->size());
        const QRect control(focused->mapTo(&window, QPoint(0, 0)), focused->size());
        EXPECT_TRUE(framed.contains(control)) << "the frame lies around the control";
    }
    test::SaveScreenshot(&window, QStringLiteral("FocusFrame_SplitterPane"));
}

}  // namespace
}  // namespace qvsearch::host
