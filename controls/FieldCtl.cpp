/*
 * Implements the frame that every editing control shares. It creates the control's window, lays
 * out its children from twip rectangles and grows them to fit the user's font, and holds the site
 * and section cell the host hands it. A user's change passes through Handle, then AskWriteLock,
 * and on to the site's Changing and Changed calls. The mLoading flag, set only inside
 * SetSectionCell, keeps the controls' own Load from counting as a user edit. All event filters are
 * parented to mHandlers, which the destructor releases before the window.
 */
#include "controls/FieldCtl.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>
#include <exception>
#include <map>

#include "controls/DateCriterionEditor.h"
#include "controls/EventFilter.h"
#include "controls/TypedDateEdit.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/ErrorUtils.h"
#include "util/SubclassTextboxUtils.h"

namespace qvsearch {

namespace {

// A dynamic property is stored on the list itself, so the lock state goes with the widget, and the
// filter installed in PrepareChild reads it at each event.
constexpr const char* kLockedProperty = "qvLocked";

// For example, 1440 twips at 96 dpi gives 96 px, and 300 twips at 96 dpi gives 20 px.
int32_t ToPixels(int32_t twips, int dpi) {
    return static_cast<int32_t>(qRound(static_cast<double>(twips) * dpi / 1440.0));
}

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // Only these events are held back from a locked list; focus, paint and other events
            // still pass, and code can still change its selection.
            return true;
        default:
            return false;
    }
}

QWidget* NewWindow(const char* className) {
    // Widgets need a QApplication, not just a core application, so a console host gets an Error
    // instead of a crash on creating the widget.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Error(Error::kObjectError,
                    QString::fromLatin1(className) + QStringLiteral("::Initialize"),
                    QStringLiteral("an editing control needs the host's widget application"));
    }
    return new QWidget();
}

}  // namespace

FieldCtl::FieldCtl(const char* className, int32_t widthTwips, int32_t heightTwips)
    : ComponentObject(className), mHandlers(std::make_unique<QObject>()) {
    mWidget = NewWindow(className);
    mWidget->setObjectName(QString::fromLatin1(className));
    // mPlaced is still empty here, so FitToFont only sizes the window to the designed size.
    ResizeTwips(widthTwips, heightTwips);
}

FieldCtl::~FieldCtl() {
    // Handlers first: nothing may reach this object from a window that outlives it.
    mHandlers.reset();
    // The QPointer is null when the host has already destroyed the window, and a window with a
    // parent is left to that parent.
    if (mWidget && !mWidget->parent()) delete mWidget.data();
}

QWidget* FieldCtl::Widget() { return mWidget.data(); }

std::shared_ptr<IQVUnknown> FieldCtl::Object() { return SharedAs<IQVUnknown>(); }

void FieldCtl::Initialize(std::shared_ptr<IQVFieldCtlSite> site,
                          std::shared_ptr<IQVUnknown> /*second*/) {
    mSite = std::move(site);
    // FitToFont follows because FillLists may add entries that are wider than the designed
    // columns.
    FillLists();
    FitToFont();
}

void FieldCtl::Terminate() { mSite.reset(); }

IQVHostSectionCell& FieldCtl::HostCell() const { return Held(mSectionCell); }

IQVFieldCtlSite& FieldCtl::Site() const { return Held(mSite); }

std::shared_ptr<IQVHostSectionCell> FieldCtl::SectionCell() { return mSectionCell; }

void FieldCtl::SetSectionCell(std::shared_ptr<IQVHostSectionCell> cell) {
    mSectionCell = std::move(cell);
    // The guard's destructor clears mLoading even when Load throws, so an exception there cannot
    // leave later user changes ignored.
    struct LoadingFlag {
        bool& flag;
        ~LoadingFlag() { flag = false; }
    } loading{mLoading};
    mLoading = true;
    Load();
    // Load may change captions, entries or visibility, so the layout is fitted again afterwards.
    FitToFont();
}

QWidget& FieldCtl::Ui() const {
    if (!mWidget) {
        throw Error::Object(TypeName() + QStringLiteral(": the control's window is gone"));
    }
    return *mWidget;
}

void FieldCtl::Place(QWidget& child, const TwipsRect& rect) const {
    const int dpiX = Ui().logicalDpiX();
    const int dpiY = Ui().logicalDpiY();
    child.setGeometry(ToPixels(rect.left, dpiX), ToPixels(rect.top, dpiY),
                      ToPixels(rect.width, dpiX), ToPixels(rect.height, dpiY));
    // A child placed again updates its rectangle instead of gaining a second entry, which would
    // otherwise count its growth twice.
    for (auto& [widget, placed] : mPlaced) {
        if (widget == &child) {
            placed = rect;
            return;
        }
    }
    mPlaced.emplace_back(&child, rect);
}

void FieldCtl::ResizeTwips(int32_t widthTwips, int32_t heightTwips) {
    mDesignWidth = widthTwips;
    mDesignHeight = heightTwips;
    FitToFont();
}

