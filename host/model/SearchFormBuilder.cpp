#include "host/model/SearchFormBuilder.h"

#include <QElapsedTimer>
#include <QThread>
#include <map>

#include "host/db/Database.h"
#include "host/db/WriteTransaction.h"
#include "host/model/Framework.h"
#include "host/model/HitList.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormEditor.h"
#include "host/model/SectionLocks.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("qvsearch");
// How long a command waits for another program of its session to finish with a section.
constexpr qint64 kOwnSessionWaitMs = 30000;
const QString kLibraryPrefix = FullClassName(QString());

// The component field class whose cells read each criteria element.
QString FieldClassOf(const QString& element) {
    static const std::map<QString, QString> classes{
        {QStringLiteral("collectionQuery"), QStringLiteral("CollectionQueryFactory")},
        {QStringLiteral("stateQuery"), QStringLiteral("StateQueryField")},
        {QStringLiteral("collectionTypeQuery"), QStringLiteral("CollectionTypeField")},
        {QStringLiteral("unannotatedQuery"), QStringLiteral("UnannotatedQueryField")},
        {QStringLiteral("joinType"), QStringLiteral("JoinTypeField")},
    };
    const auto found = classes.find(element);
    return found == classes.end() ? QString() : kLibraryPrefix + found->second;
}

// A section's criteria all switched off: what a form file's section starts from.
void AppendCleared(pugi::xml_node parent) {
    pugi::xml_node query = parent.append_child("collectionQuery");
    for (const char* name :
         {"isNameSearch", "isOwnersNameSearch", "isCreationDateSearch", "isModifiedDateSearch"}) {
        query.append_attribute(name) = "false";
    }
    parent.append_child("stateQuery").append_attribute("isSearch") = "false";
    parent.append_child("collectionTypeQuery").append_attribute("isSearch") = "false";
    parent.append_child("joinType").append_attribute("value") = 0;
}

// Whether a cell element sets no condition: every switch it has is off (a join type: replace).
bool IsCleared(const pugi::xml_node& cell) {
    if (QString::fromUtf8(cell.name()) == QLatin1String("joinType")) {
        return cell.attribute("value").as_int() == 0;
    }
    bool anySwitch = false;
    for (const pugi::xml_attribute attribute : cell.attributes()) {
        const QString name = QString::fromUtf8(attribute.name());
        if (!name.startsWith(QLatin1String("is"))) continue;
        anySwitch = true;
        if (QString::fromUtf8(attribute.value()) != QLatin1String("false")) return false;
    }
    return anySwitch;
}

std::shared_ptr<HostFieldDef> FieldOfClass(HostSection& section, const QString& className) {
    for (const std::shared_ptr<HostFieldDef>& field : section.HostType()->Fields()) {
        if (field->ClassName() == className) return field;
    }
    return nullptr;
}

QString Attribute(const pugi::xml_node& node, const char* name) {
    return QString::fromUtf8(node.attribute(name).value());
}

}  // namespace

std::shared_ptr<HostSearch> SearchFormBuilder::Find(const QString& keyOrTitle) {
    bool isKey = false;
    const int key = keyOrTitle.toInt(&isKey);
    if (isKey) {
        if (!HostSearch::ReadRow(mNotebook.GetFramework(), key)) {
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("there is no search %1 (\"qvsearch searches\" lists them)")
                            .arg(key));
        }
        return mNotebook.SearchByKey(key);
    }
    return mNotebook.SearchByTitle(keyOrTitle);
}

int32_t SearchFormBuilder::CollectionTypeKey(const QString& name) {
    Database& db = mNotebook.HostDatabase();
    const QVariant key = db.ParameterQueryValue(
        QStringLiteral("SELECT MIN(section_set_key) FROM eln_collection_types WHERE name = ") +
            db.ParameterMarker(QStringLiteral(":name")),
        {{QStringLiteral(":name"), name}});
    if (key.isNull()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the notebook has no collection type \"%1\" to keep searches in")
                        .arg(name));
    }
    return key.toInt();
}

int32_t SearchFormBuilder::SectionTypeKey(const QString& name) {
    Database& db = mNotebook.HostDatabase();
    const QVariant key = db.ParameterQueryValue(
        QStringLiteral("SELECT MIN(primary_key) FROM eln_section_types WHERE name = ") +
            db.ParameterMarker(QStringLiteral(":name")),
        {{QStringLiteral(":name"), name}});
    if (key.isNull()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the notebook has no section type \"%1\"").arg(name));
    }
    return key.toInt();
}

