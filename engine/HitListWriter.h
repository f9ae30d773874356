#pragma once

#include <QString>
#include <cstdint>

#include "engine/SearchContext.h"

namespace qvsearch {

class IQVCommand;

// Writes the hits of one search into the session's rows of ELN_hit_lists, combined with the
// previous hits as the join type says: converts the previous hits to the search's level when
// the join needs it, copies them into the connection's scratch table ELN_hit_lists_2, and runs
// the final INSERT. The scratch table is a TEMP table private to the connection; it is emptied
// before and after every search.
//
// Everything runs as one hit-list write of the host connection (IQVConnection::WriteHitList): when
// any statement fails, or the join type is unknown, the session's hit list is left exactly as it
// was.
class HitListWriter {
public:
    explicit HitListWriter(const SearchContext& context);

    // statement: the search's statement (SearchStatement), not empty. command: the command the
    // cells added their parameters to; the final INSERT runs through it when it holds any.
    // status is set to the step in progress, for error sources.
    void Write(const QString& statement, IQVCommand& command, QString& status) const;

private:
    void ConvertLevel() const;
    // How many of the session's rows are of the other level than the search's.
    int64_t OtherLevelRows() const;
    // The live sections of the scratch table's collections that the access view grants to the
    // user: collection hits expanded for a section-level join. A section search finds only
    // sections the user may see, and the expansion keeps to the same rule, so that a section
    // hit list never holds a section of a collection the user has no grant for. Like the
    // section search's own statement, it joins the view and so relies on the view listing a
    // collection once per grantee.
    QString VisibleScratchSections() const;
    // Writes the new hit list from statement as the join type says, setting the session's
    // previous hits aside in the scratch table where the join needs them. The statement that
    // holds the search's statement runs through command.
    void Join(const QString& statement, IQVCommand& command) const;
    // Refine: the previous hits (collections, or sections for a section refine of a section
    // search) that statement finds again.
    void Refine(const QString& statement, IQVCommand& command) const;
    // Exclude: what statement finds, without the previous hits.
    QString SetAsideAndExclude(const QString& statement) const;
    // Add: what statement finds beside the previous hits, which stay (nothing is set aside).
    QString AddStatement(const QString& statement) const;
    // Remove: the previous hits that statement does not find.
    QString SetAsideAndRemove(const QString& statement) const;
    void CopyPrevious(bool grouped) const;
    void ClearSession() const;
    void ClearScratch() const;
    // Tells the connection that the statement just run inserted the whole new hit list
    // (IQVConnection::HitListInserted).
    void Inserted(bool sections) const;
    void RunFinal(const QString& finalStatement, IQVCommand& command) const;

    const SearchContext& mContext;
    const QString mSession;
};

}  // namespace qvsearch
