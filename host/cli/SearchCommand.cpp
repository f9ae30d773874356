/*
 * Runs a search and lists its hits. Run validates the mix of options, then builds the search from
 * a --query text (through RunQuery), a --form file, a stored search by key or title, or the
 * command-line criteria at a chosen level. Criteria options are then written into the first
 * section of that search. Both paths end in RunAndList, which runs the engine with the search
 * bound to the hit list and optionally records the SQL. It then counts and prints the hits with
 * HitPrinter and reports the total on standard error.
 */
#include "host/cli/SearchCommand.h"

#include <QLocale>
#include <QStringList>
#include <pugixml.hpp>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/CliXml.h"
#include "host/cli/CriteriaOptions.h"
#include "host/cli/HitPrinter.h"
#include "host/db/Database.h"
#include "host/db/StatementObserverScope.h"
#include "host/model/FormHold.h"
#include "host/model/HitListSearchScope.h"
#include "host/model/HostForm.h"
#include "host/model/HostSearch.h"
#include "host/model/HostSection.h"
#include "host/model/HostSession.h"
#include "host/model/Notebook.h"
#include "host/model/SearchFormBuilder.h"
#include "host/model/query/OneLineQuery.h"
#include "host/model/query/QueryError.h"
#include "host/model/query/QuerySearch.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {

void SearchCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addPositionalArgument(
        QStringLiteral("search"),
        QStringLiteral("A stored search, by key or title (\"qvsearch searches\" lists them). "
                       "Criteria options replace the criteria of its first section."),
        QStringLiteral("[SEARCH]"));
    CriteriaOptions::AddTo(parser);
    parser.addOption({QStringLiteral("query"),
                      QStringLiteral("The criteria as a one-line query, e.g. 'name:buffer AND "
                                     "(state:Approved@2024-06-30 OR created>2024-01-01)' (see "
                                     "the README); days are local to --tz."),
                      QStringLiteral("TEXT")});
    parser.addOption({QStringLiteral("sections"),
                      QStringLiteral("Find sections rather than collections (the command-line "
                                     "search; stored searches have their own engine).")});
    parser.addOption({QStringLiteral("form"),
                      QStringLiteral("Define the search from a search form file first (see the "
                                     "README), then run it."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("join"),
                      QStringLiteral("How the hits combine with the session's previous hits: "
                                     "%1 (default: replace).")
                          .arg(CriteriaOptions::JoinTypeNames()),
                      QStringLiteral("TYPE")});
    parser.addOption({QStringLiteral("explain"), QStringLiteral("Show the SQL that ran.")});
    parser.addOption(
        {QStringLiteral("count"), QStringLiteral("Only count the hits, do not list them.")});
    HitPrinter::AddOptions(parser);
}

int SearchCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() > 1) {
        throw CliUsageError(
            QStringLiteral("search takes one search at most (quote a title with "
                           "blanks)"));
    }
    // A --form file and a stored search each define the whole search, so only one of them may be
    // given.
    const bool fromFile = parser.isSet(QStringLiteral("form"));
    if (fromFile && !arguments.isEmpty()) {
        throw CliUsageError(QStringLiteral("give a stored search or --form, not both"));
    }
    const CriteriaOptions criteria(parser);
    const std::optional<JoinTypeEnum> joinType = CriteriaOptions::JoinType(parser);
    // Format and limit are parsed here, so a bad --format or --limit fails before the notebook is
    // opened or any search runs.
    const Listing listing = ListingOf(context, parser);  // checked before any work
    if (parser.isSet(QStringLiteral("query"))) {
        // A query holds all the criteria, so any other source of criteria is a usage error;
        // --sections and --join still apply in RunQuery.
        if (fromFile || !arguments.isEmpty() || criteria.Any()) {
            throw CliUsageError(QStringLiteral(
                "--query holds all the criteria: give no stored search, --form or other "
                "criteria options with it"));
        }
        return RunQuery(context, parser, criteria.Zone(), joinType, listing);
    }
    if (!fromFile && arguments.isEmpty() && !criteria.Any()) {
        throw CliUsageError(
            QStringLiteral("say what to search for: criteria such as --name, a "
                           "stored search, or --form FILE"));
    }
    // Stored and file searches bring their own engine, so --sections and --unannotated, which pick
    // the command-line engine's level, are refused with them.
    if (parser.isSet(QStringLiteral("sections")) && (fromFile || !arguments.isEmpty())) {
        throw CliUsageError(
            QStringLiteral("--sections goes with the command-line search only (a "
                           "stored search has its own engine)"));
    }
    if (criteria.Unannotated() && (fromFile || !arguments.isEmpty())) {
        throw CliUsageError(QStringLiteral("--unannotated goes with the command-line search only"));
    }

    host::Notebook& notebook = context.OpenNotebook();
    // One run of a search reads its form once: to set its criteria, its join type and search.
    const FormHold formHold(notebook.GetFramework());
    SearchFormBuilder builder(notebook);
    std::shared_ptr<HostSearch> search;
    if (fromFile) {
        pugi::xml_document form;
        CliXml::Load(parser.value(QStringLiteral("form")), form);
        search = builder.Define(form.document_element());
    } else if (!arguments.isEmpty()) {
        search = builder.Find(arguments.first());
    } else {
        // Level choice: --unannotated wins over --sections; with neither, the search finds
        // collections.
        search = builder.CommandLineSearch(
            criteria.Unannotated()                     ? SearchFormBuilder::Level::kUnannotated
            : parser.isSet(QStringLiteral("sections")) ? SearchFormBuilder::Level::kSections
                                                       : SearchFormBuilder::Level::kCollections);
    }
    // With --unannotated no cells are written at all. Otherwise the criteria options become a
    // cells element that replaces the criteria of the first section.
    if (criteria.Any() && !criteria.Unannotated()) {
        const std::vector<std::shared_ptr<HostSection>> sections =
            search->HostFormNow()->Sections();
        // A search without sections cannot take criteria; this is raised as an object error, not a
        // usage error.
        if (sections.empty()) {
            throw Error(Error::kObjectError, QStringLiteral("qvsearch"),
                        QStringLiteral("the search \"%1\" has no sections to set criteria in")
                            .arg(search->Title()));
        }
        pugi::xml_document cells;
        criteria.AppendCells(cells.append_child("cells"));
        builder.SetCriteria(*sections.front(), cells.document_element());
    }
    // The join type is set after the criteria and only when --join was given; otherwise the
    // search's join type is left unchanged.
    if (joinType) builder.SetJoinType(*search, *joinType);
    return RunAndList(context, *search, listing);
}

