/*
 * Shows, and optionally sets, the allowed collection types of the notebook's fields of class
 * CTypeDomainField. Run turns --field into a key filter and gathers the matching fields. With
 * --set it builds a cTypeDomainField element holding one collectionType key per named type and has
 * the notebook editor store it as the configuration of the single selected field. Finally it
 * prints each selected field's key, name, owning type and domain type names. The printing runs
 * after any change.
 */
#include "host/cli/DomainCommand.h"

#include <pugixml.hpp>

#include "host/cli/CliContext.h"
#include "host/cli/CliUsageError.h"
#include "host/cli/CliXml.h"
#include "host/db/Database.h"
#include "host/model/Framework.h"
#include "host/model/HostFieldDef.h"
#include "host/model/HostSectionType.h"
#include "host/model/Notebook.h"
#include "host/model/ObjectCache.h"
#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFramework.h"
#include "qvsearch/IQVObject.h"

namespace qvsearch::host {

namespace {

// Source name given to every Error thrown in this file.
const QString kSource = QStringLiteral("qvsearch domain");
const QString kDomainClass = FullClassName(QStringLiteral("CTypeDomainField"));

// Joins the domain type names with ", "; an empty list prints "(no types)" so the line never ends
// blank.
QString DomainText(HostFieldDef& field) {
    const QStringList names = field.DomainTypeNames();
    return names.isEmpty() ? QStringLiteral("(no types)") : names.join(QStringLiteral(", "));
}

}  // namespace

void DomainCommand::AddOptions(QCommandLineParser& parser) const {
    parser.addOption({QStringLiteral("field"),
                      QStringLiteral("The domain column, by field key (needed with --set when the "
                                     "notebook has several)."),
                      QStringLiteral("KEY")});
    parser.addOption({QStringLiteral("set"),
                      QStringLiteral("The collection types to allow, by name, separated by commas "
                                     "(\"Experiment,Assay\")."),
                      QStringLiteral("TYPES")});
}

int DomainCommand::Run(CliContext& context, const QCommandLineParser& parser) {
    if (!parser.positionalArguments().isEmpty()) {
        throw CliUsageError(QStringLiteral("domain takes no arguments"));
    }
    std::optional<int32_t> only;
    if (parser.isSet(QStringLiteral("field"))) {
        bool ok = false;
        // A value such as "abc" leaves ok false and is a usage error. A number that names no
        // domain field is reported below as an object error instead.
        only = parser.value(QStringLiteral("field")).toInt(&ok);
        if (!ok) {
            throw CliUsageError(QStringLiteral("--field wants a field key, not \"%1\"")
                                    .arg(parser.value(QStringLiteral("field"))));
        }
    }
    host::Notebook& notebook = context.OpenNotebook();
    Framework& framework = notebook.GetFramework();
    std::vector<std::shared_ptr<HostFieldDef>> fields = notebook.FieldsOfClass(kDomainClass);
    if (only) {
        // Keeps only the field with the given key. A key of a field that exists but is not of the
        // domain class is dropped too, so it gets the same "not a collection type domain column"
        // error.
        std::erase_if(
            fields, [&only](const std::shared_ptr<HostFieldDef>& f) { return f->Key() != *only; });
        if (fields.empty()) {
            throw Error(
                Error::kObjectError, kSource,
                QStringLiteral("field %1 is not a collection type domain column").arg(*only));
        }
    }
    // This is reached empty only without --field; with --field the empty case has already thrown
    // above.
    if (fields.empty()) {
        throw Error(Error::kObjectError, kSource,
                    QStringLiteral("the notebook has no collection type domain column"));
    }

    if (parser.isSet(QStringLiteral("set"))) {
        // --set writes to exactly one field. With several candidates the user must pick one with
        // --field: 2 domain columns and no --field give a usage error naming 2.
        if (fields.size() > 1) {
            throw CliUsageError(QStringLiteral("the notebook has %1 domain columns: choose one "
                                               "with --field KEY (\"qvsearch domain\" lists them)")
                                    .arg(fields.size()));
        }
        // The configuration in the field's own XML form, by key as it stores it.
        pugi::xml_document document;
        pugi::xml_node domain = document.append_child("cTypeDomainField");
        const std::shared_ptr<IQVCollectionTypes> types = framework.CollectionTypes();
        // Each piece is trimmed and empty pieces are skipped, so "Experiment, Assay," yields
        // Experiment and Assay. An unknown name throws before anything is stored, so no partial
        // list is saved.
        for (const QString& raw : parser.value(QStringLiteral("set")).split(QLatin1Char(','))) {
            const QString name = raw.trimmed();
            if (name.isEmpty()) continue;
            const std::shared_ptr<IQVCollectionType> type = types->ItemByName(name);
            if (!type) {
                throw Error(Error::kObjectError, kSource,
                            QStringLiteral("there is no collection type \"%1\"").arg(name));
            }
            // The type is stored by key, not by name, matching the form the field keeps in its own
            // XML.
            domain.append_child("collectionType").append_attribute("key") = type->Key();
        }
        // When every piece was empty, as in --set ",", no child was appended. This is a usage
        // error and nothing is stored.
        if (!domain.first_child()) {
            throw CliUsageError(QStringLiteral("--set wants at least one collection type"));
        }
        // The check above leaves exactly one field here, so front() is the field --set targets.
        notebook.Editor().SetFieldConfiguration(*fields.front(), domain);
    }

    QTextStream& out = context.Out();
    // Every selected field is listed, not only a changed one, so a run without --set shows all
    // domain columns.
    for (const std::shared_ptr<HostFieldDef>& field : fields) {
        out << "Field " << field->Key() << " \"" << field->Name() << "\" of \""
            << field->HostType()->Name() << "\": " << DomainText(*field) << "\n";
    }
    out.flush();
    return 0;
}

}  // namespace qvsearch::host