std::shared_ptr<HostSearch> SearchFormBuilder::CommandLineSearch(Level level) {
    const QString login = mNotebook.User().login;
    QString title;
    QString engine = kLibraryPrefix + QStringLiteral("CollectionSearchEngine");
    QString sectionType = QStringLiteral("Search Form");
    switch (level) {
        case Level::kCollections:
            title = QStringLiteral("Command-line search of %1").arg(login);
            break;
        case Level::kSections:
            title = QStringLiteral("Command-line section search of %1").arg(login);
            engine = kLibraryPrefix + QStringLiteral("SectionSearchEngine");
            break;
        case Level::kUnannotated:
            title = QStringLiteral("Command-line unannotated search of %1").arg(login);
            sectionType = QStringLiteral("Unannotated Search");
            break;
    }
    // Each session has searches of its own, so that sessions running at once neither see each
    // other's criteria nor wait for each other's section locks. The default session keeps the
    // titles searches had before there were several.
    const QString session = mNotebook.Session().Name();
    if (!session.isEmpty() && session != DefaultSessionName()) {
        title += QStringLiteral(", session %1").arg(session);
    }
    std::optional<int32_t> key = mNotebook.SearchKeyByTitle(title);
    if (key) {
        const std::shared_ptr<HostSearch> search = mNotebook.SearchByKey(*key);
        if (!search->HostFormNow()->Sections().empty()) return search;
    }

    // Made, or mended, in one transaction: a search is never left without its section. The
    // transaction holds the session's writes (and on SQLite every write), so a second program
    // of this session finds what the first made.
    SearchFormEditor editor = mNotebook.Editor();
    WriteTransaction transaction(mNotebook.HostDatabase());
    key = mNotebook.SearchKeyByTitle(title);
    std::shared_ptr<HostSearch> search;
    if (!key) {
        search = editor.CreateSearch(title, engine, CollectionTypeKey(QStringLiteral("Search")));
    } else {
        // A search made before its making was one transaction may have lost its section.
        search = mNotebook.SearchByKey(*key);
    }
    if (search->HostFormNow()->Sections().empty()) {
        editor.AddSection(*search, SectionTypeKey(sectionType), QStringLiteral("Criteria"));
    }
    transaction.Commit();
    return search;
}

bool SearchFormBuilder::IsOthersCommandLineSearch(const QString& title, const QString& login) {
    if (!title.startsWith(QLatin1String("Command-line "))) return false;
    const QString own = QStringLiteral(" of ") + login;
    return !title.endsWith(own) && !title.contains(own + QStringLiteral(", session "));
}

std::shared_ptr<HostSearch> SearchFormBuilder::SavingSearch() {
    const bool sections = HitList(mNotebook.GetFramework()).Count().sectionHits > 0;
    return CommandLineSearch(sections ? Level::kSections : Level::kCollections);
}

std::shared_ptr<HostSearch> SearchFormBuilder::Define(const pugi::xml_node& form) {
    if (QString::fromUtf8(form.name()) != QLatin1String("searchForm")) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("a search form file holds a <searchForm> element, not <%1>")
                        .arg(QString::fromUtf8(form.name())));
    }
    const QString title = Attribute(form, "title").trimmed();
    if (title.isEmpty()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the <searchForm> has no title attribute"));
    }
    QString engine = Attribute(form, "engine");
    if (engine.isEmpty()) engine = QStringLiteral("CollectionSearchEngine");
    if (!engine.startsWith(kLibraryPrefix)) engine.prepend(kLibraryPrefix);

    // Check every section's type before anything is written.
    std::vector<std::pair<pugi::xml_node, int32_t>> sections;
    for (const pugi::xml_node section : form.children("section")) {
        QString type = Attribute(section, "type");
        if (type.isEmpty()) type = QStringLiteral("Search Form");
        sections.emplace_back(section, SectionTypeKey(type));
    }
    if (sections.empty()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the search form \"%1\" has no <section>").arg(title));
    }

    // The search, its sections and their criteria are written in one transaction: a form file
    // that fails part way leaves the notebook as it was.
    Database& db = mNotebook.HostDatabase();
    WriteTransaction transaction(db);
    std::optional<int32_t> key = mNotebook.SearchKeyByTitle(title);
    if (!key && db.GetBackend() == Backend::kPostgres) {
        // Two programs defining one new title at once must not both make a search of it. On
        // SQLite the transaction holds the notebook's write lock already; on PostgreSQL a maker
        // locks the table against other makers (readers go on) and looks again.
        db.Execute(QStringLiteral("LOCK TABLE eln_searches IN SHARE ROW EXCLUSIVE MODE"));
        key = mNotebook.SearchKeyByTitle(title);
    }
    SearchFormEditor editor = mNotebook.Editor();
    std::shared_ptr<HostSearch> search;
    if (!key) {
        search = editor.CreateSearch(title, engine, CollectionTypeKey(QStringLiteral("Search")));
    } else {
        search = mNotebook.SearchByKey(*key);
        if (search->EngineClass() != engine) {
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("the search \"%1\" exists with the engine %2, not %3")
                            .arg(title, search->EngineClass(), engine));
        }
    }

    // Keep the existing sections that match in type and position; replace the rest.
    std::vector<std::shared_ptr<HostSection>> existing = search->HostFormNow()->Sections();
    size_t kept = 0;
    while (kept < existing.size() && kept < sections.size() &&
           existing[kept]->GetRow().sectionTypeKey == sections[kept].second) {
        ++kept;
    }
    for (size_t i = kept; i < existing.size(); ++i) editor.DeleteSection(*existing[i]);
    for (size_t i = 0; i < sections.size(); ++i) {
        const auto& [element, typeKey] = sections[i];
        std::shared_ptr<HostSection> section;
        if (i < kept) {
            section = existing[i];
        } else {
            QString name = Attribute(element, "name");
            if (name.isEmpty()) name = QStringLiteral("Section %1").arg(i + 1);
            section = editor.AddSection(*search, typeKey, name);
        }
        pugi::xml_document cells;
        pugi::xml_node all = cells.append_child("cells");
        AppendCleared(all);
        for (const pugi::xml_node cell : element.children()) {
            if (cell.type() != pugi::node_element) continue;
            // A cell given replaces its cleared form.
            all.remove_child(cell.name());
            all.append_copy(cell);
        }
        SetCriteria(*section, all);
    }
    transaction.Commit();
    return search;
}

