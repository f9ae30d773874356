/*
 * Shows a search's version history from its audit data. It lists every version, or the versions in
 * which one section's fields saved criteria. It can also print the criteria as of a version by
 * having each field's history cell write its storage XML, or load that version's criteria and run
 * the search. Run checks the option combinations and the version number, then dispatches to one of
 * four helpers. SearchHistory over the notebook's database supplies the versions, section keys and
 * past sections. History cells and past sections are terminated once printed.
 */
#include "host/cli/HistoryCommand.h"

#include <QDateTime>
#include <map>
#include <pugixml.hpp>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/CliXml.h"
#include "host/cli/CriteriaOptions.h"
#include "host/cli/HitPrinter.h"
#include "host/cli/SearchCommand.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSectionCell.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "host/model/ObjectCache.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/SearchHistory.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::host {

namespace {

const QString kSource = QStringLiteral("qvsearch history");

// setTimeSpec relabels the value as UTC without shifting it, so the stored clock time is printed
// to the second. Values that are not date-times go through toString.
QString UtcText(const QVariant& value) {
    if (value.typeId() == QMetaType::QDateTime) {
        QDateTime utc = value.toDateTime();
        utc.setTimeSpec(Qt::UTC);
        return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return value.toString();
}

// The criteria XML of a field's cell as of version; nothing for a plain field.
std::optional<QString> CriteriaAt(HostSection& section, const HostFieldDef& field, int32_t version,
                                  pugi::xml_document& document) {
    // nullopt tells ShowAt to skip the field entirely. An empty string instead marks a criteria
    // field that stored nothing and prints as "(nothing)".
    if (!field.HasComponent()) return std::nullopt;
    const std::shared_ptr<HostSectionCell> cell = section.HistoryCell(field.Key(), version);
    QString text;
    try {
        // Each call appends a fresh "cell" node to the caller's document, and only this node's
        // first child is read back.
        pugi::xml_node parent = document.append_child("cell");
        cell->ComponentCell()->QVObject()->XMLAppendData(parent, QStringLiteral("storage"));
        text = parent.first_child() ? CliXml::Text(parent.first_child()) : QString();
    } catch (...) {
        cell->Terminate();
        throw;
    }
    cell->Terminate();
    return text;
}

// The section at position (1-based) of the search's form as it is now.
std::shared_ptr<HostSection> SectionOfForm(HostSearch& search, int32_t position) {
    const std::vector<std::shared_ptr<HostSection>> sections = search.HostFormNow()->Sections();
    // Positions count from 1 against the current form. With 3 sections, 4 throws "has 3
    // section(s), not 4", while 2 returns sections[1].
    if (position < 1 || position > static_cast<int32_t>(sections.size())) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the form of \"%1\" has %2 section(s), not %3")
                        .arg(search.Title())
                        .arg(sections.size())
                        .arg(position));
    }
    return sections[static_cast<size_t>(position - 1)];
}

}  // namespace

void HistoryCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addPositionalArgument(QStringLiteral("search"),
                                 QStringLiteral("The search, by key or title."),
                                 QStringLiteral("SEARCH"));
    parser.addOption({QStringLiteral("section"),
                      QStringLiteral("Only the section at this position of the form (1 is the "
                                     "first)."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("at"),
                      QStringLiteral("Show the criteria as they stood at this version."),
                      QStringLiteral("VERSION")});
    parser.addOption({QStringLiteral("rerun"),
                      QStringLiteral("Run the search with the criteria of --at (the stored "
                                     "criteria do not change).")});
    parser.addOption({QStringLiteral("join"),
                      QStringLiteral("With --rerun: how the hits combine with the session's: %1.")
                          .arg(CriteriaOptions::JoinTypeNames()),
                      QStringLiteral("TYPE")});
    parser.addOption({QStringLiteral("explain"), QStringLiteral("With --rerun: show the SQL.")});
    parser.addOption(
        {QStringLiteral("count"), QStringLiteral("With --rerun: only count the hits.")});
    HitPrinter::AddOptions(parser);
}

int HistoryCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 1) {
        throw CliUsageError(QStringLiteral("history wants one search, by key or title"));
    }
    // An empty version means list mode; --at switches to show or rerun.
    std::optional<int32_t> version;
    if (parser.isSet(QStringLiteral("at"))) {
        bool ok = false;
        version = parser.value(QStringLiteral("at")).toInt(&ok);
        if (!ok) {
            throw CliUsageError(QStringLiteral("--at wants a version number, not \"%1\"")
                                    .arg(parser.value(QStringLiteral("at"))));
        }
    }
    int32_t position = 0;
    if (parser.isSet(QStringLiteral("section"))) {
        bool ok = false;
        position = parser.value(QStringLiteral("section")).toInt(&ok);
        // 0 is the internal "no section filter" value, so an explicit --section below 1, such as
        // "0", is rejected.
        if (!ok || position < 1) {
            throw CliUsageError(QStringLiteral("--section wants a position in the form (1, 2, "
                                               "...), not \"%1\"")
                                    .arg(parser.value(QStringLiteral("section"))));
        }
    }
    const bool rerun = parser.isSet(QStringLiteral("rerun"));
    // All option combinations are checked before the notebook is opened: --rerun takes the whole
    // form and needs --at, and --join only goes with --rerun.
    if (rerun && position != 0) {
        throw CliUsageError(QStringLiteral("--rerun runs the whole form: leave out --section"));
    }
    if (rerun && !version) throw CliUsageError(QStringLiteral("--rerun goes with --at VERSION"));
    const std::optional<JoinTypeEnum> joinType = CriteriaOptions::JoinType(parser);
    if (joinType && !rerun) throw CliUsageError(QStringLiteral("--join goes with --rerun"));

    host::Notebook& notebook = context.OpenNotebook();
    const std::shared_ptr<HostSearch> search = SearchFormBuilder(notebook).Find(arguments.first());
    // Without --at the command only lists, so no version check is needed.
    if (!version) {
        if (position != 0) {
            ListSectionVersions(context, *search, position);
        } else {
            ListVersions(context, *search);
        }
        return 0;
    }
    // A version number that belongs to another search, or to none, is rejected before anything is
    // shown or run.
    if (!SearchHistory(notebook.HostDatabase(), *search).IsVersionOfSearch(*version)) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("%1 is not a version of the search \"%2\" (\"qvsearch history "
                                   "%3\" lists them)")
                        .arg(*version)
                        .arg(search->Title())
                        .arg(search->Key()));
    }
    if (!rerun) {
        ShowAt(context, *search, *version, position);
        return 0;
    }
    // Without --join the search keeps the join type it already has.
    if (joinType) SearchFormBuilder(notebook).SetJoinType(*search, *joinType);
    return RerunAt(context, *search, *version, parser);
}

void HistoryCommand::ListVersions(CliContext& context, HostSearch& search) {
    const std::vector<SearchHistory::Version> versions =
        SearchHistory(context.OpenNotebook().HostDatabase(), search).Versions();
    QTextStream& out = context.Out();
    out << "Versions of search " << search.Key() << " \"" << search.Title() << "\"\n"
        << "Version  Date (UTC)           User        Criteria  What\n"
        << "-------  -------------------  ----------  --------  ----\n";
    for (const SearchHistory::Version& version : versions) {
        // Values are padded to the header widths of 7, 19, 10 and 8 but not cut, so a longer login
        // pushes the rest of its row right.
        out << QString::number(version.key).rightJustified(7) << "  "
            << UtcText(version.date).leftJustified(19) << "  " << version.login.leftJustified(10)
            << "  " << QString::number(version.criteriaRows).rightJustified(8) << "  "
            << version.description << "\n";
    }
    out << "\nShow one with --at VERSION; run it again with --at VERSION --rerun.\n";
    out.flush();
}