int SearchCommand::RunQuery(CliContext& context, const QCommandLineParser& parser,
                            const QTimeZone& zone, std::optional<JoinTypeEnum> joinType,
                            const Listing& listing) {
    const QString text = parser.value(QStringLiteral("query"));
    OneLineQuery::Options options;
    options.zone = zone;
    std::optional<OneLineQuery> query;
    // A query that does not compile is reported with its description and caret lines marking the
    // error's column. The command then returns 2 without opening the notebook.
    try {
        query = OneLineQuery::Compile(text, options);
    } catch (const QueryError& error) {
        context.Err() << "Sorry, " << error.Description() << ":" << Qt::endl
                      << QueryError::CaretLines(text, error.Column())
                      << "Run \"qvsearch search --help\" for its options; the README has the "
                         "query language."
                      << Qt::endl;
        return 2;
    }
    // The unannotated level is known only after compiling, so this conflict is checked here rather
    // than in Run.
    if (query->Unannotated() && parser.isSet(QStringLiteral("sections"))) {
        throw CliUsageError(
            QStringLiteral("the unannotated search has a level of its own: "
                           "leave out --sections"));
    }
    host::Notebook& notebook = context.OpenNotebook();
    const FormHold formHold(notebook.GetFramework());
    // The FormHold above is built before Prepare, as in Run, so it spans both preparing and
    // running the search.
    const std::shared_ptr<HostSearch> search =
        QuerySearch(notebook).Prepare(*query, parser.isSet(QStringLiteral("sections")));
    if (joinType) SearchFormBuilder(notebook).SetJoinType(*search, *joinType);
    return RunAndList(context, *search, listing);
}

SearchCommand::Listing SearchCommand::ListingOf(CliContext& context,
                                                const QCommandLineParser& parser) {
    Listing listing;
    listing.format = HitPrinter::FormatOf(parser, context.OutIsTerminal());
    listing.limit = HitPrinter::LimitOf(parser);
    listing.explain = parser.isSet(QStringLiteral("explain"));
    listing.countOnly = parser.isSet(QStringLiteral("count"));
    return listing;
}

// Run and RunQuery call this without asOfVersion; the value goes unchanged to HitListSearchScope.
int SearchCommand::RunAndList(CliContext& context, HostSearch& search, const Listing& listing,
                              std::optional<int32_t> asOfVersion) {
    host::Notebook& notebook = context.OpenNotebook();
    Database& db = notebook.HostDatabase();
    const HitPrinter::Format format = listing.format;
    const bool explain = listing.explain;

    const std::shared_ptr<IQVSearchEngine> engine = search.Engine();
    QStringList statements;
    Database::StatementObserver record;
    // With --explain the observer appends each statement's SQL in run order; otherwise the
    // observer is left empty.
    if (explain) record = [&statements](const QString&, const QString& sql) { statements << sql; };
    {
        const HitListSearchScope named(db, search, asOfVersion);
        const StatementObserverScope observing(db, std::move(record));
        engine->Search(nullptr);
    }

    // The SQL goes to standard output with a table, to standard error with CSV or JSON, so that
    // those stay machine-readable.
    QTextStream& sqlOut = format == HitPrinter::Format::kTable ? context.Out() : context.Err();
    if (explain) {
        sqlOut << "-- The SQL of the search, as the database ran it:\n";
        for (const QString& sql : statements) sqlOut << sql << ";\n";
        sqlOut << "\n";
        sqlOut.flush();
    }

    HitPrinter printer(notebook, context.Out(), format);
    // The count is taken before Print so the two can be compared. For example, a limit of 10 on
    // 250 hits prints "(10 of 250 shown)" to standard error.
    const int64_t hits = printer.Count().Listed();
    const QLocale locale(QLocale::English);
    // The level is the engine's: a section search that finds nothing found no sections.
    const bool sections =
        search.EngineClass() == FullClassName(QStringLiteral("SectionSearchEngine"));
    const QString what =
        QLatin1String(sections ? "section" : "collection") + QLatin1String(hits == 1 ? "" : "s");
    if (listing.countOnly) {
        // --count writes only the bare number, without locale grouping, to standard output; the
        // summary line still follows on standard error.
        context.Out() << hits << Qt::endl;
    } else {
        const int64_t shown = printer.Print(listing.limit);
        if (shown < hits) {
            context.Err() << "(" << locale.toString(static_cast<qlonglong>(shown)) << " of "
                          << locale.toString(static_cast<qlonglong>(hits)) << " shown)\n";
        }
    }
    // The summary line is written in every case, on standard error, after any listing.
    context.Err() << locale.toString(static_cast<qlonglong>(hits)) << " " << what << " found by \""
                  << search.Title() << "\" (session \"" << notebook.Session().Name() << "\")."
                  << Qt::endl;
    return 0;
}

}  // namespace qvsearch::host
