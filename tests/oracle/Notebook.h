#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvsearch::oracle {

// The oracle's picture of a notebook: plain rows, no SQL. Keys are the database's keys, so a
// hit of the product and a hit of the model compare directly. Date-times are UTC, kept as
// zone-free QDateTime values with Qt::UTC.
class Notebook {
public:
    struct Collection {
        int32_t key = 0;
        int32_t typeKey = 0;
        QString name;
        int32_t ownerKey = 0;
    };
    struct Section {
        int32_t key = 0;
        int32_t collectionKey = 0;
        int32_t versionCreated = 0;
        std::optional<int32_t> versionDeleted;  // set once the section is deleted
    };
    struct Version {
        int32_t key = 0;
        int32_t collectionKey = 0;
        QDateTime actionDate;  // UTC
        int32_t userKey = 0;
        std::optional<int32_t> transitionTypeKey;
        std::optional<QString> annotation;  // NULL is not the empty text
        bool annotationRequired = false;
    };
    struct State {
        int32_t key = 0;
        int32_t typeKey = 0;
        QString name;
        int32_t position = 0;
    };
    struct TransitionType {
        int32_t key = 0;
        int32_t typeKey = 0;
        QString name;
        std::optional<int32_t> sourceStateKey;
        int32_t targetStateKey = 0;
    };
    struct User {
        int32_t key = 0;
        QString login;
        QString lastName;
    };

    std::map<int32_t, User> users;
    std::map<int32_t, QString> groups;                   // key -> name
    std::set<std::pair<int32_t, int32_t>> groupMembers;  // (group, user)
    std::set<std::pair<int32_t, int32_t>> grants;        // (collection, grantee)
    std::map<int32_t, Collection> collections;           // type rows included
    std::map<int32_t, Section> sections;
    std::map<int32_t, Version> versions;  // by key: key order is version order
    std::map<int32_t, State> states;
    std::map<int32_t, TransitionType> transitionTypes;
    int32_t ownerTypeKey = 0;

    // A collection type is a collection row whose key equals its own type key.
    bool IsTypeRow(const Collection& collection) const;
    bool IsTypeRow(int32_t collectionKey) const;
    // Real collections: every collection row that is not a type row.
    std::vector<int32_t> RealCollectionKeys() const;
    // Sections that are not deleted, of one collection, in key order.
    std::vector<int32_t> LiveSectionKeys(int32_t collectionKey) const;
    // Granted to the user directly or through one of its groups.
    bool CanSee(int32_t userKey, int32_t collectionKey) const;
    // The versions of one collection in key order.
    std::vector<const Version*> VersionsOf(int32_t collectionKey) const;
    // The collection type rows, in key order.
    std::vector<const Collection*> TypeRows() const;
};

}  // namespace qvsearch::oracle
