#pragma once

#include <QDateTime>
#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QDateTimeEdit;

namespace qvsearch {

class IQVDate;
class IQVFramework;

// The date picker and the time-zone bias list of one date criterion.
//
// The picker shows a date and holds a zone-free date-time: the user's wall-clock reading, whose
// bias is the list's selected entry (UTC = value + bias minutes). A picker without a date is a
// picker at its minimum, the zero date 1899-12-30 (the stored form's "no date"), which it shows
// as "None"; stepping below the first real day, or setting the zero date, leaves it without a
// date. Each entry of the bias list shows a bias text (FormatTimeZoneBias) and carries the bias
// in minutes as its item data. Filling the list runs none of its handlers.
class DateCriterionEditor {
public:
    static constexpr const char* kNoDateText = "None";

    DateCriterionEditor(QDateTimeEdit* picker, QComboBox* biasList);

    // Sets up the picker (display, minimum, calendar pop-up).
    void Prepare();

    bool HasDate() const;
    // The picker's value; the zero date when it holds no date.
    QDateTime Value() const;
    // Shows value (the zero date: no date) without changing the bias list.
    void ShowValue(const QDateTime& value);
    // The same without running the picker's handlers.
    void ShowValueQuietly(const QDateTime& value);

    // A stored target: its date, and the bias list with the stored bias first and the machine's
    // current bias second when that differs; the first entry selected.
    void ShowStored(const IQVDate& target);
    // A criterion that is off: the present date and time with the single entry of the current
    // bias, selected.
    void ShowPresent();

    // The selected entry's bias; nothing when none is selected.
    std::optional<int16_t> SelectedBias() const;
    // Selects the entry of bias, adding it when the list has none.
    void SelectBias(int16_t bias);
    // The same without running the list's handlers.
    void SelectBiasQuietly(int16_t bias);
    // The bias of a new date: the machine's bias in force on the picker's date (nothing for a
    // picker without a date). Runs none of the list's handlers: the bias goes with the date the
    // user picked, which reaches the cell when the control is validated, and the change of the
    // date has asked for the lock already.
    void SelectBiasOfPickedDate();

    // A new date object for the cell: the picker's date and the selected bias, or the zero date
    // and bias 0 when the picker holds no date.
    std::shared_ptr<IQVDate> NewTarget(IQVFramework& framework) const;
    // Whether the picker shows target's date (no date for a zero target).
    bool Shows(const IQVDate& target) const;

private:
    void AddBias(int16_t bias);

    QDateTimeEdit* const mPicker;
    QComboBox* const mBiasList;
};

}  // namespace qvsearch
