#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qvsearch::bench {

// The searches of the load benchmark: every criterion the command line offers, at collection
// and section level, each with every join type, as "qvsearch search" arguments. A session runs
// them in an order of its own, shuffled from the seed and its number, and starts over when it
// has run them all; so every run of the benchmark with the same seed runs the same searches in
// the same order.
class LoadMix {
public:
    struct Step {
        QString criterion;      // "name", "state-first", "section-name", ...
        QString join;           // the --join value
        QStringList arguments;  // after "search": criteria options and --join
    };

    LoadMix(uint64_t seed, int32_t session);

    // The step-th search of the session (from 0, without end).
    const Step& At(int64_t step) const;

    // Every criterion once, with a join that replaces the hits: run untimed before measuring,
    // so that the session's command-line searches exist.
    static std::vector<Step> FirstUse();

private:
    std::vector<Step> mOrder;
};

}  // namespace qvsearch::bench
