#include "qvsearch/SqlDialect.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace qvsearch {

namespace {

enum class TokenKind { kSpace, kWord, kString, kQuotedName, kPunct };

struct Token {
    TokenKind kind;
    QString text;
};

bool IsWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Splits SQL text into tokens; comments count as space. Concatenating the token texts gives the
// input back unchanged.
std::vector<Token> Tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        qsizetype j = i + 1;
        TokenKind kind = TokenKind::kPunct;
        if (c.isSpace()) {
            while (j < n && sql[j].isSpace()) ++j;
            kind = TokenKind::kSpace;
        } else if (c == QLatin1Char('-') && j < n && sql[j] == QLatin1Char('-')) {
            while (j < n && sql[j] != QLatin1Char('\n')) ++j;
            kind = TokenKind::kSpace;
        } else if (c == QLatin1Char('/') && j < n && sql[j] == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), j + 1);
            j = end < 0 ? n : end + 2;
            kind = TokenKind::kSpace;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote inside is written twice; an unterminated literal runs to the end.
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            kind = c == QLatin1Char('\'') ? TokenKind::kString : TokenKind::kQuotedName;
        } else if (IsWordChar(c)) {
            while (j < n && IsWordChar(sql[j])) ++j;
            kind = TokenKind::kWord;
        }
        tokens.push_back({kind, sql.mid(i, j - i)});
        i = j;
    }
    return tokens;
}

// A token, or a parenthesised group of nodes.
struct Node {
    Token token;
    bool isGroup = false;
    bool closed = true;  // false when the text ends before the group's ")"
    std::vector<Node> children;
};

bool IsPunct(const Token& token, char c) {
    return token.kind == TokenKind::kPunct && token.text.size() == 1 &&
           token.text[0] == QLatin1Char(c);
}

// Groups the tokens by parentheses. A ")" without its "(" stays a plain token.
std::vector<Node> Parse(const std::vector<Token>& tokens, std::size_t& pos, bool nested,
                        bool& closed) {
    std::vector<Node> nodes;
    while (pos < tokens.size()) {
        const Token& token = tokens[pos];
        if (IsPunct(token, '(')) {
            ++pos;
            Node group;
            group.isGroup = true;
            group.children = Parse(tokens, pos, true, group.closed);
            nodes.push_back(std::move(group));
            continue;
        }
        if (nested && IsPunct(token, ')')) {
            ++pos;
            closed = true;
            return nodes;
        }
        nodes.push_back(Node{token, false, true, {}});
        ++pos;
    }
    closed = !nested;
    return nodes;
}

