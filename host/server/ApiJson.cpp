/*
 * Reads API request bodies strictly and writes JSON replies. Object parses a body and refuses
 * anything but an object free of NUL characters; OnlyMembers, Text and Integer then check one
 * member at a time. An absent member gives nullopt and a wrong one gives a 400 ApiError naming it.
 * Key turns a path text into a positive key or a 404. Reply serializes compactly into an ApiReply,
 * and Hit shapes one HitList row, with its dates passed through UtcValue.
 */
#include "host/server/ApiJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cmath>

#include "host/server/ApiError.h"

namespace qvsearch::host {

namespace {

// Whether a JSON value holds a NUL character in a string or a member name anywhere. No text of
// the notebook can hold one, and a database client library may cut a text at it.
bool HoldsNul(const QJsonValue& value) {
    if (value.isString()) return value.toString().contains(QChar(0));
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Recurses into every element, so a NUL nested at any depth of arrays or objects is found.
        return std::any_of(array.begin(), array.end(),
                           [](const QJsonValue& item) { return HoldsNul(item); });
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto member = object.begin(); member != object.end(); ++member) {
            // A NUL in a member name is refused the same as one in a value.
            if (member.key().contains(QChar(0)) || HoldsNul(member.value())) return true;
        }
    }
    return false;
}

}  // namespace

QJsonObject ApiJson::Object(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        // The parser's own message and byte offset go back to the client.
        throw ApiError::BadRequest(QStringLiteral("the body is not JSON: %1 at offset %2")
                                       .arg(error.errorString())
                                       .arg(error.offset));
    }
    if (!document.isObject()) {
        throw ApiError::BadRequest(QStringLiteral("the body is not a JSON object"));
    }
    // Checked only once the body is known to be an object; one NUL anywhere refuses the whole
    // body.
    if (HoldsNul(document.object())) {
        throw ApiError::BadRequest(QStringLiteral("a text of the body holds a NUL character"));
    }
    return document.object();
}

void ApiJson::OnlyMembers(const QJsonObject& object, const QStringList& allowed,
                          const QString& what) {
    for (auto member = object.begin(); member != object.end(); ++member) {
        if (!allowed.contains(member.key())) {
            throw ApiError::BadRequest(
                QStringLiteral("%1 has no member \"%2\" (it takes %3)")
                    .arg(what, member.key().left(100), allowed.join(QStringLiteral(", "))));
        }
    }
}

std::optional<QString> ApiJson::Text(const QJsonObject& object, const QString& name,
                                     qsizetype maxLength) {
    // A member present as null is not absent: it fails the string test below.
    if (!object.contains(name)) return std::nullopt;
    const QJsonValue value = object.value(name);
    if (!value.isString()) {
        throw ApiError::BadRequest(QStringLiteral("\"%1\" must be a string").arg(name));
    }
    // Length is in QString units (UTF-16), so a character outside the Basic Multilingual Plane
    // counts as two.
    if (value.toString().size() > maxLength) {
        throw ApiError::BadRequest(
            QStringLiteral("\"%1\" is longer than %2 characters").arg(name).arg(maxLength));
    }
    return value.toString();
}

std::optional<int32_t> ApiJson::Integer(const QJsonObject& object, const QString& name) {
    if (!object.contains(name)) return std::nullopt;
    const QJsonValue value = object.value(name);
    // The default 0.5 is returned for non-numbers; it is not whole, so it could never pass. For
    // example, 3 passes, 3.5 fails the floor test, 2147483648 fails the range test and "3" fails
    // isDouble.
    const double number = value.toDouble(0.5);
    if (!value.isDouble() || std::floor(number) != number || number < -2147483648.0 ||
        number > 2147483647.0) {
        throw ApiError::BadRequest(QStringLiteral("\"%1\" must be a whole number").arg(name));
    }
    return static_cast<int32_t>(number);
}

int32_t ApiJson::Key(const QString& text, const QString& what) {
    bool ok = false;
    // toInt fails on non-digits and on overflow. "12" gives 12, while "0", "-3" and "abc" give a
    // 404, not a 400, because such a key names nothing.
    const int key = text.toInt(&ok);
    if (!ok || key <= 0) {
        throw ApiError::NotFound(QStringLiteral("there is no %1 \"%2\"").arg(what, text.left(100)));
    }
    return key;
}

ApiReply ApiJson::Reply(const QJsonValue& value, int status) {
    ApiReply reply;
    reply.status = status;
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

QJsonValue ApiJson::UtcValue(const QVariant& value) {
    const QDateTime utc = HitList::UtcDateTime(value);
    // A null or unreadable date becomes JSON null rather than an empty string.
    if (!utc.isValid()) return QJsonValue::Null;
    return utc.toString(Qt::ISODate);
}

QJsonObject ApiJson::Hit(const HitList::Row& row) {
    QJsonObject hit{{QStringLiteral("collectionKey"), row.collectionKey},
                    {QStringLiteral("name"), row.collection},
                    {QStringLiteral("type"), row.type},
                    {QStringLiteral("owner"), row.owner},
                    {QStringLiteral("created"), UtcValue(row.created)},
                    {QStringLiteral("modified"), UtcValue(row.modified)},
                    {QStringLiteral("status"), row.state}};
    // Section members appear only when the row has a section key, so a collection-level hit has no
    // sectionKey member at all.
    if (row.sectionKey) {
        hit.insert(QStringLiteral("sectionKey"), *row.sectionKey);
        hit.insert(QStringLiteral("section"), row.section);
        hit.insert(QStringLiteral("sectionType"), row.sectionType);
    }
    return hit;
}

}  // namespace qvsearch::host
