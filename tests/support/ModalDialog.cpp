#include "support/ModalDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <exception>

#include "util/LanguageUtils.h"

namespace qvsearch::test {

bool DriveModalDialog(const std::function<void()>& show,
                      const std::function<void(QDialog&)>& action) {
    bool appeared = false;
    // Runs inside the dialog's own event loop; polls until the dialog is up, since show may
    // do its work (reading the database, say) before it opens the dialog.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        appeared = true;
        try {
            action(*dialog);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "driving the dialog raised: " << error.what();
        }
        if (dialog->isVisible()) dialog->reject();
    });
    poll.start();
    show();
    poll.stop();
    return appeared;
}

void ExpectUserLanguageFont(QDialog& dialog, std::initializer_list<const char*> names) {
    const int size = LanguageFontFor(UserDefaultLcid()).baseSize;
    for (const char* name : names) {
        const auto* child = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(child, nullptr) << name;
        EXPECT_EQ(child->font().pointSize(), size) << name;
    }
}

}  // namespace qvsearch::test
