#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "fields/frmCTypeDomain.h"

namespace qvsearch {
namespace {

std::vector<QString> Texts(const QStringList& list) { return {list.begin(), list.end()}; }

// Where the domain dialog inserts a collection type's name among the names already listed.
TEST(TypeDomainSortTest, InsertsAtTheSortedPlaceIgnoringCase) {
    struct Case {
        QStringList listed;
        QString name;
        int position;  // 1-based
    };
    const Case cases[] = {
        {{}, "Alpha", 1},
        {{"Alpha"}, "beta", 2},
        {{"beta"}, "Alpha", 1},
        {{"Alpha", "Gamma"}, "beta", 2},
        {{"alpha", "GAMMA"}, "Beta", 2},
        {{"Alpha", "Gamma"}, "delta", 2},
        {{"Alpha", "Gamma"}, "Zeta", 3},
        {{"Alpha", "Gamma"}, "aardvark", 1},
        // An equal name (case ignored) goes before the equal one.
        {{"Alpha", "Beta", "Gamma"}, "beta", 2},
        {{"Alpha", "Beta", "Gamma"}, "Beta", 2},
        {{"A", "B", "C", "D", "E", "F", "G"}, "Ca", 4},
        {{"A", "B", "C", "D", "E", "F", "G"}, "Fa", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.listed.join(',') + " + " + c.name).toStdString());
        EXPECT_EQ(frmCTypeDomain::SortedPosition(Texts(c.listed), c.name), c.position);
    }
}

// Every length and every gap of a list of distinct names: the step of the search (half the
// count, rounded to even) never skips a place.
TEST(TypeDomainSortTest, FindsEveryGapOfEveryLength) {
    const QStringList names = {"b", "d", "f", "h", "j", "l", "n", "p", "r", "t", "v"};
    const QStringList gaps = {"a", "c", "e", "g", "i", "k", "m", "o", "q", "s", "u", "w"};
    for (int n = 0; n <= names.size(); ++n) {
        const std::vector<QString> listed = Texts(names.mid(0, n));
        for (int gap = 0; gap <= n; ++gap) {
            SCOPED_TRACE(QStringLiteral("n=%1 gap=%2").arg(n).arg(gap).toStdString());
            EXPECT_EQ(frmCTypeDomain::SortedPosition(listed, gaps[gap].toUpper()), gap + 1);
        }
    }
}

}  // namespace
}  // namespace qvsearch
