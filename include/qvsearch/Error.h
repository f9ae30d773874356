#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

#include "qvsearch/Export.h"

namespace qvsearch {

// The one error type that crosses the component boundary: a number, a source and a description,
// as the host reports them. The component's own errors carry kObjectError.
class QVSEARCH_EXPORT Error : public std::exception {
public:
    // The object-error base plus 513 (0x80040201).
    static constexpr int32_t kObjectError = static_cast<int32_t>(0x80040201u);
    // The run time's classic numbers.
    static constexpr int32_t kOverflow = 6;
    static constexpr int32_t kSubscriptOutOfRange = 9;
    static constexpr int32_t kDivisionByZero = 11;
    static constexpr int32_t kTypeMismatch = 13;
    static constexpr int32_t kMissingObject = 91;
    static constexpr int32_t kInvalidUseOfNull = 94;

    Error(int32_t number, QString source, QString description)
        : mNumber(number),
          mSource(std::move(source)),
          mDescription(std::move(description)),
          mWhat(mDescription.toStdString()) {}

    // A component error (kObjectError) with no source of its own.
    static Error Object(const QString& description) {
        return {kObjectError, QString(), description};
    }
    static Error MissingObject(const QString& source = QString()) {
        return {kMissingObject, source, QStringLiteral("Object variable not set")};
    }
    static Error TypeMismatch(const QString& source = QString(),
                              const QString& description = QStringLiteral("Type mismatch")) {
        return {kTypeMismatch, source, description};
    }
    static Error InvalidUseOfNull(const QString& source = QString()) {
        return {kInvalidUseOfNull, source, QStringLiteral("Invalid use of Null")};
    }
    static Error Overflow(const QString& source = QString()) {
        return {kOverflow, source, QStringLiteral("Overflow")};
    }

    int32_t Number() const { return mNumber; }
    const QString& Source() const { return mSource; }
    const QString& Description() const { return mDescription; }

    // The same error with prefix put before its source ("Class::Procedure/" + source).
    Error WithSourcePrefix(const QString& prefix) const {
        return {mNumber, prefix + mSource, mDescription};
    }

    // "number (source): description", for logs and test failures.
    QString ToString() const {
        return QStringLiteral("%1 (%2): %3").arg(mNumber).arg(mSource, mDescription);
    }

    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    int32_t mNumber;
    QString mSource;
    QString mDescription;
    std::string mWhat;
};

}  // namespace qvsearch
