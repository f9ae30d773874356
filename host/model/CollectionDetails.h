#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <vector>

namespace qvsearch::host {

class Framework;

// What a user may want to know about one hit, read from the notebook when asked: the
// collection's type, owner and state now, its versions (every change, oldest first) with their
// date, user, transition and annotation, its live sections and, for a section hit, the section.
// Dates are UTC date-times as the database gives them (HitList::UtcDateTime reads them).
struct CollectionDetails {
    struct Version {
        int32_t key = 0;
        QVariant date;  // UTC
        QString user;   // login
        QString userName;
        QString transition;  // "" when the version is no state transition
        QString fromState;
        QString toState;
        QString annotation;
        bool annotationRequired = false;
        QString description;
    };
    struct Section {
        int32_t key = 0;
        int32_t position = 0;
        QString name;
        QString type;
        std::optional<int32_t> createdVersion;
    };

    int32_t key = 0;
    QString name;
    QString type;
    QString owner;
    QString state;
    std::vector<Version> versions;
    std::vector<Section> sections;
    // The hit's own section, for a section hit.
    std::optional<Section> section;

    // Raises Error when the collection does not exist or cannot be read. sectionKey: the
    // section of a section hit.
    static CollectionDetails Read(Framework& framework, int32_t collectionKey,
                                  std::optional<int32_t> sectionKey);
};

}  // namespace qvsearch::host
