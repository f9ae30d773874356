#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

#include "host/gui/HitListModel.h"
#include "host/model/HostUi.h"

namespace qvsearch::host {

// The user interface of a windowed host: messages are modal message boxes over the host's main
// window, and section controls are HitListViews. Give it to the framework (Notebook::Options::ui
// or Framework::Parts::ui) of a program that runs a QApplication.
//
//   auto ui = std::make_shared<WindowUi>();
//   options.ui = ui;                       // Notebook::Open(url, options)
//   ui->SetParentWindow(&mainWindow);      // once the main window exists
class WindowUi : public HostUi {
public:
    // parent: the window message boxes are modal to (may be null, and set later); pageSize: the
    // rows a section control reads at a time. Raises Error without a QApplication.
    explicit WindowUi(QWidget* parent = nullptr, int pageSize = HitListModel::kDefaultPageSize);

    void SetParentWindow(QWidget* parent) { mParent = parent; }
    QWidget* ParentWindow() const { return mParent; }

    // A QMessageBox with text, title, the icon and an OK button; returns when it is closed.
    void ShowMessage(const QString& text, const QString& title, MessageIconEnum icon) override;
    // A new HitListView; the caller places its Widget() in a window.
    std::shared_ptr<IQVSectionCtl> NewSectionCtl(std::shared_ptr<IQVFramework> framework) override;

private:
    QPointer<QWidget> mParent;
    const int mPageSize;
};

}  // namespace qvsearch::host
