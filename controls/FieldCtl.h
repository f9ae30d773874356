#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/ComponentObject.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFieldCtl.h"

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace qvsearch {

class DateCriterionEditor;
class IQVDate;
class IQVFramework;
class TypedDateEdit;

// A rectangle of a control's design-time layout, in twips (1/1440 inch) from the control's
// top-left corner.
struct TwipsRect {
    int32_t left;
    int32_t top;
    int32_t width;
    int32_t height;

    int32_t Right() const { return left + width; }
    int32_t Bottom() const { return top + height; }
};

// The frame every editing control shares: its window, the field control site and host section
// cell it holds until Terminate (and SectionCell write), the operations of IQVFieldCtl and
// IQVWordRenderer that do nothing, the write-lock steps of a user's change, event log lines and
// the short error boxes.
//
// The control owns its window until the host places it in a window of its own (Widget()); the
// control deletes a window that has no parent when it is destroyed. The child widgets are named
// after the control's members ("mNameCheckBox"). Signal handlers and event filters belong to an
// object of the control's own, so none of them outlives the control; a handler does nothing once
// the window is gone. Creating a control needs a widget application (QApplication): without one
// the constructor raises Error.
class FieldCtl : public ComponentObject,
                 public IQVControl,
                 public IQVFieldCtl,
                 public IQVWordRenderer {
public:
    ~FieldCtl() override;

    // IQVControl
    QWidget* Widget() override;

    // IQVFieldCtl
    std::shared_ptr<IQVUnknown> Object() override;
    // Keeps site, then fills the control's lists (FillLists).
    void Initialize(std::shared_ptr<IQVFieldCtlSite> site,
                    std::shared_ptr<IQVUnknown> second) override;
    void Terminate() override;
    std::shared_ptr<IQVHostSectionCell> SectionCell() override;
    // Keeps cell and loads the controls from it (Load) with the loading flag set.
    void SetSectionCell(std::shared_ptr<IQVHostSectionCell> cell) override;
    void SaveCompleted() override {}
    void ShowGrab() override {}
    void ShowPath(std::shared_ptr<IQVUnknown> /*object*/) override {}
    void ShowRelease() override {}
    void ContentCached(std::shared_ptr<IQVUnknown> /*object*/) override {}

    // IQVWordRenderer
    void RenderTrackedHistory(QTextCursor& /*range*/) override {}

protected:
    // className: the class name without the library; size: the designed size of the window.
    FieldCtl(const char* className, int32_t widthTwips, int32_t heightTwips);

    virtual void FillLists() {}
    // Shows the host section cell's criterion (the cell may be null).
    virtual void Load() = 0;

    // The window; raises Error when the host has destroyed it.
    QWidget& Ui() const;
    // A new child of the window named name, placed at rect.
    template <typename W>
    W* AddChild(const char* name, const TwipsRect& rect) {
        W* child = new W(&Ui());
        child->setObjectName(QString::fromLatin1(name));
        Place(*child, rect);
        PrepareChild(child);
        return child;
    }
    // Places child at rect and remembers it there for FitToFont.
    void Place(QWidget& child, const TwipsRect& rect) const;
    // Resizes the window to a size in twips, and more where the font needs it (FitToFont).
    void ResizeTwips(int32_t widthTwips, int32_t heightTwips);
    // The designed layout is the least each child gets: where a caption, a list entry or a
    // date needs more room in the user's font, its column grows (and the columns to its right
    // move along) and its row grows (and the rows below move down), so nothing is cut off and
    // columns stay aligned. The window grows by as much. Call it when captions or list entries
    // change; ResizeTwips calls it.
    void FitToFont();
    // How much FitToFont grew the window beyond its designed size, in twips.
    int32_t GrowthWidthTwips() const;
    int32_t GrowthHeightTwips() const;
    // The object that owns the control's handlers and filters.
    QObject* Handlers() const { return mHandlers.get(); }

    // Runs body as an event handler: nothing once the window is gone; an error that escapes it
    // is reported (ReportError) rather than thrown into the event loop.
    void Handle(const std::function<void()>& body);
    // Hooks the input method of box while it has the focus (SubclassTextboxUtils).
    void HookInputMethodOnFocus(QLineEdit* box);
    // Locks or unlocks a list: a locked list shows its entry but takes no mouse, key or wheel
    // input, as a read-only text box.
    static void SetListLocked(QComboBox* list, bool locked);
    static bool IsListLocked(const QComboBox* list);

    // The host objects: X() raises the missing-object error (91) when the object is absent,
    // XPtr() is null then.
    IQVHostSectionCell& HostCell() const;
    const std::shared_ptr<IQVHostSectionCell>& HostCellPtr() const { return mSectionCell; }
    IQVFieldCtlSite& Site() const;
    const std::shared_ptr<IQVFieldCtlSite>& SitePtr() const { return mSite; }
    // The host section cell's framework; null without a host section cell.
    std::shared_ptr<IQVFramework> CellFramework() const;
    bool Loading() const { return mLoading; }

    // "==>> Corvane Add-ins: <Class>.<procedure>: <description>" through the cell's framework.
    void LogEvent(const char* procedure, const char* description) const;
    // The short error box: "Sorry, " + description + "." under title, exclamation icon.
    void ShowShortError(const QString& title, const Error& error) const;
    // The write-lock steps of a change the user made to a child: nothing while loading, without
    // a host section cell, while the cell is not editing or when the child shows what the cell
    // holds (differs false); else the site is asked for the lock and, when it grants it, told
    // that the cell is changing. A refused lock shows the short error box (title made when the
    // lock is refused) and runs restore, which puts the cell's value back into the child.
    // Returns false when the change was undone.
    bool AskWriteLock(bool differs, const std::function<QString()>& title,
                      const std::function<void()>& restore);
    // The last step of Validate: tells the site that the cell changed when it was saved before
    // the control wrote into it and is not saved now.
    void NotifyChangedIfUnsaved(bool savedBefore);

    // After the user changed a date picker (editor) whose cell value is stored: the write-lock
    // steps (a refused lock puts the stored date back); then, outside loading, a date the user
    // picked takes the bias in force on that day in its bias list.
    void DatePicked(DateCriterionEditor& editor, const std::shared_ptr<IQVDate>& stored);
    // Typed text that picker cannot read as a date shows the short error box.
    void ReportUnreadDates(TypedDateEdit& picker);
    // After the user changed a bias list (editor): nothing while loading or when the selected
    // bias is the stored date's; a cell that may not be edited gets its stored bias selected
    // again; else the write-lock steps (a refused lock selects the stored
    // bias again) and, when the change stands, setTarget with a new date object holding the
    // stored date and the new bias, so that the cell stores it and is no longer saved. A failure
    // there is reported (ReportError) with the title "Error Changing Time Zone".
    void BiasPicked(DateCriterionEditor& editor, const std::shared_ptr<IQVDate>& stored,
                    const std::function<void(const std::shared_ptr<IQVDate>&)>& setTarget);

    // Writes lines into range: each line after the first begins a new paragraph of the
    // document, which stands for the carriage return and line feed before it.
    static void WriteLines(QTextCursor& range, const QStringList& lines);

private:
    void PrepareChild(QWidget* child);

    std::unique_ptr<QObject> mHandlers;
    // The children as designed, for FitToFont; changed by Place, hence mutable.
    mutable std::vector<std::pair<QPointer<QWidget>, TwipsRect>> mPlaced;
    int32_t mDesignWidth = 0;
    int32_t mDesignHeight = 0;
    QSize mGrowth;  // parent of the control's handlers and filters
    QPointer<QWidget> mWidget;           // owned while it has no parent
    // Held until Terminate (site) and until the next SectionCell write (cell).
    std::shared_ptr<IQVFieldCtlSite> mSite;
    std::shared_ptr<IQVHostSectionCell> mSectionCell;
    bool mLoading = false;
};

// The entry of a comparison list whose text is word (exactly); the first entry when there is
// none.
void ShowComparison(QComboBox* list, const QString& word);
// Fills list with entries when it is empty, without running its handlers.
void FillListWhenEmpty(QComboBox* list, const QStringList& entries);

}  // namespace qvsearch
