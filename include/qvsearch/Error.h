#pragma once

#include <QString>
#include <cstdint>
#include <exception>
#include <string>

#include "qvsearch/Export.h"

namespace qvsearch {

/// @file
/// The one error type of the component boundary.

/// The one error type that crosses the component boundary: a number, a source and a description,
/// as the host reports them. The component's own errors carry kObjectError.
///
/// Both directions: every component operation the host calls may throw it, and a host object
/// the component calls throws it to refuse (a lock refused, a row missing); the component passes
/// host errors on, putting "Class::Procedure/" before the source at the entry points of host
/// commands. No other exception type is meant to cross the boundary.
class QVSEARCH_EXPORT Error : public std::exception {
public:
    /// The object-error base plus 513 (0x80040201, -2147220991): the component's own errors and
    /// the ones a host raises for its own faults.
    static constexpr int32_t kObjectError = static_cast<int32_t>(0x80040201u);
    // The run time's classic numbers.
    /// A number does not fit its integer type (a key beyond 32 bits).
    static constexpr int32_t kOverflow = 6;
    /// A position or an item that does not exist (a search form with no content included).
    static constexpr int32_t kSubscriptOutOfRange = 9;
    /// Division by zero, kept for the run time's set of numbers.
    static constexpr int32_t kDivisionByZero = 11;
    /// A value of the wrong kind (text where a number or a date was needed).
    static constexpr int32_t kTypeMismatch = 13;
    /// A required object is missing: a host method returned null, or an object was used after
    /// Terminate. The source names the call where the component knows it.
    static constexpr int32_t kMissingObject = 91;
    /// A database NULL where a value was required.
    static constexpr int32_t kInvalidUseOfNull = 94;

    /// An error with all three parts; source may be empty and grows prefixes on its way out.
    Error(int32_t number, QString source, QString description)
        : mNumber(number),
          mSource(std::move(source)),
          mDescription(std::move(description)),
          mWhat(mDescription.toStdString()) {}

    /// A component error (kObjectError) with no source of its own.
    static Error Object(const QString& description) {
        return {kObjectError, QString(), description};
    }
    /// Error 91, "Object variable not set"; source names the call that gave nothing.
    static Error MissingObject(const QString& source = QString()) {
        return {kMissingObject, source, QStringLiteral("Object variable not set")};
    }
    /// Error 13, with the standard description unless one is given.
    static Error TypeMismatch(const QString& source = QString(),
                              const QString& description = QStringLiteral("Type mismatch")) {
        return {kTypeMismatch, source, description};
    }
    /// Error 94, "Invalid use of Null".
    static Error InvalidUseOfNull(const QString& source = QString()) {
        return {kInvalidUseOfNull, source, QStringLiteral("Invalid use of Null")};
    }
    /// Error 6, "Overflow".
    static Error Overflow(const QString& source = QString()) {
        return {kOverflow, source, QStringLiteral("Overflow")};
    }

    /// The error's number: kObjectError or one of the classic numbers above.
    int32_t Number() const { return mNumber; }
    /// Where it arose, outermost first, each entry point ending in "/":
    /// "CollectionSearchEngine::XMLSearch/AppendQueryResults(...)/..."; may be empty.
    const QString& Source() const { return mSource; }
    /// The text for the user (the error report puts "Sorry, " before it); SQL errors keep their
    /// native code (SQLSTATE) in it.
    const QString& Description() const { return mDescription; }

    /// The same error with prefix put before its source ("Class::Procedure/" + source).
    Error WithSourcePrefix(const QString& prefix) const {
        return {mNumber, prefix + mSource, mDescription};
    }

    /// "number (source): description", for logs and test failures.
    QString ToString() const {
        return QStringLiteral("%1 (%2): %3").arg(mNumber).arg(mSource, mDescription);
    }

    /// The description as UTF-8, for code that catches std::exception.
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    int32_t mNumber;
    QString mSource;
    QString mDescription;
    std::string mWhat;
};

}  // namespace qvsearch
