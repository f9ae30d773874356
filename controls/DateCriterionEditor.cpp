/*
 * Keeps one date criterion's picker and bias list in step with a stored IQVDate and turns them
 * back into a new one. The picker runs in UTC, and values are relabelled as UTC without
 * conversion, so it shows the same wall-clock reading that the bias list qualifies. The Quietly
 * variants wrap the same steps in a QSignalBlocker, so the widgets' handlers do not run. Prepare
 * must run before the others, because HasDate and Value rely on the picker's minimum being the
 * zero date.
 */
#include "controls/DateCriterionEditor.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QSignalBlocker>

#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/Types.h"
#include "util/DateUtils.h"

namespace qvsearch {

namespace {

// The user's wall clock now, as a zone-free value.
QDateTime PresentLocal() {
    const QDateTime now = QDateTime::currentDateTime();
    // Keeps the local date and time fields but labels them UTC, so the UTC picker shows what the
    // user's clock shows.
    return QDateTime(now.date(), now.time(), Qt::UTC);
}

// Narrowed to int16_t, the width that IQVDate and the list's item data use for a bias.
int16_t CurrentBias() { return static_cast<int16_t>(CurrentTimeZoneBias()); }

}  // namespace

DateCriterionEditor::DateCriterionEditor(QDateTimeEdit* picker, QComboBox* biasList)
    : mPicker(picker), mBiasList(biasList) {}

void DateCriterionEditor::Prepare() {
    mPicker->setTimeSpec(Qt::UTC);
    mPicker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // At its minimum a QDateTimeEdit shows the special value text, so the zero date appears as the
    // no-date text.
    mPicker->setMinimumDateTime(ZeroDate());
    mPicker->setSpecialValueText(QString::fromLatin1(kNoDateText));
    mPicker->setCalendarPopup(true);
}

// Only the date part is compared, so any time on the zero day counts as no date.
bool DateCriterionEditor::HasDate() const { return mPicker->date() != ZeroDate().date(); }

QDateTime DateCriterionEditor::Value() const {
    if (!HasDate()) return ZeroDate();
    const QDateTime value = mPicker->dateTime();
    return QDateTime(value.date(), value.time(), Qt::UTC);
}

void DateCriterionEditor::ShowValue(const QDateTime& value) {
    // Every zero value is mapped to the picker's exact minimum, so it shows the no-date text.
    mPicker->setDateTime(IsZeroDate(value) ? ZeroDate() : value);
}

void DateCriterionEditor::ShowValueQuietly(const QDateTime& value) {
    const QSignalBlocker blocker(mPicker);
    ShowValue(value);
}

void DateCriterionEditor::ShowStored(const IQVDate& target) {
    ShowValue(target.Value());
    const QSignalBlocker blocker(mBiasList);
    mBiasList->clear();
    AddBias(target.Bias());
    // For example, a stored bias of 60 with a current bias of 120 gives [60, 120]; equal biases
    // give one entry.
    if (CurrentBias() != target.Bias()) AddBias(CurrentBias());
    mBiasList->setCurrentIndex(0);
}

void DateCriterionEditor::ShowPresent() {
    ShowValue(PresentLocal());
    const QSignalBlocker blocker(mBiasList);
    mBiasList->clear();
    AddBias(CurrentBias());
    mBiasList->setCurrentIndex(0);
}

std::optional<int16_t> DateCriterionEditor::SelectedBias() const {
    // currentIndex is -1 when the list is empty or nothing is selected.
    if (mBiasList->currentIndex() < 0) return std::nullopt;
    return static_cast<int16_t>(mBiasList->currentData().toInt());
}

void DateCriterionEditor::SelectBias(int16_t bias) {
    int found = mBiasList->findData(static_cast<int>(bias));
    if (found < 0) {
        const QSignalBlocker blocker(mBiasList);
        AddBias(bias);
        // The new entry was appended, so it is the last one.
        found = mBiasList->count() - 1;
    }
    // Runs outside the blocker, so in SelectBias the list's handlers see the selection;
    // SelectBiasQuietly blocks them around this call.
    mBiasList->setCurrentIndex(found);
}

void DateCriterionEditor::SelectBiasQuietly(int16_t bias) {
    const QSignalBlocker blocker(mBiasList);
    SelectBias(bias);
}

void DateCriterionEditor::SelectBiasOfPickedDate() {
    if (!HasDate()) return;
    // The HasDate check above keeps the zero day from being looked up.
    SelectBiasQuietly(static_cast<int16_t>(TimeZoneBiasAt(Value())));
}

std::shared_ptr<IQVDate> DateCriterionEditor::NewTarget(IQVFramework& framework) const {
    const std::shared_ptr<IQVDate> date = framework.NewDate();
    if (!date) throw Error::MissingObject(QStringLiteral("IQVFramework.NewDate"));
    if (HasDate()) {
        date->SetValue(Value());
        // A list without a selection stores bias 0.
        date->SetBias(SelectedBias().value_or(0));
    } else {
        date->SetValue(ZeroDate());
        date->SetBias(0);
    }
    return date;
}

bool DateCriterionEditor::Shows(const IQVDate& target) const {
    if (!HasDate()) return IsZeroDate(target.Value());
    // Only the values are compared; a differing bias still counts as shown.
    return !IsZeroDate(target.Value()) && Value() == target.Value();
}

void DateCriterionEditor::AddBias(int16_t bias) {
    mBiasList->addItem(FormatTimeZoneBias(bias), static_cast<int>(bias));
}

}  // namespace qvsearch
