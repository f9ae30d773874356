#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>

#include "host/db/Database.h"
#include "support/CellDataset.h"
#include "support/CellSite.h"
#include "support/DatabaseTest.h"

namespace qvsearch::test {

// A database test (backend x kind) with the host objects of one search-form cell: section 12,
// field 7, a framework over the real database that notes the statements run through it.
class CellDatabaseTest : public test::DatabaseTest {
protected:
    static constexpr int32_t kSectionKey = 12;
    static constexpr int32_t kFieldKey = 7;
    // The collection the search form belongs to; actions are versions of it.
    static constexpr int32_t kFormCollection = 900;

    void SetUp() override {
        DatabaseTest::SetUp();
        if (HasFatalFailure()) return;
        framework = std::make_shared<TestFramework>(DbPtr());
        site = MakeSite(framework, kSectionKey, kFieldKey);
        data = std::make_unique<CellDataset>(Db());
    }

    void TearDown() override {
        site = CellSite();
        framework.reset();
        data.reset();
        DatabaseTest::TearDown();
    }

    RecordingDatabase& Recorder() { return *framework->recorder; }

    // Runs body inside a host action (a version of the form collection), as the host runs a
    // save; returns the action key. The action ends even when body fails.
    int32_t InAction(const std::function<void()>& body) {
        const int32_t action =
            Db().BeginAction(kFormCollection, 1, QStringLiteral("save search criteria"));
        try {
            body();
        } catch (...) {
            Db().EndAction();
            throw;
        }
        Db().EndAction();
        return action;
    }

    // The database's literal of a UTC instant.
    QString Lit(const QDateTime& utc) const { return Db().SqlLiteral(utc, false); }
    QString Marker(const char* name) const {
        return Db().ParameterMarker(QString::fromLatin1(name));
    }

    // Rows of a query, for checking what a cell or field wrote.
    host::SqlResult Rows(const QString& statement, const Params& params = {}) {
        return Db().Run(statement, params, QStringLiteral("test"));
    }

    std::shared_ptr<TestFramework> framework;
    CellSite site;
    std::unique_ptr<CellDataset> data;
};

// An XML document parsed from text; the test fails when the text is not XML.
inline std::unique_ptr<pugi::xml_document> Xml(const char* text) {
    auto document = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result result = document->load_string(text);
    EXPECT_TRUE(result) << text << ": " << result.description();
    return document;
}

inline std::unique_ptr<pugi::xml_document> Xml(const QString& text) {
    return Xml(text.toUtf8().constData());
}

}  // namespace qvsearch::test