void SearchFormBuilder::WaitForOwnSession(HostSection& section) {
    // Inside a transaction the other program may be waiting for this one's writes: no waiting.
    if (mNotebook.HostDatabase().InTransaction()) return;
    SectionLocks locks = mNotebook.GetFramework().Locks();
    const int32_t session = mNotebook.Session().Key();
    QElapsedTimer waited;
    waited.start();
    while (true) {
        try {
            locks.Acquire(section.Key());
            return;
        } catch (const Error&) {
            const std::optional<int32_t> holder = locks.Holder(section.Key());
            if ((holder && *holder != session) || waited.elapsed() > kOwnSessionWaitMs) throw;
        }
        QThread::msleep(20);
    }
}

void SearchFormBuilder::SetCriteria(HostSection& section, const pugi::xml_node& cells) {
    WaitForOwnSession(section);
    SearchFormEditor editor = mNotebook.Editor();
    for (const pugi::xml_node cell : cells.children()) {
        if (cell.type() != pugi::node_element) continue;
        const QString element = QString::fromUtf8(cell.name());
        const QString className = FieldClassOf(element);
        if (className.isEmpty()) {
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("<%1> is not a criterion (use collectionQuery, stateQuery, "
                                       "collectionTypeQuery, unannotatedQuery or joinType)")
                            .arg(element));
        }
        const std::shared_ptr<HostFieldDef> field = FieldOfClass(section, className);
        if (!field) {
            // A criterion switched off needs no column; one that is on does.
            if (IsCleared(cell)) continue;
            throw Error(Error::kObjectError, kSource,
                        QStringLiteral("the section type \"%1\" has no column for <%2>")
                            .arg(section.HostType()->Name(), element));
        }
        if (element == QLatin1String("unannotatedQuery")) continue;  // nothing to set
        if (element == QLatin1String("joinType")) {
            // Stored nowhere: the value holds for the runs of this process.
            section.CellByFieldKey(field->Key())
                ->ComponentCell()
                ->SetData(QStringLiteral("xml"), DataArg(cell));
            continue;
        }
        editor.SetCellCriteria(section, field->Key(), cell);
    }
}

void SearchFormBuilder::SetJoinType(HostSearch& search, JoinTypeEnum joinType) {
    const std::vector<std::shared_ptr<HostSection>> sections = search.HostFormNow()->Sections();
    const std::shared_ptr<HostFieldDef> field =
        sections.empty() ? nullptr
                         : FieldOfClass(*sections.front(), kLibraryPrefix + "JoinTypeField");
    if (!field) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the search \"%1\" has no join type in its first section")
                        .arg(search.Title()));
    }
    pugi::xml_document document;
    pugi::xml_node cell = document.append_child("joinType");
    cell.append_attribute("value") = static_cast<int32_t>(joinType);
    sections.front()
        ->CellByFieldKey(field->Key())
        ->ComponentCell()
        ->SetData(QStringLiteral("xml"), DataArg(cell));
}

}  // namespace qvsearch::host
