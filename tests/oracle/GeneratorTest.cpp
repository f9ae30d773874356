/*
 * Checks the oracle's generators in two ways. Equal seeds must give equal notebooks and equal
 * search-step sequences. A generated notebook must also hold the awkward cases the oracle needs:
 * special characters in names, deleted sections, transitions, unannotated versions, and users who
 * see only part of the collections.
 */
#include <gtest/gtest.h>

#include "oracle/NotebookGenerator.h"
#include "oracle/SearchStepGenerator.h"

namespace qvsearch::oracle {
namespace {

TEST(OracleGenerator, SameSeedSameNotebookAndSteps) {
    const Notebook a = NotebookGenerator(7, 50).Generate();
    const Notebook b = NotebookGenerator(7, 50).Generate();
    ASSERT_EQ(a.collections.size(), b.collections.size());
    for (const auto& [key, collection] : a.collections) {
        EXPECT_EQ(collection.name, b.collections.at(key).name);
        EXPECT_EQ(collection.ownerKey, b.collections.at(key).ownerKey);
    }
    ASSERT_EQ(a.versions.size(), b.versions.size());
    EXPECT_EQ(a.grants, b.grants);

    // Both generators make the same calls in the same order before Next, so equal seeds can be
    // compared step by step; the first generator's layouts describe the steps of both.
    SearchStepGenerator first(3, a);
    SearchStepGenerator second(3, b);
    const std::vector<FormLayout> layouts = first.Layouts();
    second.Layouts();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Describe(first.Next({}, 5), layouts), Describe(second.Next({}, 5), layouts));
    }
}

TEST(OracleGenerator, NotebookHasTheAwkwardCases) {
    const Notebook notebook = NotebookGenerator(11, 60).Generate();
    bool nonAscii = false, quote = false, percent = false, underscore = false, backslash = false;
    for (const auto& [key, collection] : notebook.collections) {
        // Any UTF-16 code unit above 127 counts as non-ASCII.
        for (const QChar ch : collection.name) nonAscii = nonAscii || ch.unicode() > 127;
        quote = quote || collection.name.contains(QLatin1Char('\''));
        percent = percent || collection.name.contains(QLatin1Char('%'));
        underscore = underscore || collection.name.contains(QLatin1Char('_'));
        backslash = backslash || collection.name.contains(QLatin1Char('\\'));
    }
    // One test covers all five characters, which may each come from a different collection.
    EXPECT_TRUE(nonAscii && quote && percent && underscore && backslash);

    int deleted = 0;
    for (const auto& [key, section] : notebook.sections) deleted += section.versionDeleted ? 1 : 0;
    EXPECT_GT(deleted, 0);

    // Within a collection, version keys follow the dates, strictly.
    std::map<int32_t, QDateTime> last;
    int transitions = 0, unannotated = 0;
    for (const auto& [key, version] : notebook.versions) {
        // last holds, per collection, the date of the version met most recently in the iteration,
        // so a collection's first version has nothing to compare with.
        const auto it = last.find(version.collectionKey);
        if (it != last.end()) {
            EXPECT_LT(it->second, version.actionDate);
        }
        last[version.collectionKey] = version.actionDate;
        transitions += version.transitionTypeKey ? 1 : 0;
        // A version counts as unannotated only when an annotation is required and none is set.
        unannotated += version.annotationRequired && !version.annotation ? 1 : 0;
    }
    EXPECT_GT(transitions, 0);
    EXPECT_GT(unannotated, 0);

    // Every user sees some collections but not all of them.
    const size_t real = notebook.RealCollectionKeys().size();
    for (const auto& [userKey, user] : notebook.users) {
        size_t visible = 0;
        for (const int32_t key : notebook.RealCollectionKeys()) {
            visible += notebook.CanSee(userKey, key) ? 1 : 0;
        }
        EXPECT_GT(visible, 0u);
        EXPECT_LT(visible, real);
    }
}

}  // namespace
}  // namespace qvsearch::oracle
