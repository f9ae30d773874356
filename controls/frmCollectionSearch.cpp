/*
 * Builds the collection-type dialog: a labeled, non-editable combo box, then a stretch, then the
 * button row. Create checks for a widget application before anything is built. Initialize must run
 * before exec, because it fills the combo box from the framework's collection types. After exec,
 * NewTargetCollectionTypeKey reads the chosen key back from the item data.
 */
#include "controls/frmCollectionSearch.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "qvsearch/Error.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVHostModel.h"
#include "util/WidgetApplication.h"
#include "util/WidgetFontObject.h"

namespace qvsearch {

std::unique_ptr<frmCollectionSearch> frmCollectionSearch::Create() {
    // Checked before the constructor runs, so no widget is built without an application.
    RequireWidgetApplication(QStringLiteral("frmCollectionSearch"));
    return std::unique_ptr<frmCollectionSearch>(new frmCollectionSearch());
}

frmCollectionSearch::frmCollectionSearch() : ConfirmDialog(QStringLiteral("frmCollectionSearch")) {
    setWindowTitle(QStringLiteral("Collection Search Properties"));

    mTargetCollectionTypeLabel = new QLabel(QStringLiteral("Results Collection Type:"), this);
    mTargetCollectionTypeLabel->setObjectName(QStringLiteral("mTargetCollectionTypeLabel"));
    mTargetCollectionTypeComboBox = new QComboBox(this);
    mTargetCollectionTypeComboBox->setObjectName(QStringLiteral("mTargetCollectionTypeComboBox"));
    mTargetCollectionTypeComboBox->setEditable(false);
    mTargetCollectionTypeComboBox->setMinimumContentsLength(24);
    mTargetCollectionTypeLabel->setBuddy(mTargetCollectionTypeComboBox);
    for (QWidget* child : std::initializer_list<QWidget*>{mTargetCollectionTypeComboBox,
                                                          mTargetCollectionTypeLabel}) {
        SetWidgetFontForUserLanguage(*child, false, 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mTargetCollectionTypeLabel);
    layout->addWidget(mTargetCollectionTypeComboBox);
    layout->addStretch(1);
    AddButtonRow(*layout);
}

frmCollectionSearch::~frmCollectionSearch() = default;

void frmCollectionSearch::Initialize(const QString& title,
                                     const std::shared_ptr<IQVCollectionType>& target,
                                     std::shared_ptr<IQVFramework> framework) {
    mFramework = std::move(framework);
    if (!mFramework) throw Error::MissingObject();
    setWindowTitle(title);

    mTargetCollectionTypeComboBox->clear();
    // The empty entry, with item data 0, comes first. It stays selected through the fallback to
    // index 0 below.
    if (!target) mTargetCollectionTypeComboBox->addItem(QString(), QVariant(0));
    const std::shared_ptr<IQVCollectionTypes> types = mFramework->CollectionTypes();
    if (!types) throw Error::MissingObject(QStringLiteral("IQVFramework.CollectionTypes"));
    int selected = -1;
    const int32_t count = types->Count();
    // Collection types are indexed from 1 to Count inclusive.
    for (int32_t position = 1; position <= count; ++position) {
        const std::shared_ptr<IQVCollectionType> type = types->Item(position);
        if (!type) throw Error::MissingObject(QStringLiteral("IQVCollectionTypes.Item"));
        mTargetCollectionTypeComboBox->addItem(type->Name(), QVariant(type->Key()));
        // Types are compared by pointer identity, so target must be the very object the collection
        // returns. When several entries match, the last one is selected.
        if (type == target) selected = mTargetCollectionTypeComboBox->count() - 1;
    }
    // Example: if target is not among three types, selected stays -1 and becomes 0, the first
    // type. If there is no target entry and no types, the box is empty, selected stays -1 and
    // nothing is selected.
    if (selected < 0 && mTargetCollectionTypeComboBox->count() > 0) selected = 0;
    mTargetCollectionTypeComboBox->setCurrentIndex(selected);
    ClearConfirmed();
}

int32_t frmCollectionSearch::NewTargetCollectionTypeKey() const {
    const int index = mTargetCollectionTypeComboBox->currentIndex();
    // No selection yields 0, the same key as the empty entry.
    if (index < 0) return 0;
    return mTargetCollectionTypeComboBox->itemData(index).toInt();
}

}  // namespace qvsearch
