#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "qvsearch/IQVFramework.h"

namespace qvsearch::host {

class Database;

// A user session: a row of eln_sessions. Its key separates the session's hit list and its section
// write locks from those of every other session. A named session stays open when the program
// ends, so a later run of the command line can resume it (and its hit list) by name; an unnamed
// one is ended when its notebook closes.
class HostSession : public IQVSession {
public:
    // A new session of userKey; name "" for an unnamed one. Raises Error when the user has an
    // open session of that name.
    static std::shared_ptr<HostSession> Start(Database& database, int32_t userKey,
                                              const QString& name);
    // The open session of userKey called name, or a new one with that name; two programs that
    // resume a name at once get one session. name must not be empty.
    static std::shared_ptr<HostSession> Resume(Database& database, int32_t userKey,
                                               const QString& name);
    // An open named session as its user's list shows it.
    struct Named {
        int32_t key = 0;
        QString name;
        QVariant started;  // UTC
    };
    // The open named sessions of userKey, by key.
    static std::vector<Named> OpenNamed(Database& database, int32_t userKey);
    // The name of the open named session sessionKey when it belongs to userKey; nothing for
    // another user's session, an ended or unnamed one or no session.
    static std::optional<QString> OpenNameOf(Database& database, int32_t userKey,
                                             int32_t sessionKey);
    // Whether the session with sessionKey has ended (a missing session counts as ended).
    static bool IsEnded(Database& database, int32_t sessionKey);

    QString TypeName() const override { return QStringLiteral("HostSession"); }
    int32_t Key() const override { return mKey; }
    int32_t UserKey() const { return mUserKey; }
    const QString& Name() const { return mName; }
    // True when Resume found the session open rather than starting it.
    bool WasResumed() const { return mResumed; }

    // Ends the session (ended = now, UTC): its write locks are released and its hit list is
    // emptied. Ending twice does nothing more.
    void End(Database& database);

private:
    HostSession(int32_t key, int32_t userKey, QString name, bool resumed);
    // Inserts an open session; 0 when the user has an open session of that name already.
    static int32_t Insert(Database& database, int32_t userKey, const QString& name);
    static std::optional<int32_t> OpenSession(Database& database, int32_t userKey,
                                              const QString& name);

    // Constant after construction.
    const int32_t mKey;
    const int32_t mUserKey;
    const QString mName;
    const bool mResumed;
};

}  // namespace qvsearch::host
