/*
 * Carries out the edits a host makes to a search and its form: creating the search with its
 * collection, adding, copying and deleting sections, setting and saving cell criteria, configuring
 * a column's component field, and giving back section locks. Most edits that write rows open an
 * ActionScope on the host database, begin an action on the search's collection and commit at the
 * end, so an exception before Commit leaves the scope uncommitted. Criteria reach the database
 * only as save commands that the cells append to a document handed to DoCommand. After sections
 * are inserted or deleted, the object cache forgets its forms so the next read lists the sections
 * as they now are.
 */
#include "host/model/SearchFormEditor.h"

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/ActionScope.h"
#include "host/model/CollectionWriter.h"
#include "host/model/ComponentLibrary.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {
// Used for action descriptions and error messages, e.g. buffer becomes "buffer".
QString Quoted(const QString& text) { return QLatin1Char('"') + text + QLatin1Char('"'); }

// Only Error is caught, so this can run inside a catch handler without replacing the exception
// that is rethrown there.
void ReleaseQuietly(SectionLocks& locks, int32_t sectionKey) noexcept {
    try {
        locks.Release(sectionKey);
    } catch (const Error&) {
        // The error that undid the change is the one to report; the lock goes with the
        // connection at the latest.
    }
}
}  // namespace

std::shared_ptr<HostSearch> SearchFormEditor::CreateSearch(const QString& title,
                                                           const QString& engineClass,
                                                           int32_t collectionTypeKey) {
    // The engine class is checked before anything is written, so an unknown class leaves no
    // collection or search row behind.
    if (!mFramework.Library().ClassNames().contains(engineClass)) {
        throw Error(Error::kObjectError, QStringLiteral("SearchFormEditor::CreateSearch"),
                    QStringLiteral("the engine class ") + Quoted(engineClass) +
                        QStringLiteral(" is not a class of the component library"));
    }
    Database& database = mFramework.HostDatabase();
    CollectionWriter writer(mFramework);
    int32_t searchKey = 0;
    {
        ActionScope scope(database);
        // The collection key is taken first because the action is begun on the new collection
        // before its row is inserted.
        const int32_t collectionKey = writer.NextCollectionKey();
        scope.BeginAction(collectionKey, mFramework.UserKey(),
                          QStringLiteral("Create search ") + Quoted(title));
        writer.InsertCollection(collectionKey, collectionTypeKey, title);
        // searchKey is kept outside the scope so the search can be read once the scope has closed;
        // the keys are formatted in as integers, while title and engine go in as parameters.
        searchKey = database.NextKey(QStringLiteral("eln_searches"), QStringLiteral("primary_key"));
        database.Execute(
            QStringLiteral("INSERT INTO eln_searches(primary_key, collection_key, "
                           "title, engine_class, config_xml) VALUES(%1, %2, ")
                    .arg(searchKey)
                    .arg(collectionKey) +
                database.ParameterMarker(QStringLiteral(":title")) + QStringLiteral(", ") +
                database.ParameterMarker(QStringLiteral(":engine")) + QStringLiteral(", NULL)"),
            {{QStringLiteral(":title"), title}, {QStringLiteral(":engine"), engineClass}});
        scope.Commit();
    }
    // The search is read through the object cache only after the commit, so a failed creation
    // returns nothing.
    return mFramework.Objects().Search(searchKey);
}

std::shared_ptr<HostSection> SearchFormEditor::AddSection(HostSearch& search,
                                                          int32_t sectionTypeKey,
                                                          const QString& name) {
    int32_t key = 0;
    {
        ActionScope scope(mFramework.HostDatabase());
        const int32_t action = scope.BeginAction(search.CollectionKey(), mFramework.UserKey(),
                                                 QStringLiteral("Add section ") + Quoted(name));
        // This call passes true where CopySection passes false; CopySection then copies each
        // field's data itself.
        key = CollectionWriter(mFramework)
                  .InsertSection(search.CollectionKey(), sectionTypeKey, name, action, true);
        scope.Commit();
    }
    // Cached forms still list the old sections, so they are forgotten and the new section shows on
    // the next read.
    mFramework.Objects().ForgetForms();
    return mFramework.Objects().Section(key);
}

std::shared_ptr<HostSection> SearchFormEditor::CopySection(HostSection& source,
                                                           const QString& name) {
    int32_t key = 0;
    {
        ActionScope scope(mFramework.HostDatabase());
        const int32_t action =
            scope.BeginAction(source.CollectionKey(), mFramework.UserKey(),
                              QStringLiteral("Copy section ") + Quoted(source.Name()));
        key = CollectionWriter(mFramework)
                  .InsertSection(source.CollectionKey(), source.GetRow().sectionTypeKey, name,
                                 action, false);
        // The copy is read outside the framework's objects: it exists only if this commits.
        const std::optional<HostSection::Row> row = HostSection::ReadRow(mFramework, key);
        // The copy is built on the stack from the row just inserted, and *row relies on ReadRow
        // finding that row inside this transaction.
        HostSection target(mFramework.weak_from_this(), *row, source.HostType());
        // Only fields whose Tag yields a component copy any data; the others leave the copy's
        // cells as the insert made them.
        for (const std::shared_ptr<HostFieldDef>& field : source.HostType()->Fields()) {
            if (const std::shared_ptr<IQVField> component = field->Tag()) {
                component->CopySectionCellData(source, target);
            }
        }
        scope.Commit();
    }
    mFramework.Objects().ForgetForms();
    return mFramework.Objects().Section(key);
}

