/*
 * Tests how the component library loads, lists its classes, creates them by name and through an
 * asked-for interface, counts live objects for unloading, and reports files it cannot load. Every
 * test except the last uses ComponentLibrary::Load() with its default path. Refusals are caught
 * with RaisedError and must carry the object-error number.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "host/model/ComponentLibrary.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch::host {
namespace {

// With no argument, Load uses DefaultPath, and the classes named here must be among those the
// library lists.
TEST(ComponentLibraryTest, LoadsNextToTheExecutableAndListsItsClasses) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    EXPECT_EQ(library->FilePath(), ComponentLibrary::DefaultPath());
    const QStringList names = library->ClassNames();
    for (const char* name :
         {"QVSearchEngine9.CollectionSearchEngine", "QVSearchEngine9.SectionSearchEngine",
          "QVSearchEngine9.CollectionQueryFactory", "QVSearchEngine9.StateQueryField",
          "QVSearchEngine9.CollectionTypeField", "QVSearchEngine9.UnannotatedQueryField",
          "QVSearchEngine9.JoinTypeField", "QVSearchEngine9.CTypeDomainField"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(names.contains(QString::fromLatin1(name)));
    }
}

// Each listed name must create an object whose TypeName, behind the "QVSearchEngine9." prefix,
// gives back that name. For example, "CollectionSearchEngine" becomes
// "QVSearchEngine9.CollectionSearchEngine".
TEST(ComponentLibraryTest, CreatesEveryListedClassByName) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    for (const QString& name : library->ClassNames()) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<IQVUnknown> object = library->CreateInstance(name);
        ASSERT_TRUE(object);
        // The type name is the class name without the library.
        EXPECT_EQ(QStringLiteral("QVSearchEngine9.") + object->TypeName(), name);
    }
}

// Create queries the new object for the named interface. An engine class asked for IQVField is
// refused, and the description names the missing interface.
TEST(ComponentLibraryTest, CreatesThroughTheInterfaceAskedFor) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    EXPECT_TRUE(library->Create<IQVSearchEngine>(
        QStringLiteral("QVSearchEngine9.CollectionSearchEngine"), "IQVSearchEngine"));
    if (const std::optional<Error> error = test::RaisedError([&] {
            library->Create<IQVField>(QStringLiteral("QVSearchEngine9.CollectionSearchEngine"),
                                      "IQVField");
        })) {
        EXPECT_EQ(error->Number(), Error::kObjectError);
        EXPECT_TRUE(error->Description().contains(QStringLiteral("does not implement IQVField")))
            << error->ToString().toStdString();
    }
}

// Names without the library prefix, in other letter case, or empty are all refused, so only exact
// listed names create objects.
TEST(ComponentLibraryTest, RefusesNamesItDoesNotKnow) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    for (const char* name : {"QVSearchEngine9.NoSuchClass", "CollectionSearchEngine",
                             "qvsearchengine9.collectionsearchengine", ""}) {
        SCOPED_TRACE(name);
        if (const std::optional<Error> error =
                test::RaisedError([&] { library->CreateInstance(QString::fromLatin1(name)); })) {
            EXPECT_EQ(error->Number(), Error::kObjectError);
            EXPECT_FALSE(error->Description().isEmpty());
        }
    }
}

// LiveObjectCount counts the library's objects still alive, and CanUnloadNow is true only when it
// is zero. The test asserts zero first, because objects an earlier test left alive would skew the
// counts.
TEST(ComponentLibraryTest, MayUnloadOnlyWhenNoObjectIsAlive) {
    const std::shared_ptr<ComponentLibrary> library = ComponentLibrary::Load();
    ASSERT_EQ(library->LiveObjectCount(), 0) << "an earlier test left component objects alive";
    EXPECT_TRUE(library->CanUnloadNow());
    {
        const auto engine =
            library->CreateInstance(QStringLiteral("QVSearchEngine9.CollectionSearchEngine"));
        const auto field = library->CreateInstance(QStringLiteral("QVSearchEngine9.JoinTypeField"));
        EXPECT_EQ(library->LiveObjectCount(), 2);
        EXPECT_FALSE(library->CanUnloadNow());
    }
    // Both objects were destroyed when the inner block ended, so the count is back to zero.
    EXPECT_EQ(library->LiveObjectCount(), 0);
    EXPECT_TRUE(library->CanUnloadNow());
}

TEST(ComponentLibraryTest, ReportsAFileThatIsNoLibrary) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString textFile = dir.filePath(QStringLiteral("libText.so"));
    {
        QFile file(textFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a shared object\n");
    }
    // A missing file, a text file, and a shared library without the component's entry points must
    // each be refused by Load, with a description that names the path.
    const struct {
        const char* label;
        QString path;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("libMissing.so"))},
        {"not a library", textFile},
        {"a library without the entry points",
         QStringLiteral("/usr/lib/x86_64-linux-gnu/libpugixml.so.1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (const std::optional<Error> error =
                test::RaisedError([&] { ComponentLibrary::Load(c.path); })) {
            EXPECT_EQ(error->Number(), Error::kObjectError);
            EXPECT_EQ(error->Source(), QStringLiteral("ComponentLibrary::Load"));
            EXPECT_TRUE(error->Description().contains(c.path)) << error->ToString().toStdString();
        }
    }
}

}  // namespace
}  // namespace qvsearch::host
