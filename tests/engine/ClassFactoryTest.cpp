/*
 * Checks the component's class factory entry points. Each class in the lists below must be created
 * from "QVSearchEngine9." plus its short name, report that short name as its type name, appear
 * among the factory's class names and answer the interface queries of its group. Names outside the
 * lists are refused with an object error. The factory's live-object count decides whether
 * unloading is allowed, and the registration entry points return 0. DllGetClassObject must hand
 * back the same factory pointer on every call.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "qvsearch/ClassFactory.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVField.h"
#include "qvsearch/IQVFieldCtl.h"
#include "qvsearch/IQVObject.h"
#include "qvsearch/IQVResultsCtl.h"
#include "qvsearch/IQVSearchEngine.h"
#include "support/ErrorExpectation.h"

namespace qvsearch {
namespace {

// The group a short name belongs to decides which interface queries the loop below expects the
// created object to answer.
const QStringList kEngines = {"CollectionSearchEngine", "SectionSearchEngine"};
const QStringList kFields = {"CollectionQueryFactory", "StateQueryField", "CollectionTypeField",
                             "UnannotatedQueryField",  "JoinTypeField",   "CTypeDomainField"};
const QStringList kControls = {"CollectionQueryCtl", "StateQueryCtl", "CollectionTypeQueryCtl",
                               "UnannotatedQueryCtl", "JoinTypeCtl"};
const QStringList kWrappers = {"cCollectionQueryCtl", "cStateQueryCtl"};
const QStringList kResults = {"CollectionsResultsCtl"};

// Builds the factory's full class name, e.g. "JoinTypeCtl" becomes "QVSearchEngine9.JoinTypeCtl".
QString FullName(const QString& className) {
    return QStringLiteral("QVSearchEngine9.") + className;
}

TEST(ClassFactoryTest, CreatesEveryClassByItsFullName) {
    const IQVClassFactory* factory = DllGetClassObject();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory, DllGetClassObject());
    for (const QString& name : kEngines + kFields + kControls + kWrappers + kResults) {
        SCOPED_TRACE(name.toStdString());
        const std::shared_ptr<IQVUnknown> object = factory->CreateInstance(FullName(name));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->TypeName(), name);
        EXPECT_TRUE(factory->ClassNames().contains(FullName(name)));
        if (kControls.contains(name)) {
            EXPECT_NE(QueryInterface<IQVFieldCtl>(object), nullptr);
            EXPECT_NE(QueryInterface<IQVWordRenderer>(object), nullptr);
            const auto window = QueryInterface<IQVControl>(object);
            ASSERT_NE(window, nullptr);
            EXPECT_NE(window->Widget(), nullptr);
            // Only some controls offer the sizing interface: StateQueryCtl is expected to, while
            // UnannotatedQueryCtl and JoinTypeCtl are expected not to.
            EXPECT_EQ(QueryInterface<IQVSizingFieldCtl>(object) != nullptr,
                      !name.startsWith("Unannotated") && !name.startsWith("JoinType"));
            continue;
        }
        // Wrappers get only the creation, type-name and class-name checks above.
        if (kWrappers.contains(name)) continue;
        if (kResults.contains(name)) {
            EXPECT_NE(QueryInterface<IQVControl>(object), nullptr);
            EXPECT_NE(QueryInterface<IQVResultsCtl>(object), nullptr);
            continue;
        }
        EXPECT_NE(QueryInterface<IQVObject>(object), nullptr);
        if (kEngines.contains(name)) {
            EXPECT_NE(QueryInterface<IQVSearchEngine>(object), nullptr);
            EXPECT_NE(QueryInterface<IQVConfigurationObject>(object), nullptr);
        } else {
            EXPECT_NE(QueryInterface<IQVField>(object), nullptr);
        }
    }
    // 2 + 6 + 5 + 2 + 1 = 16 names, so the factory may list no class beyond those created here.
    EXPECT_EQ(factory->ClassNames().size(), kEngines.size() + kFields.size() + kControls.size() +
                                                kWrappers.size() + kResults.size());
}

TEST(ClassFactoryTest, UnknownNamesAreRefused) {
    const IQVClassFactory* factory = DllGetClassObject();
    // Rejected names: an unknown suffix, a short name with no prefix, the wrong prefix, "JoinType"
    // (the start of real class names, so no prefix matching) and the empty string.
    for (const QString& name :
         {FullName("NoSuchClass"), QStringLiteral("CollectionSearchEngine"),
          QStringLiteral("Other.CollectionSearchEngine"), FullName("JoinType"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        test::ExpectError([&] { factory->CreateInstance(name); },
                          {.number = Error::kObjectError,
                           .description = QStringLiteral("the class \"") + name +
                                          QStringLiteral("\" is not a class of QVSearchEngine9")});
    }
}

TEST(ClassFactoryTest, UnloadIsAllowedOnlyWithoutLiveObjects) {
    const IQVClassFactory* factory = DllGetClassObject();
    // Counts are compared with this starting value rather than assumed to be zero.
    const int64_t before = factory->LiveObjectCount();
    {
        const auto engine = factory->CreateInstance(FullName("CollectionSearchEngine"));
        EXPECT_EQ(factory->LiveObjectCount(), before + 1);
        EXPECT_FALSE(factory->CanUnloadNow());
        // DllCanUnloadNow reports 1 while any object is alive and 0 once none are.
        EXPECT_EQ(DllCanUnloadNow(), 1);
    }
    EXPECT_EQ(factory->LiveObjectCount(), before);
    EXPECT_EQ(factory->CanUnloadNow(), before == 0);
    EXPECT_EQ(DllCanUnloadNow(), before == 0 ? 0 : 1);
}

TEST(ClassFactoryTest, RegistrationEntryPointsSucceed) {
    EXPECT_EQ(DllRegisterServer(), 0);
    EXPECT_EQ(DllUnregisterServer(), 0);
}

}  // namespace
}  // namespace qvsearch