void FieldCtl::FitToFont() {
    QWidget& window = Ui();
    const int dpiX = window.logicalDpiX();
    const int dpiY = window.logicalDpiY();
    // Columns by their left edge; rows by their top, children a little lower (a check box
    // centred on a list) counting as the same row.
    constexpr int32_t kRowTwips = 300;
    std::map<int32_t, int> columnGrowth;
    std::map<int32_t, int> rowGrowth;
    for (const auto& [widget, rect] : mPlaced) {
        if (!widget) continue;
        const QSize hint = widget->sizeHint();
        // Text boxes keep their designed width: what they hold scrolls.
        const bool caption = !qobject_cast<QLineEdit*>(widget.data());
        // Growth is never negative: the map starts each column at 0 and max keeps the largest
        // need. For example, a caption designed 80 px wide whose hint is 95 px widens its column
        // by 15 px.
        const int width = caption ? hint.width() - ToPixels(rect.width, dpiX) : 0;
        // Taller only when a line of the font does not fit; the style's preference aside.
        const int height = widget->fontMetrics().height() - ToPixels(rect.height, dpiY);
        int& column = columnGrowth[rect.left];
        column = std::max(column, width);
        // A hidden row takes no room, and so needs none; a hidden child still keeps its column
        // wide enough, so that showing it moves nothing.
        int& row = rowGrowth[rect.top / kRowTwips];
        if (!widget->isHidden()) row = std::max(row, height);
    }
    // The shift of a child is the sum of the growth of every column left of its edge, or of every
    // band above its own.
    const auto before = [](const std::map<int32_t, int>& growth, int32_t key) {
        int sum = 0;
        for (const auto& [start, extra] : growth) {
            if (start < key) sum += extra;
        }
        return sum;
    };
    int totalWidth = 0;
    for (const auto& [start, extra] : columnGrowth) totalWidth += extra;
    int totalHeight = 0;
    for (const auto& [row, extra] : rowGrowth) {
        // Bands that start at or below the designed height do not enlarge the window.
        if (row * kRowTwips < mDesignHeight) totalHeight += extra;
    }
    for (const auto& [widget, rect] : mPlaced) {
        if (!widget) continue;
        widget->setGeometry(ToPixels(rect.left, dpiX) + before(columnGrowth, rect.left),
                            ToPixels(rect.top, dpiY) + before(rowGrowth, rect.top / kRowTwips),
                            ToPixels(rect.width, dpiX) + columnGrowth[rect.left],
                            ToPixels(rect.height, dpiY) + rowGrowth[rect.top / kRowTwips]);
    }
    mGrowth = QSize(totalWidth, totalHeight);
    window.resize(ToPixels(mDesignWidth, dpiX) + totalWidth,
                  ToPixels(mDesignHeight, dpiY) + totalHeight);
}

int32_t FieldCtl::GrowthWidthTwips() const {
    // The pixel growth is converted back to twips; for example, 15 px at 96 dpi gives 225 twips.
    // max(1, …) avoids dividing by a zero dpi.
    return mWidget ? mGrowth.width() * 1440 / std::max(1, mWidget->logicalDpiX()) : 0;
}

int32_t FieldCtl::GrowthHeightTwips() const {
    return mWidget ? mGrowth.height() * 1440 / std::max(1, mWidget->logicalDpiY()) : 0;
}

void FieldCtl::PrepareChild(QWidget* child) {
    auto* list = qobject_cast<QComboBox*>(child);
    // Only combo boxes get the lock filter; other children pass through unchanged.
    if (!list) return;
    list->installEventFilter(new EventFilter(mHandlers.get(), [list](QObject*, QEvent* event) {
        return IsListLocked(list) && IsUserInput(event->type());
    }));
}

void FieldCtl::SetListLocked(QComboBox* list, bool locked) {
    list->setProperty(kLockedProperty, locked);
}

bool FieldCtl::IsListLocked(const QComboBox* list) {
    return list->property(kLockedProperty).toBool();
}

void FieldCtl::Handle(const std::function<void()>& body) {
    // Once the window is gone, body is skipped, so no handler works on deleted children.
    if (!mWidget) return;
    try {
        body();
    } catch (const Error& error) {
        try {
            ReportError(error, QString(), CellFramework().get());
        } catch (...) {
            qWarning("%s: %s", qPrintable(TypeName()), qPrintable(error.ToString()));
        }
    } catch (const std::exception& error) {
        qWarning("%s: %s", qPrintable(TypeName()), error.what());
    }
}

void FieldCtl::HookInputMethodOnFocus(QLineEdit* box) {
    box->installEventFilter(new EventFilter(mHandlers.get(), [box](QObject*, QEvent* event) {
        if (event->type() == QEvent::FocusIn) {
            try {
                // SubclassTextBox raises Error when the box is already hooked; that error is
                // ignored, so the hook stays as it was.
                SubclassTextBox(box);
            } catch (const Error&) {
                // Hooked already: the one hook stays in place.
            }
        } else if (event->type() == QEvent::FocusOut) {
            UnsubclassTextBox(box);
        }
        // false lets the box itself still receive its focus events.
        return false;
    }));
}

