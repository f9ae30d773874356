#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace qvsearch::fuzz {

// How many inputs a target runs and from which seed (see the header of each fuzz test file):
//   QVSEARCH_FUZZ_ITERATIONS=N  runs N inputs per target and database instead of the normal count;
//   QVSEARCH_FUZZ_SEED=S        moves every input's seed (default 1);
//   QVSEARCH_FUZZ_INPUT=I       runs only input I of each target (to rerun a reported failure).
struct FuzzPlan {
    uint64_t seed = 1;
    int first = 0;
    int count = 0;
    std::string variant;  // mixed into every seed: the database the inputs run on

    // The plan of a target whose normal run has normalCount inputs.
    static FuzzPlan For(int normalCount, std::string variant);
    // The seed of input index of a target: reported with every failure.
    uint64_t InputSeed(const char* target, int index) const;
    // "rerun: QVSEARCH_FUZZ_SEED=S QVSEARCH_FUZZ_INPUT=I", for failure messages.
    QString Rerun(int index) const;
};

// A seeded source of choices whose sequence is the same on every platform (only the raw output
// of the engine is used, never the library's distributions).
class FuzzRandom {
public:
    explicit FuzzRandom(uint64_t seed) : mEngine(seed) {}

    // Uniform in [low, high].
    int64_t Int(int64_t low, int64_t high) {
        const uint64_t span = static_cast<uint64_t>(high - low) + 1;
        return low + static_cast<int64_t>(mEngine() % span);
    }
    size_t Index(size_t size) {
        return static_cast<size_t>(Int(0, static_cast<int64_t>(size) - 1));
    }
    bool Chance(int percent) { return Int(0, 99) < percent; }
    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Index(items.size())];
    }

private:
    std::mt19937_64 mEngine;
};

// Mutations of valid inputs. Each call makes one to three mutations of one of these kinds:
// bytes flipped, inserted or cut off; elements or attributes deleted, duplicated or renamed;
// values swapped or replaced by oversized, negative, non-numeric, empty, huge or awkward texts;
// the document re-encoded (UTF-16, Latin-1, a declaration that lies, broken UTF-8); elements
// nested thousands deep. What was done is written into the description.
class Mutator {
public:
    explicit Mutator(uint64_t seed) : mRandom(seed) {}

    // A mutation of the valid XML document text.
    QByteArray MutateXml(const QByteArray& valid, QString& description);
    // A mutation of a valid option value (a text without NUL characters, for a command line).
    QString MutateValue(const QString& valid, QString& description);

    FuzzRandom& Random() { return mRandom; }

    // Values that break what a reader expects of a number, a date, a boolean or a name.
    static const std::vector<QString>& AwkwardValues();

private:
    QByteArray MutateBytes(QByteArray bytes, QString& description);
    QByteArray MutateTree(const QByteArray& valid, QString& description);
    QByteArray Reencode(const QByteArray& valid, QString& description);
    QString AwkwardValue();

    FuzzRandom mRandom;
};

// The start of a text for failure messages (long inputs are cut, control bytes escaped).
QString Shown(const QByteArray& input, int limit = 600);

}  // namespace qvsearch::fuzz
