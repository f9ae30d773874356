#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>

#include "fields/QueryField.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVHostModel.h"
#include "support/CellDatabaseTest.h"
#include "support/Screenshot.h"

namespace qvsearch::test {

// A user's click on a check box's indicator.
inline void Click(QWidget* checkBox) {
    QTest::mouseClick(checkBox, Qt::LeftButton, {}, QPoint(8, checkBox->height() / 2));
}

// The test's name, for its screenshot.
inline QString TestName() {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    QString name = QString::fromLatin1(info->test_suite_name()) + QLatin1Char('_') +
                   QString::fromLatin1(info->name());
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name;
}

// The host's field control site as a control test sees it: it writes down every call, may
// refuse the write lock with an Error and answers the editing permission.
class RecordingSite : public IQVFieldCtlSite {
public:
    QStringList calls;  // "LockForWriting", "Changing", "Changed(false)", "IsEditable", ...
    std::optional<QString> refusal;  // the description of the Error that refuses the lock
    bool editable = true;
    std::shared_ptr<IQVHostSectionCell> lastCell;

    QString TypeName() const override { return QStringLiteral("RecordingSite"); }
    void LockForWriting(std::shared_ptr<IQVHostSectionCell> cell) override {
        Note("LockForWriting", cell);
        if (refusal) throw Error(Error::kObjectError, QStringLiteral("Site"), *refusal);
    }
    void Changing(std::shared_ptr<IQVHostSectionCell> cell) override { Note("Changing", cell); }
    void Changed(std::shared_ptr<IQVHostSectionCell> cell, bool final) override {
        Note(final ? "Changed(true)" : "Changed(false)", cell);
    }
    bool IsEditable(std::shared_ptr<IQVHostSectionCell> cell) override {
        Note("IsEditable", cell);
        return editable;
    }
    void SizeChanged() override { calls << QStringLiteral("SizeChanged"); }

private:
    void Note(const char* call, std::shared_ptr<IQVHostSectionCell> cell) {
        calls << QString::fromLatin1(call);
        lastCell = std::move(cell);
    }
};

// A control test on a real database (backend x kind): the cell of section 12, field 7 made by
// its field from the stored row, as the host makes it, and the control made by the class
// factory on it with a recording site.
class ControlTest : public CellDatabaseTest {
protected:
    void SetUp() override {
        CellDatabaseTest::SetUp();
        recording = std::make_shared<RecordingSite>();
    }

    // Every test leaves a picture of its control as it ended.
    void TearDown() override {
        if (control) Screenshot(TestName());
        if (control) control->Terminate();
        control.reset();
        if (field) field->Terminate();
        field.reset();
        // The cell and its host cell hold each other until the cell lets go, as in the host.
        if (cell) cell->Terminate();
        if (site.cell) site.cell->HoldObject(nullptr);
        cell.reset();
        CellDatabaseTest::TearDown();
    }

    // Makes the field, its default row and the cell; stored (when given) is saved into the row
    // first, as an earlier session would have left it.
    void MakeCell(std::shared_ptr<QueryField> newField, const char* stored = nullptr) {
        field = std::move(newField);
        field->Initialize(framework, site.field, DataArg());
        site.field->tag = field;
        InAction([&] { field->InitializeSectionCellData(kSectionKey); });
        cell = field->QVSectionCell(site.cell, DataArg());
        site.cell->HoldObject(cell->Object());
        if (stored) {
            const auto element = Xml(stored);
            InAction([&] { cell->QVObject()->Save(element->document_element(), QVariant()); });
        }
        ASSERT_TRUE(cell->Saved());
    }

    // The control className from the class factory, initialised with the recording site and
    // given the host section cell (none when withCell is false).
    template <typename T>
    std::shared_ptr<T> MakeControl(const char* className, bool withCell = true) {
        const std::shared_ptr<IQVUnknown> object =
            DllGetClassObject()->CreateInstance(FullClassName(QString::fromLatin1(className)));
        auto typed = std::dynamic_pointer_cast<T>(object);
        EXPECT_NE(typed, nullptr) << className;
        control = std::dynamic_pointer_cast<IQVFieldCtl>(object);
        control->Initialize(recording, nullptr);
        if (withCell) control->SetSectionCell(site.cell);
        return typed;
    }

    // The control's window, shown and active, so that it takes the keyboard focus.
    QWidget* Show() {
        QWidget* window = std::dynamic_pointer_cast<IQVControl>(control)->Widget();
        window->show();
        QApplication::setActiveWindow(window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        return window;
    }

public:
    // The control's child called name.
    template <typename W>
    W* Child(const char* name) {
        QWidget* window = std::dynamic_pointer_cast<IQVControl>(control)->Widget();
        W* child = window->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

protected:
    // The host's save path: the cell's save command, run as the host runs it (the cell's Save
    // with the XML the command carries, in an action).
    void SaveThroughHost() {
        pugi::xml_document commands;
        cell->AppendSaveCommand(commands);
        for (pugi::xml_node command : commands.document_element().children("saveObject")) {
            const pugi::xml_node stored = command.child("data").first_child();
            InAction([&] { cell->QVObject()->Save(stored, QVariant()); });
        }
    }

    // The log lines of the controls' events, in order.
    QStringList EventLines() const {
        return framework->log.filter(QStringLiteral("==>> Corvane Add-ins: "));
    }
    void ClearRecords() {
        framework->log.clear();
        framework->messages.clear();
        recording->calls.clear();
    }

    void Screenshot(const QString& name) {
        SaveScreenshot(std::dynamic_pointer_cast<IQVControl>(control)->Widget(), name);
    }

    std::shared_ptr<RecordingSite> recording;
    std::shared_ptr<QueryField> field;
    std::shared_ptr<IQVSectionCell> cell;
    std::shared_ptr<IQVFieldCtl> control;
};

// Runs body with the machine's zone set to zone (a zone with daylight saving time makes the bias
// of a date differ from the bias of today in one season or the other).
inline void InZone(const char* zone, const std::function<void()>& body) {
    const QByteArray before = qgetenv("TZ");
    const bool had = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", zone);
    tzset();
    body();
    if (had) {
        qputenv("TZ", before);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

// "==>> Corvane Add-ins: " + line.
inline QString Event(const char* line) {
    return QStringLiteral("==>> Corvane Add-ins: ") + QString::fromLatin1(line);
}

}  // namespace qvsearch::test
