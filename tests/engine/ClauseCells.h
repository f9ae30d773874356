#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

#include "cells/CollectionRowCondition.h"
#include "qvsearch/Error.h"
#include "qvsearch/IQVDatabase.h"
#include "qvsearch/IQVSectionCell.h"

namespace qvsearch::test {

// Test cells with a fixed SELECT, standing for the criteria cells of a form. A cell may add a
// parameter to the search's command, as real cells do with their targets.

// A collection-level cell: its SELECT yields collection keys ("" sets no condition).
class FixedCollectionCell : public IQVCollectionQueryCell {
public:
    explicit FixedCollectionCell(QString clause) : mClause(std::move(clause)) {}
    // Adds the parameter name = value to the command when asked.
    FixedCollectionCell(QString clause, QString name, QVariant value)
        : mClause(std::move(clause)),
          mParameter(std::make_pair(std::move(name), std::move(value))) {}

    QString TypeName() const override { return QStringLiteral("FixedCollectionCell"); }
    void SetClause(IQVCommand& command, QString& clause) override {
        if (mParameter) {
            command.AddParameter(mParameter->first, kParamInteger, 4, mParameter->second);
        }
        clause = mClause;
    }

private:
    const QString mClause;
    const std::optional<std::pair<QString, QVariant>> mParameter;
};

// A collection-level cell of the component's kind that also gives its criterion as a condition
// on the searched row: the condition must select the same collections as the clause.
class FixedRowCell : public IQVCollectionQueryCell, public CollectionRowCondition {
public:
    FixedRowCell(QString clause, QString columnCondition)
        : mClause(std::move(clause)), mColumnCondition(std::move(columnCondition)) {}

    QString TypeName() const override { return QStringLiteral("FixedRowCell"); }
    void SetClause(IQVCommand& /*command*/, QString& clause) override { clause = mClause; }
    // columnCondition with its column qualified by row.
    QString RowCondition(const QString& row) override {
        return row + QLatin1Char('.') + mColumnCondition;
    }

private:
    const QString mClause;
    const QString mColumnCondition;
};

// A section-level cell of the host: its SELECT yields section keys.
class FixedSectionCell : public IQVSectionQueryCell {
public:
    explicit FixedSectionCell(QString clause) : mClause(std::move(clause)) {}

    QString TypeName() const override { return QStringLiteral("FixedSectionCell"); }
    void SetClause(IQVCommand& /*command*/, QString& clause) override { clause = mClause; }

private:
    const QString mClause;
};

// A collection-level cell whose SetClause fails with the given error.
class FailingCell : public IQVCollectionQueryCell {
public:
    explicit FailingCell(Error error) : mError(std::move(error)) {}

    QString TypeName() const override { return QStringLiteral("FailingCell"); }
    void SetClause(IQVCommand& /*command*/, QString& /*clause*/) override { throw mError; }

private:
    const Error mError;
};

// An object of a form cell that is no criterion at all (a plain text cell, say).
class PlainCell : public IQVUnknown {
public:
    QString TypeName() const override { return QStringLiteral("PlainCell"); }
};

}  // namespace qvsearch::test