std::shared_ptr<IQVFramework> FieldCtl::CellFramework() const {
    return mSectionCell ? mSectionCell->Framework() : nullptr;
}

void FieldCtl::LogEvent(const char* procedure, const char* description) const {
    const std::shared_ptr<IQVFramework> framework = CellFramework();
    // Without a host section cell there is no framework, and the line is dropped.
    if (!framework) return;
    framework->Log(
        EventLogLine(TypeName(), QString::fromLatin1(procedure), QString::fromLatin1(description)));
}

void FieldCtl::ShowShortError(const QString& title, const Error& error) const {
    const QString text = QStringLiteral("Sorry, ") + error.Description() + QLatin1Char('.');
    const std::shared_ptr<IQVFramework> framework = CellFramework();
    if (!framework) {
        qWarning("%s: %s", qPrintable(title), qPrintable(text));
        return;
    }
    framework->MessageBox(text, title, kMessageExclamation);
}

bool FieldCtl::AskWriteLock(bool differs, const std::function<QString()>& title,
                            const std::function<void()>& restore) {
    // These early returns count as a change that stands, so callers go on as if the lock were
    // granted.
    if (mLoading || !mSectionCell || !mSectionCell->Editing() || !differs) return true;
    try {
        if (!mSite) throw Error::MissingObject();
        mSite->LockForWriting(mSectionCell);
    } catch (const Error& error) {
        ShowShortError(title(), error);
        restore();
        return false;
    }
    // Changing runs outside the try, so an Error it raises reaches the caller instead of the error
    // box.
    mSite->Changing(mSectionCell);
    return true;
}

void FieldCtl::NotifyChangedIfUnsaved(bool savedBefore) {
    // For example, a cell that was saved before and is unsaved after the write gets Changed(cell,
    // false); one that was already unsaved gets nothing.
    if (!savedBefore || !mSectionCell || mSectionCell->Saved()) return;
    if (!mSite) throw Error::MissingObject();
    mSite->Changed(mSectionCell, false);
}

void FieldCtl::DatePicked(DateCriterionEditor& editor, const std::shared_ptr<IQVDate>& stored) {
    const bool kept = AskWriteLock(
        !editor.Shows(*stored), [] { return QStringLiteral("Error Locking for Writing"); },
        [&] { editor.ShowValueQuietly(stored->Value()); });
    // Skipped while loading, so the bias stored with the cell is not replaced by the machine's
    // bias for that day.
    if (kept && !mLoading) editor.SelectBiasOfPickedDate();
}

void FieldCtl::ReportUnreadDates(TypedDateEdit& picker) {
    // The callback captures this, and it lives on the picker, which is a child of this control's
    // window.
    picker.onRefused = [this](const QString& why) {
        ShowShortError(QStringLiteral("Error Reading a Date"), Error::Object(why));
    };
}

void FieldCtl::BiasPicked(DateCriterionEditor& editor, const std::shared_ptr<IQVDate>& stored,
                          const std::function<void(const std::shared_ptr<IQVDate>&)>& setTarget) {
    const std::optional<int16_t> bias = editor.SelectedBias();
    if (mLoading || !bias || *bias == stored->Bias()) return;
    // A cell that may not be edited (a past version) keeps its bias whatever the list shows.
    if (!mSectionCell || !mSectionCell->Editing()) {
        editor.SelectBiasQuietly(stored->Bias());
        return;
    }
    const bool kept = AskWriteLock(
        true, [] { return QStringLiteral("Error Locking for Writing"); },
        [&] { editor.SelectBiasQuietly(stored->Bias()); });
    if (!kept) return;
    try {
        const std::shared_ptr<IQVFramework> framework = CellFramework();
        if (!framework) throw Error::MissingObject();
        const std::shared_ptr<IQVDate> date = framework->NewDate();
        if (!date) throw Error::MissingObject(QStringLiteral("IQVFramework.NewDate"));
        // A new object is built rather than changing stored in place, so setTarget hands the cell
        // a value that differs from the one it holds.
        date->SetValue(stored->Value());
        date->SetBias(*bias);
        setTarget(date);
    } catch (const Error& error) {
        ReportError(error, QStringLiteral("Error Changing Time Zone"), CellFramework().get());
    }
}

void FieldCtl::WriteLines(QTextCursor& range, const QStringList& lines) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // For example, ["a", "b"] writes "a", a new block, then "b"; an empty list writes nothing.
        if (i > 0) range.insertBlock();
        range.insertText(lines[i]);
    }
}

void ShowComparison(QComboBox* list, const QString& word) {
    const int found = list->findText(word, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // An exact, case-sensitive match is selected; otherwise the first entry, or -1 on an empty
    // list.
    list->setCurrentIndex(found >= 0 ? found : (list->count() > 0 ? 0 : -1));
}

void FillListWhenEmpty(QComboBox* list, const QStringList& entries) {
    // A list that already has entries keeps them, so calling this again does not duplicate them.
    if (list->count() > 0) return;
    const QSignalBlocker blocker(list);
    list->addItems(entries);
}

}  // namespace qvsearch
