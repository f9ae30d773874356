/*
 * Lets a date spin box accept a date typed as text. A printable key opens a hidden line edit laid
 * over the box's own editor; Return or losing focus reads the text, and Escape drops it. Read
 * accepts ISO year-month-day or the locale's short format, turns two-digit years into full ones
 * and explains each refusal, which reaches onRefused after the current event is handled.
 */
#include "controls/TypedDateEdit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <array>

namespace qvsearch {

namespace {

using Kind = TypedDateEdit::Reading::Kind;

// A two-digit year lies at most this many years ahead; otherwise it is of the last century.
constexpr int kYearsAhead = 20;

int FullYear(const QString& digits) {
    const int year = digits.toInt();
    if (digits.size() != 2) return year;
    const int now = QDate::currentDate().year();
    const int inThisCentury = now / 100 * 100 + year;
    // In a year 2030, "45" gives 2045, while "75" gives 1975 because 2075 lies more than 20 years
    // ahead. Other digit counts return their value unchanged.
    return inThisCentury > now + kYearsAhead ? inThisCentury - 100 : inThisCentury;
}

TypedDateEdit::Reading Check(const QString& typed, int year, int month, int day) {
    const QString notADate = QStringLiteral("\"%1\" is not a date: ").arg(typed);
    // The month is checked first, since QDate would also refuse month 13 and the message would
    // then blame the year.
    if (month < 1 || month > 12) {
        return {Kind::kNoDate, {}, notADate + QStringLiteral("there is no month %1").arg(month)};
    }
    const QDate first(year, month, 1);
    // An invalid first day now can only come from the year, such as year 0, which QDate does not
    // accept.
    if (!first.isValid()) {
        return {Kind::kNoDate, {}, notADate + QStringLiteral("there is no year %1").arg(year)};
    }
    if (day < 1 || day > first.daysInMonth()) {
        // English month names, as the rest of the message.
        return {Kind::kNoDate,
                {},
                notADate + QStringLiteral("%1 %2 has %3 days")
                               .arg(QLocale::c().monthName(month))
                               .arg(year)
                               .arg(first.daysInMonth())};
    }
    return {Kind::kDate, QDate(year, month, day), {}};
}

bool IsReturn(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

}  // namespace

TypedDateEdit::TypedDateEdit(QWidget* parent)
    : QDateTimeEdit(parent), mTyping(new QLineEdit(this)) {
    mTyping->setObjectName(QStringLiteral("mTypedDate"));
    mTyping->setFrame(false);
    mTyping->hide();
    mTyping->installEventFilter(this);
}

bool TypedDateEdit::Typing() const { return !mTyping->isHidden(); }

TypedDateEdit::Reading TypedDateEdit::Read(const QString& text, const QLocale& locale) {
    const QString typed = text.trimmed();
    static const QRegularExpression kIso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    // The ISO form is tried first and is read the same under every locale.
    if (const QRegularExpressionMatch iso = kIso.match(typed); iso.hasMatch()) {
        return Check(typed, iso.captured(1).toInt(), iso.captured(2).toInt(),
                     iso.captured(3).toInt());
    }
    const QDate example(2024, 6, 30);
    const Reading unreadable{Kind::kUnreadable,
                             {},
                             QStringLiteral("\"%1\" is not a date: type one as %2 or %3")
                                 .arg(typed, example.toString(Qt::ISODate),
                                      locale.toString(example, QLocale::ShortFormat))};
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    if (format.contains(QLatin1String("MMM"))) {
        // A month by name: only the locale can read it.
        const QDate date = locale.toDate(typed, QLocale::ShortFormat);
        return date.isValid() ? Reading{Kind::kDate, date, {}} : unreadable;
    }
    static const QRegularExpression kNumeric(
        QStringLiteral("^([0-9]{1,4})[^0-9]+([0-9]{1,4})[^0-9]+([0-9]{1,4})$"));
    const QRegularExpressionMatch numeric = kNumeric.match(typed);
    if (!numeric.hasMatch()) return unreadable;
    // The parts in the order the locale's short form gives them.
    std::array<std::pair<qsizetype, QChar>, 3> parts{{{format.indexOf(QLatin1Char('d')), u'd'},
                                                      {format.indexOf(QLatin1Char('M')), u'M'},
                                                      {format.indexOf(QLatin1Char('y')), u'y'}}};
    // A short format without all three of d, M and y cannot say which number is which.
    if (std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.first < 0; })) {
        return unreadable;
    }
    // Sorting by position in the format gives the order of the typed numbers: with "M/d/yy", M
    // sits at 0, d at 2 and y at 4, so "12/31/99" reads as month 12, day 31 and a two-digit year.
    std::sort(parts.begin(), parts.end());
    int year = 0;
    int month = 0;
    int day = 0;
    for (int i = 0; i < 3; ++i) {
        const QString digits = numeric.captured(i + 1);
        if (parts[i].second == u'y') {
            // Only two or four year digits are read, so 7 or 199 is refused.
            if (digits.size() != 2 && digits.size() != 4) return unreadable;
            year = FullYear(digits);
        } else {
            if (digits.size() > 2) return unreadable;
            (parts[i].second == u'M' ? month : day) = digits.toInt();
        }
    }
    return Check(typed, year, month, day);
}

