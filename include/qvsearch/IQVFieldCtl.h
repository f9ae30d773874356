#pragma once

#include <cstdint>
#include <memory>

#include "qvsearch/Export.h"
#include "qvsearch/IQVUnknown.h"

class QTextCursor;
class QWidget;

namespace qvsearch {

class IQVHostSectionCell;

/// @file
/// The editing controls of the criteria and the host's site for them. Widgets: create and use
/// them on the thread of the host's QApplication only.

/// A component object that is a window: the host places Widget() in its own window (which then
/// owns it) and the object keeps a guarded pointer to it. Widget() is null once the window is gone.
class QVSEARCH_EXPORT IQVControl : public virtual IQVUnknown {
public:
    /// The control's top-level widget, without a parent until the host gives it one.
    virtual QWidget* Widget() = 0;
};

/// The host's side of an editing control: the write lock of the section a control edits, change
/// notices, the editing permission and the control's size. The object a control names is the host
/// section cell it edits.
class QVSEARCH_EXPORT IQVFieldCtlSite : public virtual IQVUnknown {
public:
    /// Grants the write lock of the cell's section or raises Error saying why it is refused.
    /// Called before the first change the user makes; a refusal undoes the change on screen.
    virtual void LockForWriting(std::shared_ptr<IQVHostSectionCell> cell) = 0;
    /// Told, after a granted lock, that the user is changing the cell.
    virtual void Changing(std::shared_ptr<IQVHostSectionCell> cell) = 0;
    /// Told at the end of Validate that the cell has been changed; final is false there.
    virtual void Changed(std::shared_ptr<IQVHostSectionCell> cell, bool final) = 0;
    /// Whether the user may edit the cell at all.
    virtual bool IsEditable(std::shared_ptr<IQVHostSectionCell> cell) = 0;
    /// Told that the control's sizing answers have changed.
    virtual void SizeChanged() = 0;
};

/// An editing control of one criterion, as the host drives it (CollectionQueryCtl,
/// StateQueryCtl, CollectionTypeQueryCtl, UnannotatedQueryCtl, JoinTypeCtl and the two wrappers).
class QVSEARCH_EXPORT IQVFieldCtl : public virtual IQVUnknown {
public:
    /// The control itself through its root interface (ask it for IQVControl, IQVSizingFieldCtl,
    /// IQVWordRenderer).
    virtual std::shared_ptr<IQVUnknown> Object() = 0;
    /// site: the field control site; second: a host object the controls keep no further.
    virtual void Initialize(std::shared_ptr<IQVFieldCtlSite> site,
                            std::shared_ptr<IQVUnknown> second) = 0;
    /// Drops the site. Call before the cell the control shows is terminated; the host then
    /// releases the control (and its widget goes with the host's window). Never throws.
    virtual void Terminate() = 0;
    /// The host section cell the control shows, or null.
    virtual std::shared_ptr<IQVHostSectionCell> SectionCell() = 0;
    /// Keeps cell (may be null) and shows its criterion.
    /// Calling it again with the same cell shows what the cell holds now (after a reload).
    virtual void SetSectionCell(std::shared_ptr<IQVHostSectionCell> cell) = 0;
    /// Copies what the controls show into the cell.
    /// The cell is then unsaved when anything differs; the host saves it (AppendSaveCommand).
    virtual void Validate() = 0;
    /// Told that the host's save has completed.
    virtual void SaveCompleted() = 0;
    /// Whether the cell is saved and the controls show what it holds.
    virtual bool Saved() = 0;
    /// Part of the host's control protocol; the component's controls do nothing.
    virtual void ShowGrab() = 0;
    /// Part of the host's control protocol; the component's controls do nothing.
    virtual void ShowPath(std::shared_ptr<IQVUnknown> object) = 0;
    /// Part of the host's control protocol; the component's controls do nothing.
    virtual void ShowRelease() = 0;
    /// Part of the host's control protocol; the component's controls do nothing.
    virtual void ContentCached(std::shared_ptr<IQVUnknown> object) = 0;
};

/// Sizing answers of a control, in twips (1/1440 inch; pixels = twips * logical dpi / 1440).
class QVSEARCH_EXPORT IQVSizingFieldCtl : public virtual IQVUnknown {
public:
    /// The narrowest the control may be laid out.
    virtual int32_t MinWidth() = 0;
    /// The lowest the control may be laid out.
    virtual int32_t MinHeight() = 0;
    /// The width the control is designed for at the current font.
    virtual int32_t PreferredWidth() = 0;
    /// The height the control is designed for at the current font (rows hidden take none).
    virtual int32_t PreferredHeight() = 0;
    /// The widest the control is useful.
    virtual int32_t MaxWidth() = 0;
    /// The highest the control is useful.
    virtual int32_t MaxHeight() = 0;
};

/// Writes a control's criterion into a document: range is a cursor in a QTextDocument, which
/// stands for the word processor's range; the text goes in at the cursor.
class QVSEARCH_EXPORT IQVWordRenderer : public virtual IQVUnknown {
public:
    /// Writes the criterion as the cell holds it now ("Name contains buffer").
    virtual void Render(QTextCursor& range) = 0;
    /// Writes the criterion with its tracked history (the stored versions of the cell's row).
    virtual void RenderTrackedHistory(QTextCursor& range) = 0;
};

}  // namespace qvsearch
