#pragma once

#include <QString>
#include <cstdint>

namespace qvsearch::host {

class Database;

// What a user is told about a section and the people who work on it, in words rather than keys:
// the section by its title and its search's, a session by its user and name, a save of criteria
// by its user and time. Every text reads the database as it is now; a row that is gone falls
// back to the key, so a message is never lost for want of a name.
class SectionWords {
public:
    // database is borrowed and must outlive this object.
    explicit SectionWords(Database& database) : mDatabase(database) {}

    // `the section "Approved experiments" of the search "Approved experiments and ..."`; for a
    // section outside every search its collection names it; `section 7` when there is no row.
    QString Section(int32_t sectionKey);
    // `Ada Lovelace (ada) in the session "first"`; an unnamed session is `in another program`
    // (a named session of this same program is the caller's to tell); `another session` when
    // the session has no row.
    QString SessionHolder(int32_t sessionKey);
    // `Ada Lovelace (ada) on 2025-01-01 at 10:15` (the machine's local time) for the action
    // (version) actionKey; `another user` when there is no such action.
    QString Action(int32_t actionKey);
    // The last action that saved any criteria row of the section (the action key the audit rows
    // of every save carry); 0 when none ever did.
    int32_t CriteriaVersion(int32_t sectionKey);

private:
    // "First Last (login)" of a user row, or "" when there is none.
    QString UserName(int32_t userKey);

    Database& mDatabase;
};

}  // namespace qvsearch::host
