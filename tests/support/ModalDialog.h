#pragma once

#include <functional>
#include <initializer_list>

class QDialog;

namespace qvsearch::test {

// Drives a modal dialog that show opens and waits for (exec()): once the dialog is the
// application's active modal widget, action gets it, to read it and press its buttons. A
// dialog that action leaves open is rejected, so a failed expectation never leaves show
// waiting. Returns whether a modal dialog appeared while show ran. Needs a widget application.
bool DriveModalDialog(const std::function<void()>& show,
                      const std::function<void(QDialog&)>& action);

// Expects each child of dialog named in names to have the user-language font's size (the
// dialogs set it with SetFontForUserLanguage).
void ExpectUserLanguageFont(QDialog& dialog, std::initializer_list<const char*> names);

}  // namespace qvsearch::test
