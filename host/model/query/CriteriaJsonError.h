#pragma once

#include <QString>

#include "qvsearch/Error.h"

namespace qvsearch::host {

// Criteria given as JSON that do not say a search: which member (a path such as
// "criteria.sections[1].created.day") and why. The description names both; a server answers
// it as a bad request.
class CriteriaJsonError : public Error {
public:
    CriteriaJsonError(const QString& path, const QString& reason)
        : Error(kObjectError, QStringLiteral("qvsearch"),
                QStringLiteral("%1: %2").arg(path, reason)),
          mPath(path) {}

    const QString& Path() const { return mPath; }

private:
    QString mPath;
};

}  // namespace qvsearch::host
