#pragma once

#include <QDate>
#include <QString>
#include <QTimeZone>
#include <pugixml.hpp>
#include <vector>

#include "host/model/SectionCriteria.h"

namespace qvsearch::host {

// A one-line query compiled into the sections of a search form:
//
//   name:buffer AND (state:Approved@2024-06-30 OR created>2024-01-01) AND NOT owner=Smith
//
// The command line (qvsearch search --query), the server and its page call Compile and put the
// sections into a search (QuerySearch). The grammar is QueryParser's; how NOT, AND and OR become
// sections is QueryNormalizer's and QueryCompiler's. Every failure is a QueryError that carries
// the column.
class OneLineQuery {
public:
    // The most sections a query may make.
    static constexpr int kMaxSections = 32;

    struct Options {
        // The zone of the days in the query; each day's bias is the one in force there.
        QTimeZone zone = QTimeZone::systemTimeZone();
        // The as-of day of a state without "@"; an invalid date means today in zone.
        QDate today;
        int maxSections = kMaxSections;
    };

    // Parses and compiles text with the default options; raises QueryError.
    [[nodiscard]] static OneLineQuery Compile(const QString& text);
    // Parses and compiles text; raises QueryError.
    [[nodiscard]] static OneLineQuery Compile(const QString& text, const Options& options);

    // The unannotated search (a section type of its own, without criteria).
    bool Unannotated() const { return mUnannotated; }
    // The criteria of each section, in order; empty for the unannotated search.
    const std::vector<SectionCriteria>& Sections() const { return mSections; }
    const QTimeZone& Zone() const { return mZone; }

    // The <section> elements of a search form (SearchFormBuilder's form file) appended to form:
    // type "Search Form" with its cells, or one "Unannotated Search" section.
    void AppendSections(pugi::xml_node form) const;

private:
    OneLineQuery() = default;

    bool mUnannotated = false;
    std::vector<SectionCriteria> mSections;
    QTimeZone mZone;
};

}  // namespace qvsearch::host
