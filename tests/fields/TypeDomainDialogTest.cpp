/*
 * Tests the dialog that edits which collection types a collection type domain column allows, once
 * per database the suite is instantiated for. SetUp adds three named collection types. Each test
 * creates a fresh field row with NewField, opens the dialog through the field's Properties, and
 * reads or answers it inside the DriveModalDialog callback. Afterwards it compares the row's
 * stored config_xml and the notebook's statement count with what is expected. FieldName and Stored
 * refer to the field made by the most recent NewField, so they must follow it.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QtTest/QTest>
#include <pugixml.hpp>
#include <stdexcept>

#include "support/HostEngineTest.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "support/ModalDialog.h"
#include "support/Screenshot.h"
#include "support/TestFramework.h"

namespace qvsearch::test {
namespace {

// Collection types added to the engine dataset's five, in key order Gamma, Alpha, beta, so that
// beta is inserted when Alpha and Gamma are already listed.
constexpr int32_t kGamma = 60;
constexpr int32_t kAlpha = 61;
constexpr int32_t kBeta = 62;
// The key the dataset's Person type is listed under, shown as "Person=ct4" in the dialog's list.
constexpr int32_t kPerson = 4;

// The list of the domain dialog, "name=item key" in list order, with "[x]" before the checked
// ones.
QStringList Items(const QListWidget& list) {
    // Collects one string per row, in the list's own order, so a test checks both the sort order
    // and the check states.
    QStringList items;
    for (int row = 0; row < list.count(); ++row) {
        const QListWidgetItem* item = list.item(row);
        // An unchecked row gets no prefix, so a checked Alpha with item data "ct61" reads
        // "[x]Alpha=ct61" and an unchecked one reads "Alpha=ct61".
        items << (item->checkState() == Qt::Checked ? QStringLiteral("[x]") : QString()) +
                     item->text() + QLatin1Char('=') + item->data(Qt::UserRole).toString();
    }
    return items;
}

QListWidget& List(QDialog& dialog) {
    // The list is looked up by object name, so renaming the widget in the dialog breaks every test
    // here.
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("mCollectionTypeList"));
    // Throwing lets callers take a reference instead of checking for null.
    if (!list) throw std::runtime_error("the dialog has no mCollectionTypeList");
    return *list;
}

void Press(QDialog& dialog, const char* button) {
    // The button is found by object name, such as "mOKButton", and clicked with the left mouse
    // button through QTest.
    auto* found = dialog.findChild<QPushButton*>(QString::fromLatin1(button));
    if (!found) throw std::runtime_error(std::string("the dialog has no ") + button);
    QTest::mouseClick(found, Qt::LeftButton);
}

// Checks exactly the items whose texts are given.
void CheckOnly(QListWidget& list, const QStringList& texts) {
    // Every other row is unchecked, including rows the stored domain had checked; an empty texts
    // list leaves nothing checked.
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        // Matching is on the displayed name and is case sensitive, so "beta" and "Beta" are
        // different texts.
        item->setCheckState(texts.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Each entry is pasted verbatim as the attributes of one collectionType element:
// Domain({"key='60'"}) gives "<cTypeDomainField><collectionType key='60'/></cTypeDomainField>".
// Stored entries use single quotes and the host writes double quotes, so comparing the stored text
// shows whether the host rewrote it.
QString Domain(std::initializer_list<const char*> entries) {
    QString xml = QStringLiteral("<cTypeDomainField>");
    for (const char* entry : entries) {
        xml +=
            QStringLiteral("<collectionType ") + QString::fromLatin1(entry) + QStringLiteral("/>");
    }
    return xml + QStringLiteral("</cTypeDomainField>");
}

// The domain dialog of a collection type domain column as the reference host shows it: the
// field's Properties opens it modally, the test reads and answers it, and a confirmed domain
// reaches eln_fields.config_xml through the host's save of configuration objects.
class TypeDomainDialogTest : public HostEngineTest {
protected:
    void SetUp() override {
        // If the base setup failed fatally, the inserts below are skipped rather than run on a
        // database that is not ready.
        HostEngineTest::SetUp();
        if (HasFatalFailure()) return;
        // Three collections whose collection_type_key matches their primary key give the types 60,
        // 61 and 62 the names Gamma, Alpha and beta.
        Db().Execute(QStringLiteral(
            "INSERT INTO eln_collections(section_set_key, collection_type_key, name, owner_key)"
            " VALUES (60, 60, 'Gamma', 20), (61, 61, 'Alpha', 20), (62, 62, 'beta', 20)"));
        // The framework reloads its collection types so that the dialog lists the three new types
        // next to the dataset's own.
        Book().GetFramework().ReloadCollectionTypes();
    }

    // A new column "Types <n>" of a section type of its own, with config as its stored
    // configuration ("" for none), and its component field as the host made it.
    std::shared_ptr<IQVField> NewField(const QString& config) {
        // The counter gives every field of a test its own key and section type: the third call
        // makes field 603 with section type 13, named "Types 3".
        ++mFields;
        mFieldKey = 600 + mFields;
        const int32_t sectionType = 10 + mFields;
        Db().Execute(QStringLiteral("INSERT INTO eln_section_types(primary_key, name) VALUES "
                                    "(%1, 'Domain form %2')")
                         .arg(sectionType)
                         .arg(mFields));
        Params params;
        // The configuration is bound as a parameter instead of being spliced into the SQL, because
        // domain XML holds single quotes.
        if (!config.isEmpty()) params.push_back({QStringLiteral(":config"), config});
        // The last placeholder becomes either the literal NULL or the :config parameter, so an
        // empty config leaves config_xml NULL.
        Db().Run(QStringLiteral("INSERT INTO eln_fields(primary_key, section_type_key, position,"
                                " name, field_type, class_name, config_xml) VALUES (%1, %2, 1,"
                                " 'Types %3', 'Search Criterion',"
                                " 'QVSearchEngine9.CTypeDomainField', %4)")
                     .arg(mFieldKey)
                     .arg(sectionType)
                     .arg(mFields)
                     .arg(config.isEmpty() ? QStringLiteral("NULL") : QStringLiteral(":config")),
                 params, QStringLiteral("TypeDomainDialogTest"));
        // Searches the host's fields of the domain class for the row just inserted and returns its
        // component through Tag.
        for (const auto& field :
             Book().FieldsOfClass(QStringLiteral("QVSearchEngine9.CTypeDomainField"))) {
            if (field->Key() == mFieldKey) return field->Tag();
        }
        // The failure is not fatal and the function returns null, so each caller follows it with
        // ASSERT_NE.
        ADD_FAILURE() << "the host does not know field " << mFieldKey;
        return nullptr;
    }

    // The dialog's title is expected to equal this name.
    QString FieldName() const { return QStringLiteral("Types %1").arg(mFields); }

    // The stored config_xml of the last new field; "NULL" for none.
    QString Stored() {
        // Reads the row of mFieldKey, which belongs to the latest NewField.
        const QVariant value = Db().QueryValue(
            QStringLiteral("SELECT config_xml FROM eln_fields WHERE primary_key = %1")
                .arg(mFieldKey));
        // A NULL column is reported as the text "NULL" so that it differs from an empty string.
        return value.isNull() ? QStringLiteral("NULL") : value.toString();
    }

    // Statements the notebook ran since the last call.
    int64_t StatementsRun() { return Book().HostDatabase().FailStatement(0); }

private:
    // Counts the fields made by this test so far; it starts at 0 again for every test.
    int mFields = 0;
    int32_t mFieldKey = 0;
};

TEST_P(TypeDomainDialogTest, ListsEveryTypeByNameWithTheDomainChecked) {
    // The stored domain names Person by key and Alpha by name; key 99 matches no type, and no row
    // appears for it.
    const auto field = NewField(Domain({"key='4'", "name='Alpha'", "key='99'"}));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(DriveModalDialog(
        [&] { field->Properties(); },
        [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), FieldName());
            // Rows are sorted by name without regard to case, so beta falls between Alpha and
            // Experiment; only the domain's two types are checked.
            EXPECT_EQ(Items(List(dialog)), (QStringList{
                                               "[x]Alpha=ct61",
                                               "beta=ct62",
                                               "Experiment=ct1",
                                               "Gamma=ct60",
                                               "[x]Person=ct4",
                                               "Saved Collection Search Results=ct2",
                                               "Saved Section Search Results=ct3",
                                               "Search Form=ct5",
                                           }));
            ExpectUserLanguageFont(dialog, {"mCollectionTypeList", "mOKButton", "mCancelButton"});
            SaveScreenshot(&dialog, QStringLiteral("frmCTypeDomain"));
            // Cancelling closes the dialog, which lets Properties and DriveModalDialog return.
            Press(dialog, "mCancelButton");
        }));
}

TEST_P(TypeDomainDialogTest, ConfirmedDomainIsStoredInNameOrder) {
    // A case of -1 statements means the count is not compared.
    struct Case {
        const char* name;
        QString stored;      // config_xml before
        QStringList checks;  // the items the user leaves checked
        QString after;       // config_xml afterwards
        int64_t statements;  // the notebook's statements while the dialog ran and saved
    };
    // Alpha is named and Gamma is given by key, already in name order, so the host has nothing to
    // rewrite.
    const QString alphaGamma = Domain({"name='Alpha'", "key='60'"});
    // A confirmed domain is written with double quotes and in list order, which is name order:
    // checking Gamma, Person and Alpha stores the keys 61, 60 and 4. The "emptied" case stores a
    // self-closing element.
    const Case cases[] = {
        {"new domain",
         QString(),
         {"Gamma", "Person", "Alpha"},
         Domain({"key=\"61\"", "key=\"60\"", "key=\"4\""}),
         -1},
        {"stored out of name order, unchanged",
         Domain({"key='60'", "key='61'"}),
         {"Gamma", "Alpha"},
         Domain({"key=\"61\"", "key=\"60\""}),
         -1},
        // Unchanged and in name order: the host is asked to save, the field is saved, nothing
        // is written.
        {"unchanged", alphaGamma, {"Alpha", "Gamma"}, alphaGamma, 0},
        {"emptied", alphaGamma, {}, QStringLiteral("<cTypeDomainField/>"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = NewField(c.stored);
        ASSERT_NE(field, nullptr);
        // The count is reset so that the next call counts only what the dialog and the save ran.
        StatementsRun();
        EXPECT_TRUE(DriveModalDialog([&] { field->Properties(); },
                                     [&](QDialog& dialog) {
                                         CheckOnly(List(dialog), c.checks);
                                         Press(dialog, "mOKButton");
                                     }));
        const int64_t statements = StatementsRun();
        if (c.statements >= 0) {
            EXPECT_EQ(statements, c.statements);
        }
        EXPECT_EQ(Stored(), c.after);
        // A confirmed save must show no message to the user.
        EXPECT_TRUE(Ui().messages.isEmpty()) << Ui().messages.join('\n').toStdString();
        // The field is saved: asking the host again writes nothing.
        pugi::xml_document commands;
        // The save command is requested from the field's configuration interface; it must expose
        // one for this check.
        const auto configuration = std::dynamic_pointer_cast<IQVConfigurationObject>(field);
        ASSERT_NE(configuration, nullptr);
        configuration->AppendSaveCommand(commands);
        // A document without an element means no save is pending for the field.
        EXPECT_FALSE(commands.document_element());
    }
}

TEST_P(TypeDomainDialogTest, CancelChangesNothing) {
    const QString stored = Domain({"key='60'", "key='61'"});
    const auto field = NewField(stored);
    ASSERT_NE(field, nullptr);
    // Both ways of cancelling are tried on the same field, so the second also shows that the first
    // left the field unchanged.
    for (const char* way : {"mCancelButton", "escape"}) {
        SCOPED_TRACE(way);
        StatementsRun();
        EXPECT_TRUE(DriveModalDialog([&] { field->Properties(); },
                                     [&](QDialog& dialog) {
                                         CheckOnly(List(dialog), {"Person"});
                                         // way is a const char*, so it is wrapped in std::string
                                         // to compare the text instead of the pointer.
                                         if (std::string(way) == "escape") {
                                             QTest::keyClick(&dialog, Qt::Key_Escape);
                                         } else {
                                             Press(dialog, way);
                                         }
                                     }));
        // Cancelling runs no statement at all, not even a read.
        EXPECT_EQ(StatementsRun(), 0);
        EXPECT_EQ(Stored(), stored);
        pugi::xml_document written;
        // The in-memory object is written in storage mode below a "w" element, and its first child
        // is the field's own element.
        field->QVObject()->XMLAppendData(written.append_child("w"), QStringLiteral("storage"));
        // The object keeps its stored order 60, 61; only a confirmed save reorders by name.
        EXPECT_EQ(XmlText(written.first_child().first_child()),
                  Domain({"key=\"60\"", "key=\"61\""}));
    }
    EXPECT_TRUE(Ui().messages.isEmpty());
}

TEST_P(TypeDomainDialogTest, FailedSaveIsReported) {
    const QString stored = Domain({"key='60'"});
    const auto field = NewField(stored);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(DriveModalDialog([&] { field->Properties(); },
                                 [&](QDialog& dialog) {
                                     CheckOnly(List(dialog), {"beta"});
                                     // The statement failure is set only after the rows are
                                     // checked and just before OK, so only the confirm and save
                                     // run under it.
                                     Book().HostDatabase().FailStatement(1);
                                     Press(dialog, "mOKButton");
                                 }));
    // Sets the statement failure back to the value StatementsRun uses, before the checks below can
    // touch the database.
    Book().HostDatabase().FailStatement(0);
    ASSERT_EQ(Ui().messages.size(), 1);
    // The message is the title and text joined by "|", and the text starts with "Sorry, ".
    EXPECT_TRUE(Ui().messages[0].startsWith(
        QStringLiteral("Error Setting Collection Search Engine Properties|Sorry, ")))
        << Ui().messages[0].toStdString();
    // The failed save leaves the stored domain as it was.
    EXPECT_EQ(Stored(), stored);
}

// Runs every test of the suite once for each database parameter.
QVSEARCH_INSTANTIATE_DATABASE_TEST(TypeDomainDialogTest);

}  // namespace
}  // namespace qvsearch::test
