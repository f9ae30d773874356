#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "controls/DateCriterionEditor.h"
#include "controls/FieldCtl.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qvsearch {

class CollectionQuery;
class IQVDate;
class cCollectionQueryCtl;
class TypedDateEdit;
struct CollectionQueryTextDef;
struct CollectionQueryDateDef;

// The editing control of a collection query cell: four criteria (the collection's name, the
// owner's name, the creation date, the last modification date), each switched on by a check box
// and made of a comparison list and a target (a text box, or a date picker with its time-zone
// bias list). Every change the user makes is first cleared with the host's write lock; the
// values reach the cell when the host validates the control, except a changed bias, which goes
// into the cell's date target at once. The control has one fixed size, 6015 x 1395 twips.
//
// While the controls are loaded from the cell (the refreshing flag, Loading()) the handlers of
// the children still log and set visibility but ask for no lock. A host section cell or a
// collection query cell that is absent leaves the children as they are.
class CollectionQueryCtl : public FieldCtl, public IQVSizingFieldCtl {
public:
    CollectionQueryCtl();

    // A public property without further effect.
    bool IsEditable() const { return mIsEditable; }
    void SetIsEditable(bool value) { mIsEditable = value; }
    // The collection query cell of the host section cell; null when there is none.
    std::shared_ptr<CollectionQuery> Tag() const { return mCell; }
    // Unchecks the four check boxes, in the order name, owner's name, creation date, last
    // modified date; each runs its click handling.
    void ClearQueryCtl();
    // A new wrapper that refers to this control.
    std::shared_ptr<qvsearch::cCollectionQueryCtl> cCollectionQueryCtl();

    // IQVFieldCtl
    void Validate() override;
    bool Saved() override;

    // IQVSizingFieldCtl: the right and bottom edges of mModifiedBiasComboBox, in twips.
    int32_t MinWidth() override { return kWidth; }
    int32_t MinHeight() override { return kHeight; }
    int32_t PreferredWidth() override { return kWidth + GrowthWidthTwips(); }
    int32_t PreferredHeight() override { return kHeight + GrowthHeightTwips(); }
    int32_t MaxWidth() override { return PreferredWidth(); }
    int32_t MaxHeight() override { return PreferredHeight(); }

    // IQVWordRenderer: one line per criterion that is on in the cell.
    void Render(QTextCursor& range) override;

private:
    static constexpr int32_t kWidth = 5160 + 855;
    static constexpr int32_t kHeight = 1080 + 315;

    // A criterion's children and what differs between the criteria of its kind.
    struct TextCriterion {
        const CollectionQueryTextDef* def;
        QCheckBox* check;
        QComboBox* list;
        QLineEdit* text;
    };
    struct DateCriterion {
        const CollectionQueryDateDef* def;
        QCheckBox* check;
        QComboBox* list;
        TypedDateEdit* picker;
        QComboBox* biasList;
        DateCriterionEditor editor;
    };

    void FillLists() override;
    void Load() override;

    void ConnectText(TextCriterion& criterion);
    void ConnectDate(DateCriterion& criterion);
    // A criterion's comparison list: its log line, then the write-lock steps against the cell's
    // word (comparison), restoring the list when the lock is refused.
    void ConnectComparison(QComboBox* list, const char* procedure, const char* description,
                           QString (CollectionQuery::*comparison)() const);
    void LoadText(const TextCriterion& criterion);
    void LoadDate(DateCriterion& criterion);
    void ShowText(const TextCriterion& criterion);
    void ShowDate(const DateCriterion& criterion);
    bool TextShowsCell(const TextCriterion& criterion) const;
    bool DateShowsCell(const DateCriterion& criterion) const;

    QCheckBox* const mNameCheckBox;
    QComboBox* const mNameComboBox;
    QLineEdit* const mNameTextBox;
    QCheckBox* const mOwnerNameCheckBox;
    QComboBox* const mOwnerNameComboBox;
    QLineEdit* const mOwnerNameTextBox;
    QCheckBox* const mCreatedCheckBox;
    QComboBox* const mCreatedComboBox;
    TypedDateEdit* const mCreationDateCtl;
    QComboBox* const mCreationBiasComboBox;
    QCheckBox* const mLastModifiedCheckBox;
    QComboBox* const mLastModifiedComboBox;
    TypedDateEdit* const mLastModifiedDateCtl;
    QComboBox* const mModifiedBiasComboBox;

    // The same children by criterion: name and owner's name; creation and modification date.
    std::array<TextCriterion, 2> mTexts;
    std::array<DateCriterion, 2> mDates;
    std::shared_ptr<CollectionQuery> mCell;
    bool mIsEditable = false;
    bool mOwnerNamesShown = true;
};

}  // namespace qvsearch