bool IsWord(const Node& node, const char* word) {
    return !node.isGroup && node.token.kind == TokenKind::kWord &&
           node.token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool IsSetOperator(const Node& node) {
    return IsWord(node, "UNION") || IsWord(node, "INTERSECT") || IsWord(node, "EXCEPT") ||
           IsWord(node, "MINUS");
}

bool IsSignificant(const Node& node) {
    return node.isGroup || node.token.kind != TokenKind::kSpace;
}

// A parenthesised query: its first significant member is SELECT or is itself a parenthesised
// query ("((SELECT a) UNION SELECT b)").
bool IsQueryGroup(const Node& node) {
    if (!node.isGroup) return false;
    for (const Node& child : node.children) {
        if (!IsSignificant(child)) continue;
        return IsWord(child, "SELECT") || IsQueryGroup(child);
    }
    return false;
}

struct Context {
    bool compoundMember = false;  // the sequence is a query that is an operand of a compound
    bool inList = false;          // the sequence is the list of an IN
};

class Translator {
public:
    explicit Translator(SqlBackend backend) : mBackend(backend) {}

    QString Render(const std::vector<Node>& seq, const Context& context) {
        std::vector<std::size_t> sig;
        for (std::size_t i = 0; i < seq.size(); ++i) {
            if (IsSignificant(seq[i])) sig.push_back(i);
        }
        bool compound = context.compoundMember;
        for (const std::size_t i : sig) compound = compound || IsSetOperator(seq[i]);

        QString out;
        std::vector<bool> escapeAfter(seq.size(), false);
        std::size_t k = 0;  // position of seq[i] in sig when seq[i] is significant
        for (std::size_t i = 0; i < seq.size(); ++i) {
            const Node& node = seq[i];
            if (!IsSignificant(node)) {
                out += node.token.text;
                continue;
            }
            const bool hasNext = k + 1 < sig.size();
            if (node.isGroup) {
                out += RenderGroup(seq, sig, k, context);
            } else if (IsWord(node, "MINUS")) {
                out += QStringLiteral("EXCEPT");
            } else if (mBackend == SqlBackend::kPostgres && IsWord(node, "NULL") && compound &&
                       IsSelectItem(seq, sig, k)) {
                out += QStringLiteral("CAST(NULL AS INTEGER)");
            } else {
                out += node.token.text;
                if (mBackend == SqlBackend::kPostgres && IsWord(node, "LIKE") && hasNext) {
                    const std::optional<std::size_t> end = LikeOperandEnd(seq, sig, k + 1);
                    if (end) escapeAfter[*end] = true;
                }
            }
            if (escapeAfter[i]) out += QStringLiteral(" ESCAPE ''");
            ++k;
        }
        return out;
    }

private:
    QString RenderGroup(const std::vector<Node>& seq, const std::vector<std::size_t>& sig,
                        std::size_t k, const Context& context) {
        const Node& node = seq[sig[k]];
        const Node* prev = k > 0 ? &seq[sig[k - 1]] : nullptr;
        const Node* next = k + 1 < sig.size() ? &seq[sig[k + 1]] : nullptr;
        const bool query = IsQueryGroup(node);
        const bool insertSource = IsInsertSource(seq, sig, k);
        // A compound operand starts an operand: it follows a set operator, or it opens the
        // sequence (or the INSERT source) and a set operator follows it. "x IN (...) UNION" and
        // "x = (SELECT ...) UNION" are expressions, not operands.
        const bool operand =
            (prev != nullptr && IsSetOperator(*prev)) ||
            (next != nullptr && IsSetOperator(*next) && (prev == nullptr || insertSource));
        const bool onlyMember = sig.size() == 1;

        Context inner;
        inner.compoundMember = query && (operand || (context.compoundMember && onlyMember));
        inner.inList = prev != nullptr && IsWord(*prev, "IN");

        const bool wrap = mBackend == SqlBackend::kSqlite && query &&
                          (operand || insertSource || (context.inList && onlyMember));
        if (wrap) {
            const int alias = ++mAliasCount;
            return QStringLiteral("SELECT * FROM (") + Render(node.children, inner) +
                   QStringLiteral(") AS s") + QString::number(alias);
        }
        return QStringLiteral("(") + Render(node.children, inner) +
               (node.closed ? QStringLiteral(")") : QString());
    }

    // INSERT INTO name (SELECT ...) or INSERT INTO name (columns) (SELECT ...).
    static bool IsInsertSource(const std::vector<Node>& seq, const std::vector<std::size_t>& sig,
                               std::size_t k) {
        std::size_t j = k;
        if (j > 0 && seq[sig[j - 1]].isGroup) --j;
        // The table name: word, or word.word.
        if (j == 0 || seq[sig[j - 1]].isGroup || seq[sig[j - 1]].token.kind == TokenKind::kPunct)
            return false;
        --j;
        while (j >= 2 && IsPunct(seq[sig[j - 1]].token, '.') && !seq[sig[j - 2]].isGroup) j -= 2;
        return j > 0 && IsWord(seq[sig[j - 1]], "INTO");
    }

    // A NULL standing alone as an item of a select list.
    static bool IsSelectItem(const std::vector<Node>& seq, const std::vector<std::size_t>& sig,
                             std::size_t k) {
        const Node* next = k + 1 < sig.size() ? &seq[sig[k + 1]] : nullptr;
        const bool endsItem = next == nullptr || IsPunct(next->token, ',') ||
                              IsWord(*next, "FROM") || IsSetOperator(*next);
        if (!endsItem || k == 0) return false;
        const Node& prev = seq[sig[k - 1]];
        if (!IsPunct(prev.token, ',') && !IsWord(prev, "SELECT") && !IsWord(prev, "DISTINCT") &&
            !IsWord(prev, "ALL")) {
            return false;
        }
        // The nearest clause keyword before it must be SELECT.
        for (std::size_t j = k; j-- > 0;) {
            const Node& before = seq[sig[j]];
            if (IsWord(before, "SELECT")) return true;
            if (IsWord(before, "FROM") || IsWord(before, "WHERE") || IsWord(before, "GROUP") ||
                IsWord(before, "ORDER") || IsWord(before, "HAVING") || IsWord(before, "SET") ||
                IsWord(before, "VALUES") || IsWord(before, "ON") || IsSetOperator(before)) {
                return false;
            }
        }
        return false;
    }

    // The index in seq of the last node of a LIKE pattern that is a string literal or a
    // parameter marker (":name"), when no ESCAPE follows it and no operator continues it.
    static std::optional<std::size_t> LikeOperandEnd(const std::vector<Node>& seq,
                                                     const std::vector<std::size_t>& sig,
                                                     std::size_t k) {
        std::size_t last = k;
        const Node& first = seq[sig[k]];
        if (first.isGroup) return std::nullopt;
        if (first.token.kind == TokenKind::kString) {
            last = k;
        } else if (IsPunct(first.token, ':') && k + 1 < sig.size() && sig[k + 1] == sig[k] + 1 &&
                   !seq[sig[k + 1]].isGroup && seq[sig[k + 1]].token.kind == TokenKind::kWord) {
            last = k + 1;
        } else if (IsPunct(first.token, '?')) {
            last = k;
        } else {
            return std::nullopt;
        }
        if (last + 1 < sig.size()) {
            const Node& after = seq[sig[last + 1]];
            if (IsWord(after, "ESCAPE")) return std::nullopt;
            if (!after.isGroup && after.token.kind == TokenKind::kPunct &&
                !IsPunct(after.token, ',') && !IsPunct(after.token, ';') &&
                !IsPunct(after.token, ')')) {
                return std::nullopt;  // "'a' || 'b'" and the like: an expression goes on
            }
        }
        return sig[last];
    }

    SqlBackend mBackend;
    int mAliasCount = 0;
};

}  // namespace

QString SqlDialect::Translate(const QString& canonical) const {
    const std::vector<Token> tokens = Tokenize(canonical);
    std::size_t pos = 0;
    bool closed = true;
    const std::vector<Node> nodes = Parse(tokens, pos, false, closed);
    Translator translator(mBackend);
    return translator.Render(nodes, Context{});
}

}  // namespace qvsearch
