/*
 * Builds the OK and Cancel buttons of a modal confirm dialog and lays them out in a right-aligned
 * row. OK records the confirmation before hiding the dialog, while Cancel only hides it, so IsOK
 * stays false.
 */
#include "util/ConfirmDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "util/WidgetFontObject.h"

namespace qvsearch {

ConfirmDialog::ConfirmDialog(const QString& objectName)
    : mOKButton(new QPushButton(QStringLiteral("OK"), this)),
      mCancelButton(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(objectName);
    setModal(true);
    mOKButton->setObjectName(QStringLiteral("mOKButton"));
    mOKButton->setDefault(true);
    mCancelButton->setObjectName(QStringLiteral("mCancelButton"));
    for (QPushButton* button : {mOKButton, mCancelButton}) {
        SetWidgetFontForUserLanguage(*button, false, 0);
    }
    // The flag is set before hide(), so it is already in place when exec() returns.
    connect(mOKButton, &QPushButton::clicked, this, [this] {
        mConfirmed = true;
        hide();
    });
    connect(mCancelButton, &QPushButton::clicked, this, [this] { hide(); });
}

void ConfirmDialog::AddButtonRow(QVBoxLayout& layout) {
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(mOKButton);
    buttons->addWidget(mCancelButton);
    layout.addLayout(buttons);
}

}  // namespace qvsearch
