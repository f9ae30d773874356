#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <optional>

#include "host/model/HitList.h"
#include "host/server/ApiReply.h"

namespace qvsearch::host {

// The JSON of the API: request bodies read strictly (a malformed body, a member of the wrong
// kind or one the API does not know is a 400 ApiError naming it) and replies written.
class ApiJson {
public:
    // The body as a JSON object; raises ApiError for anything else.
    static QJsonObject Object(const QByteArray& body);
    // Raises ApiError when object has a member outside allowed.
    static void OnlyMembers(const QJsonObject& object, const QStringList& allowed,
                            const QString& what);
    // A text member; nothing when absent; raises ApiError when it is not a string, or is longer
    // than maxLength.
    static std::optional<QString> Text(const QJsonObject& object, const QString& name,
                                       qsizetype maxLength = 4000);
    // An integer member; nothing when absent; raises ApiError when it is not a whole number.
    static std::optional<int32_t> Integer(const QJsonObject& object, const QString& name);
    // A path segment or query item that must be a key (a positive integer).
    static int32_t Key(const QString& text, const QString& what);

    // A reply with a JSON body.
    static ApiReply Reply(const QJsonValue& value, int status = 200);
    // A UTC date-time column as ISO 8601 with a Z; null for null.
    static QJsonValue UtcValue(const QVariant& value);
    // One hit as the API lists it.
    static QJsonObject Hit(const HitList::Row& row);
};

}  // namespace qvsearch::host
