#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qvsearch::host {

// A transition type of a workflow, between states given by position (1 = first state).
struct DemoTransition {
    QString name;
    int32_t fromPosition;
    int32_t toPosition;
    int32_t weight;           // how often it is chosen among the transitions of its state
    bool byReviewer;          // made by someone other than the owner
    bool requiresAnnotation;  // the version must carry an annotation
};

// A collection type of the demo notebook with its workflow.
struct DemoCollectionType {
    QString name;
    QStringList states;  // by position, 1-based in the database
    std::vector<DemoTransition> transitions;
    QList<int32_t> lockedPositions;  // states in which an edit requires an annotation
    int32_t labWeight;               // share of new lab collections of this type (0: none)
};

// The collection types of the demo notebook, in key order (the first has key 1).
class DemoWorkflows {
public:
    static const std::vector<DemoCollectionType>& Types();
    // Positions in Types() of the special types.
    static constexpr int32_t kPersonType = 0;
    static constexpr int32_t kSearchType = 5;
    static QString OwnerTypeName() { return QStringLiteral("Person"); }
    static QString SavedCollectionResultsTypeName() {
        return QStringLiteral("Saved Collection Search Results");
    }
    static QString SavedSectionResultsTypeName() {
        return QStringLiteral("Saved Section Search Results");
    }
};

}  // namespace qvsearch::host
