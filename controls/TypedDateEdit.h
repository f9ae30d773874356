#pragma once

#include <QDate>
#include <QDateTimeEdit>
#include <QString>
#include <functional>

class QLineEdit;
class QLocale;

namespace qvsearch {

// A date picker that also takes a typed date: ISO (2024-06-30) or the short form of the
// picker's locale (6/30/24 in en_US, 30.06.24 in de_DE); a two-digit year is the one of this
// century unless that lies more than 20 years ahead. The arrows, the calendar and the shown form
// (the display format) work as in any date picker.
//
// A printable character typed into the picker opens a text box over its text that takes the
// whole date; Escape closes it and keeps the date. The text is read on Return (before Return's
// shortcut, so a search started by it sees the new date) or when the text box loses the focus.
// A date sets the picker's date, keeping its time of day, exactly as a day picked in the
// calendar does (dateTimeChanged, once). Text that is no date (2024-02-30, 13/1/24, 2024-6)
// leaves the picker's value as it was and calls onRefused with a sentence saying why; Return
// then runs no shortcut.
class TypedDateEdit : public QDateTimeEdit {
public:
    struct Reading {
        enum class Kind { kDate, kNoDate, kUnreadable };
        Kind kind = Kind::kUnreadable;
        QDate date;   // kDate
        QString why;  // kNoDate, kUnreadable: a sentence without a final full stop
    };

    explicit TypedDateEdit(QWidget* parent = nullptr);

    // Told of typed text that is no date; called from the event loop, never from within the key
    // or focus event that read the text.
    std::function<void(const QString& why)> onRefused;

    // Whether the text box of a typed date is open.
    bool Typing() const;

    // How text reads as a date in locale: ISO first, then the locale's short form.
    static Reading Read(const QString& text, const QLocale& locale);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StartTyping();
    // Closes the text box, giving the focus back to the picker when the box had it.
    void StopTyping();
    // Reads the typed text into the value and closes the text box; false (onRefused told, the
    // value kept) when it is no date.
    bool TakeTypedText();
    void Refuse(const QString& why);

    QLineEdit* const mTyping;
    bool mStopping = false;
};

}  // namespace qvsearch