void HistoryCommand::ListSectionVersions(CliContext& context, HostSearch& search,
                                         int32_t position) {
    const std::shared_ptr<HostSection> section = SectionOfForm(search, position);
    // Each field lists the versions of its own criteria row.
    std::map<int32_t, QStringList> fieldsByVersion;
    // Versions are gathered per field and merged by number. The map sorts them ascending, and a
    // version in which two fields saved lists both names, such as 12 with "Name, State".
    for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
        // Fields without a component store no criteria row, so they have no versions to list.
        if (!field->HasComponent()) continue;
        // The version keys are asked for this section's key, so rows saved by the same field in
        // other sections are left out.
        for (const int32_t version : field->Tag()->CreateVersionKeySet(section->Key())) {
            fieldsByVersion[version] << field->Name();
        }
    }
    SearchHistory history(context.OpenNotebook().HostDatabase(), search);
    QTextStream& out = context.Out();
    out << "Versions of the criteria of section " << position << " \"" << section->Name()
        << "\" of search " << search.Key() << " \"" << search.Title() << "\"\n"
        << "Version  Date (UTC)           User        Criteria saved\n"
        << "-------  -------------------  ----------  --------------\n";
    for (const auto& [version, fields] : fieldsByVersion) {
        // A version that SearchHistory does not know still prints, with a blank date and user.
        const std::optional<SearchHistory::Version> made = history.VersionByKey(version);
        const QString date = made ? UtcText(made->date) : QString();
        const QString login = made ? made->login : QString();
        out << QString::number(version).rightJustified(7) << "  " << date.leftJustified(19) << "  "
            << login.leftJustified(10) << "  " << fields.join(QStringLiteral(", ")) << "\n";
    }
    out.flush();
}

void HistoryCommand::ShowAt(CliContext& context, HostSearch& search, int32_t version,
                            int32_t position) {
    host::Notebook& notebook = context.OpenNotebook();
    // The position is resolved against the form as it is now, then matched by key among the
    // sections of that version. A section that did not exist then prints nothing under the
    // heading.
    const int32_t only = position == 0 ? 0 : SectionOfForm(search, position)->Key();
    QTextStream& out = context.Out();
    out << "Search " << search.Key() << " \"" << search.Title() << "\" as of version " << version
        << "\n";
    const std::vector<int32_t> keys =
        SearchHistory(notebook.HostDatabase(), search).SectionsAt(version);
    if (keys.empty()) out << "  (no sections yet)\n";
    // shown counts skipped sections too, so each printed number is the section's position at that
    // version: a filtered third section prints as "Section 3".
    int shown = 0;
    for (const int32_t key : keys) {
        ++shown;
        if (only != 0 && key != only) continue;
        const std::shared_ptr<HostSection> section = SearchHistory::PastSection(notebook, key);
        out << "\nSection " << shown << " \"" << section->Name() << "\" ("
            << section->HostType()->Name() << ", key " << key << ")\n";
        // One document per section collects the appended cell nodes of all its fields.
        pugi::xml_document document;
        for (const std::shared_ptr<HostFieldDef>& field : section->HostType()->Fields()) {
            const std::optional<QString> criteria = CriteriaAt(*section, *field, version, document);
            if (!criteria) continue;
            out << "  " << field->Name().leftJustified(16) << " "
                << (criteria->isEmpty() ? QStringLiteral("(nothing)") : *criteria) << "\n";
        }
        section->Terminate();
    }
    out.flush();
}

int HistoryCommand::RerunAt(CliContext& context, HostSearch& search, int32_t version,
                            const QCommandLineParser& parser) {
    host::Notebook& notebook = context.OpenNotebook();
    // The version's criteria are loaded into the notebook before the run, and the version number
    // is also passed to RunAndList. The listing's result is the exit code.
    SearchHistory(notebook.HostDatabase(), search).LoadCriteriaAt(notebook, version);
    context.Err() << "Running \"" << search.Title() << "\" as of version " << version << "."
                  << Qt::endl;
    return SearchCommand::RunAndList(context, search, SearchCommand::ListingOf(context, parser),
                                     version);
}

}  // namespace qvsearch::host