void SearchFormEditor::SetCellCriteria(HostSection& section, int32_t fieldKey,
                                       pugi::xml_node element) {
    // A null node or a non-element node is refused before any lock is taken.
    if (!element || element.type() != pugi::node_element) {
        throw Error::MissingObject(QStringLiteral("SearchFormEditor::SetCellCriteria"));
    }
    const std::shared_ptr<HostSectionCell> cell = section.CellByFieldKey(fieldKey);
    const std::shared_ptr<IQVSectionCell> component = cell->ComponentCell();
    // A field whose cell has no component cell cannot hold criteria, so this check also runs
    // before the lock.
    if (!component) {
        throw Error(
            Error::kObjectError, QStringLiteral("SearchFormEditor::SetCellCriteria"),
            QStringLiteral("the ") + cell->Describe() + QStringLiteral(" holds no criteria"));
    }
    // The lock comes before the change, as an editing control asks for it; a lock taken for a
    // change that fails is given back, so a failed change leaves nothing behind.
    SectionLocks locks = mFramework.Locks();
    // If an editing control already locked the section, a failure keeps that lock; only a lock
    // this call took is given back. After a success the lock stays held either way.
    const bool heldBefore = locks.IsHeld(section.Key());
    locks.Acquire(section.Key());
    try {
        component->SetData(QStringLiteral("xml"), DataArg(element));
        pugi::xml_document commands;
        component->AppendSaveCommand(commands);
        // When no save command was appended, the document has no element and nothing runs, so an
        // unchanged cell writes no version.
        if (commands.document_element()) mFramework.DoCommand(commands);
    } catch (...) {
        if (!heldBefore) ReleaseQuietly(locks, section.Key());
        throw;
    }
}

int SearchFormEditor::SaveChangedCells(HostSearch& search) {
    pugi::xml_document commands;
    int changed = 0;
    // The form outlives the loop only if it is held.
    const std::shared_ptr<HostForm> form = search.HostFormNow();
    for (const std::shared_ptr<HostSection>& section : form->Sections()) {
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            // Cells are visited in form order: fields without a component, cells without a
            // component cell, and cells already saved are skipped. For example, two sections with
            // three unsaved cells in all append three commands and return 3.
            if (!field->HasComponent()) continue;
            const std::shared_ptr<IQVSectionCell> component =
                section->CellByFieldKey(field->Key())->ComponentCell();
            if (!component || component->Saved()) continue;
            component->AppendSaveCommand(commands);
            ++changed;
        }
    }
    // The router runs the commands of one document in one action and one transaction, and marks
    // the cells unsaved again when it is rolled back.
    if (commands.document_element()) mFramework.DoCommand(commands);
    // The count is that of appended commands; if DoCommand throws, the exception propagates
    // instead of a count.
    return changed;
}

void SearchFormEditor::ReleaseFormLocks(HostSearch& search) noexcept {
    // An Error from reading the locks or the form is logged instead of thrown; each per-section
    // release is already quiet, so one failed release does not stop the rest.
    try {
        SectionLocks locks = mFramework.Locks();
        const std::shared_ptr<HostForm> form = search.HostFormNow();
        for (const std::shared_ptr<HostSection>& section : form->Sections()) {
            ReleaseQuietly(locks, section->Key());
        }
    } catch (const Error& error) {
        mFramework.Log(QStringLiteral("Giving back the locks of the search form failed: ") +
                       error.ToString());
    }
}

void SearchFormEditor::SetFieldConfiguration(HostFieldDef& field, pugi::xml_node configuration) {
    const std::shared_ptr<IQVField> component = field.Tag();
    // Both the component field and its object are needed, since the save goes through the object.
    if (!component || !component->QVObject()) {
        throw Error(Error::kObjectError, QStringLiteral("SearchFormEditor::SetFieldConfiguration"),
                    QStringLiteral("the column ") + Quoted(field.Name()) +
                        QStringLiteral(" has no component field to configure"));
    }
    // Unlike the other edits, no action is begun here: only a write transaction wraps the save.
    WriteTransaction transaction(mFramework.HostDatabase());
    component->QVObject()->Save(configuration, QVariant());
    transaction.Commit();
}

void SearchFormEditor::DeleteSection(HostSection& section) {
    SectionLocks locks = mFramework.Locks();
    const bool heldBefore = locks.IsHeld(section.Key());
    // The lock is taken before the scope opens, so a refused lock writes nothing.
    locks.Acquire(section.Key());
    Database& database = mFramework.HostDatabase();
    try {
        ActionScope scope(database);
        const int32_t action =
            scope.BeginAction(section.CollectionKey(), mFramework.UserKey(),
                              QStringLiteral("Delete section ") + Quoted(section.Name()));
        // The IS NULL test keeps an already deleted section from being stamped again; it then
        // updates no row.
        database.Execute(QStringLiteral("UPDATE eln_sections SET version_deleted = %1"
                                        " WHERE primary_key = %2 AND version_deleted IS NULL")
                             .arg(action)
                             .arg(section.Key()));
        for (const std::shared_ptr<HostFieldDef>& field : section.HostType()->Fields()) {
            if (const std::shared_ptr<IQVField> component = field->Tag()) {
                component->DeleteSectionCellData(section.Key());
            }
        }
        // The lock is dropped inside the scope, before Commit, so it goes together with the
        // deletion.
        locks.DropDeleted(section.Key());
        scope.Commit();
    } catch (...) {
        // As in SetCellCriteria, only a lock this call took is given back when the delete fails.
        if (!heldBefore) ReleaseQuietly(locks, section.Key());
        throw;
    }
    // The cache forgets the section and the forms only after a successful commit.
    mFramework.Objects().ForgetSection(section.Key());
    mFramework.Objects().ForgetForms();
}

}  // namespace qvsearch::host
