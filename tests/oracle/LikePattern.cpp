/*
 * Matches a subject against the folded pattern by dynamic programming over code points. Each
 * pattern character turns the set of subject prefixes reachable so far into the next set, and the
 * match holds when the whole subject is reachable.
 */
#include "oracle/LikePattern.h"

#include <vector>

namespace qvsearch::oracle {

LikePattern::LikePattern(const QString& pattern) : mPattern(pattern.toLower().toUcs4()) {}

bool LikePattern::Matches(const QString& text) const {
    const QList<uint> subject = text.toLower().toUcs4();
    // reachable[j]: the pattern read so far can match the first j characters of the subject.
    std::vector<bool> reachable(subject.size() + 1, false);
    reachable[0] = true;
    for (const uint p : mPattern) {
        std::vector<bool> next(subject.size() + 1, false);
        // '%' reaches every prefix at or after the first reachable one, so {1} over a
        // four-character subject becomes {1, 2, 3, 4}.
        if (p == uint{'%'}) {
            bool any = false;
            for (qsizetype j = 0; j <= subject.size(); ++j) {
                any = any || reachable[j];
                next[j] = any;
            }
        } else {
            for (qsizetype j = 0; j < subject.size(); ++j) {
                if (reachable[j] && (p == uint{'_'} || p == subject[j])) next[j + 1] = true;
            }
        }
        reachable.swap(next);
    }
    return reachable[subject.size()];
}

}  // namespace qvsearch::oracle