void TypedDateEdit::keyPressEvent(QKeyEvent* event) {
    if (Typing()) {
        QCoreApplication::sendEvent(mTyping, event);
        return;
    }
    const bool printable =
        !event->text().isEmpty() && event->text().at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // The first key is sent on to the new line edit so it becomes the first typed character;
    // read-only boxes keep the spin box's own handling.
    if (printable && !isReadOnly()) {
        StartTyping();
        QCoreApplication::sendEvent(mTyping, event);
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

bool TypedDateEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mTyping) return QDateTimeEdit::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::ShortcutOverride: {
            auto* const key = static_cast<QKeyEvent*>(event);
            if (IsReturn(*key)) {
                // Read now, before Return's shortcut runs; a refused date keeps it from running.
                key->setAccepted(!TakeTypedText());
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                // Accepting the override claims Escape for this widget, so a dialog's Escape
                // shortcut does not run; the key press that follows stops typing.
                key->accept();
                return true;
            }
            return false;
        }
        case QEvent::KeyPress: {
            const auto* const key = static_cast<const QKeyEvent*>(event);
            if (IsReturn(*key)) {
                TakeTypedText();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                StopTyping();
                return true;
            }
            return false;
        }
        case QEvent::FocusOut:
            // mStopping keeps StopTyping's own focus move from reading the text, which would
            // commit text that Escape meant to drop.
            if (!mStopping && Typing()) TakeTypedText();
            return false;
        default:
            return false;
    }
}

void TypedDateEdit::StartTyping() {
    mTyping->setFont(font());
    // The line edit covers the box's inner editor exactly, with the same font and alignment, so
    // typing looks like editing in place.
    mTyping->setGeometry(lineEdit()->geometry());
    mTyping->setAlignment(lineEdit()->alignment());
    mTyping->clear();
    mTyping->show();
    mTyping->raise();
    if (hasFocus()) mTyping->setFocus(Qt::OtherFocusReason);
}

void TypedDateEdit::StopTyping() {
    if (!Typing()) return;
    mStopping = true;
    // Focus goes back to the box before the line edit hides, so hiding does not pass focus to
    // another widget.
    if (mTyping->hasFocus()) setFocus(Qt::OtherFocusReason);
    mTyping->hide();
    mStopping = false;
}

bool TypedDateEdit::TakeTypedText() {
    // Return comes as a shortcut override and then as a key press: the text is read once.
    if (!Typing()) return true;
    const QString typed = mTyping->text().trimmed();
    StopTyping();
    // Empty text leaves the date as it was and refuses nothing.
    if (typed.isEmpty()) return true;
    if (!specialValueText().isEmpty() &&
        typed.compare(specialValueText(), Qt::CaseInsensitive) == 0) {
        // The special value text is shown at the minimum, so typing it selects that state.
        setDateTime(minimumDateTime());
        return true;
    }
    const Reading reading = Read(typed, locale());
    if (reading.kind != Reading::Kind::kDate) {
        Refuse(reading.why);
        return false;
    }
    // With a special value text the minimum stands for "no date", not for a day.
    const bool tooEarly =
        specialValueText().isEmpty() ? reading.date < minimumDate() : reading.date <= minimumDate();
    if (tooEarly || reading.date > maximumDate()) {
        // The lower bound shown is one day later when the minimum means no date.
        Refuse(QStringLiteral("\"%1\" lies outside the dates a criterion takes (%2 to %3)")
                   .arg(typed,
                        minimumDate()
                            .addDays(specialValueText().isEmpty() ? 0 : 1)
                            .toString(Qt::ISODate),
                        maximumDate().toString(Qt::ISODate)));
        return false;
    }
    setDate(reading.date);
    return true;
}

void TypedDateEdit::Refuse(const QString& why) {
    // Deferred to the event loop so the callback does not run inside the key or focus handling
    // that read the text; with this as the context, it is dropped if the box is destroyed first.
    QTimer::singleShot(0, this, [this, why] {
        if (onRefused) onRefused(why);
    });
}

}  // namespace qvsearch
