#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "host/model/ComponentLibrary.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVSearchEngine.h"

namespace qvsearch::host {
namespace {

// The symbols the library file defines in its dynamic symbol table, demangled.
QStringList ExportedSymbols(const QString& file) {
    const QString nm = QStandardPaths::findExecutable(QStringLiteral("nm"));
    if (nm.isEmpty()) {
        ADD_FAILURE() << "nm (binutils) is not on the PATH";
        return {};
    }
    QProcess process;
    process.start(nm, {QStringLiteral("--dynamic"), QStringLiteral("--defined-only"),
                       QStringLiteral("--demangle"), QStringLiteral("--just-symbols"), file});
    if (!process.waitForFinished() || process.exitCode() != 0) {
        ADD_FAILURE() << "nm failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST(LibraryBoundaryTest, ExportsItsEntryPointsAndTheTypeInformationOfThePublicClassesOnly) {
    const QStringList symbols = ExportedSymbols(ComponentLibrary::Load()->FilePath());
    // The classes of include/qvsearch carry their type information (and vtables) across the
    // boundary, the SQL helpers of include/qvsearch (SqlDialect, SqliteFunctions) their functions,
    // and the standard library gives its own shared entities (shared_ptr's type tags) default
    // visibility so that a process holds one of each; everything else of the component stays inside
    // the library. The linker adds its own markers of the data segment's end
    // (_edata, _end, __bss_start) to a library that refers to data of another library, as the
    // controls do to the type information of Qt's widget classes; they are not the component's.
    // Nor is the type information of Qt's own classes that a build without inlining emits into
    // the library (the sanitizer build's "typeinfo for QObjectData").
    const QRegularExpression allowed(
        QStringLiteral("^(DllGetClassObject|DllCanUnloadNow|DllRegisterServer|DllUnregisterServer|"
                       "(typeinfo|typeinfo name|vtable|VTT) for qvsearch::(IQV\\w+|Error)|"
                       "qvsearch::(SqlDialect|SqliteFunctions)::\\w+\\(.*\\)( const)?|"
                       "((typeinfo|typeinfo name|vtable) for )?std::.+|_edata|_end|__bss_start|"
                       "(typeinfo|typeinfo name) for Q\\w+)$"));
    for (const QString& symbol : symbols) {
        EXPECT_TRUE(allowed.match(symbol).hasMatch()) << "exported: " << symbol.toStdString();
    }
    for (const char* needed :
         {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer",
          "typeinfo for qvsearch::IQVUnknown", "typeinfo for qvsearch::IQVSearchEngine",
          "typeinfo for qvsearch::IQVField", "typeinfo for qvsearch::Error",
          "qvsearch::SqlDialect::Translate(QString const&) const",
          "qvsearch::SqliteFunctions::Register(sqlite3*, std::optional<int> const*)"}) {
        EXPECT_TRUE(symbols.contains(QString::fromLatin1(needed))) << "not exported: " << needed;
    }
}

TEST(LibraryBoundaryTest, ObjectsOfTheLoadedLibraryCastBetweenTheirInterfaces) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    for (const QString& name : library->ClassNames()) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<IQVUnknown> object = library->CreateInstance(name);
        // A control is a window, not an object of the host's object model: an editing control
        // with its host interfaces, or the results control.
        if (const std::shared_ptr<IQVControl> control = QueryInterface<IQVControl>(object)) {
            EXPECT_EQ(std::static_pointer_cast<IQVUnknown>(control), object);
            EXPECT_FALSE(QueryInterface<IQVObject>(object));
            if (const auto editing = QueryInterface<IQVFieldCtl>(object)) {
                EXPECT_TRUE(QueryInterface<IQVWordRenderer>(editing));
            } else {
                EXPECT_TRUE(QueryInterface<IQVResultsCtl>(object));
            }
            continue;
        }
        const std::shared_ptr<IQVObject> qvObject = QueryInterface<IQVObject>(object);
        if (!qvObject) {
            // A control wrapper: nothing but its class's own members.
            EXPECT_TRUE(name == QStringLiteral("QVSearchEngine9.cCollectionQueryCtl") ||
                        name == QStringLiteral("QVSearchEngine9.cStateQueryCtl"))
                << "a class without interfaces";
            continue;
        }
        const std::shared_ptr<IQVSearchEngine> engine = QueryInterface<IQVSearchEngine>(qvObject);
        const std::shared_ptr<IQVField> field = QueryInterface<IQVField>(qvObject);
        // Every other class is an engine or a field, never both; each interface leads back to
        // the one root and to the others the object has.
        EXPECT_NE(static_cast<bool>(engine), static_cast<bool>(field));
        if (engine) {
            EXPECT_TRUE(QueryInterface<IQVConfigurationObject>(engine));
            EXPECT_EQ(QueryInterface<IQVObject>(engine), qvObject);
            EXPECT_EQ(std::static_pointer_cast<IQVUnknown>(engine), object);
        } else {
            EXPECT_EQ(QueryInterface<IQVObject>(field), qvObject);
            EXPECT_EQ(std::static_pointer_cast<IQVUnknown>(field), object);
        }
    }
}

}  // namespace
}  // namespace qvsearch::host
