#pragma once

#include <QByteArray>
#include <optional>

#include "qvsearch/Error.h"

namespace qvsearch::host {

// An error of one API request: the error (number, source, description) that its response
// carries and the HTTP status that fits it. Raised by the request's handling and answered as
// {"error": {"number", "source", "description"}}.
class ApiError : public Error {
public:
    // The numbers of the API's own refusals, beside the errors of the model and the component.
    static constexpr int32_t kMalformedRequest = 400;
    static constexpr int32_t kUnauthenticated = 401;
    static constexpr int32_t kForbidden = 403;
    static constexpr int32_t kNotFound = 404;
    static constexpr int32_t kMethodNotAllowed = 405;
    static constexpr int32_t kTooLarge = 413;

    ApiError(int status, int32_t number, const QString& description)
        : Error(number, QStringLiteral("qvsearch serve"), description), mStatus(status) {}
    ApiError(int status, const Error& error)
        : Error(error.Number(), error.Source(), error.Description()), mStatus(status) {}

    static ApiError BadRequest(const QString& description) {
        return {400, kMalformedRequest, description};
    }
    static ApiError NotFound(const QString& description) { return {404, kNotFound, description}; }

    int Status() const { return mStatus; }
    // Where in a one-line query the error lies (1 for its first character); the body carries it
    // as "column".
    void SetColumn(qsizetype column) { mColumn = column; }
    // The JSON body of the response.
    QByteArray Body() const;
    // The status that fits an error the model or the component raised: a refusal of the
    // notebook's rules (unknown names, locks, a failing criterion) is the client's (422), a
    // database that cannot be reached is the server's (503), anything else 500.
    static ApiError FromModel(const Error& error);

private:
    int mStatus;
    std::optional<qsizetype> mColumn;
};

}  // namespace qvsearch::host
