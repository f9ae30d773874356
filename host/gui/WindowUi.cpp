/*
 * Puts the host's user-interface calls on Qt widgets: messages become modal message boxes over the
 * parent window, and section controls become HitListViews that read pageSize rows at a time.
 */
#include "host/gui/WindowUi.h"

#include <QApplication>
#include <QMessageBox>

#include "host/gui/HitListView.h"
#include "qvsearch/Error.h"

namespace qvsearch::host {

namespace {

QMessageBox::Icon IconOf(MessageIconEnum icon) {
    switch (icon) {
        case kMessageInformation:
            return QMessageBox::Information;
        case kMessageExclamation:
            return QMessageBox::Warning;
        case kMessageCritical:
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

WindowUi::WindowUi(QWidget* parent, int pageSize) : mParent(parent), mPageSize(pageSize) {
    // qobject_cast yields null both when there is no application and when it is a plain
    // QCoreApplication, so either case refuses construction.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        throw Error(Error::kObjectError, QStringLiteral("WindowUi"),
                    QStringLiteral("a windowed host needs a running widget application"));
    }
}

void WindowUi::ShowMessage(const QString& text, const QString& title, MessageIconEnum icon) {
    // mParent is a QPointer, so a destroyed parent leaves null and the box then shows as a
    // top-level window.
    QMessageBox box(IconOf(icon), title, text, QMessageBox::Ok, mParent);
    box.setObjectName(QStringLiteral("mMessageBox"));
    box.exec();
}

std::shared_ptr<IQVSectionCtl> WindowUi::NewSectionCtl(std::shared_ptr<IQVFramework> framework) {
    (void)framework;
    return std::make_shared<HitListView>(mPageSize);
}

}  // namespace qvsearch::host
