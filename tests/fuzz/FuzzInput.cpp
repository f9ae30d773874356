/*
 * Builds fuzz inputs reproducibly from a seed. FuzzPlan reads the seed, the iteration count and an
 * optional single input from the environment. It derives one seed per input from the seed, target,
 * variant and index, and prints the line that reruns an input. Mutator draws from mRandom to
 * corrupt a valid XML document in one to three rounds of byte edits, pugixml tree edits or a
 * re-encoding, and it also mutates single string values. Each edit appends a bracketed note to
 * description, and Shown renders raw bytes for the reports.
 */
#include "fuzz/FuzzInput.h"

#include <pugixml.hpp>
#include <sstream>

namespace qvsearch::fuzz {

namespace {

// Returns fallback when the variable is unset or not an integer, since
// qEnvironmentVariableIntValue then leaves ok false; a set value of 0 is kept.
int EnvironmentNumber(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// Scrambles a 64-bit value with an addition and two shift-xor-multiply steps; unsigned arithmetic
// wraps, so every input value is defined.
uint64_t Mix(uint64_t value) {
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

// Element and attribute names the documents use, so that renamed nodes are often meaningful.
const std::vector<const char*> kNames = {
    "search",
    "saveSearchResults",
    "getData",
    "save",
    "saveObject",
    "object",
    "data",
    "section",
    "field",
    "tag",
    "key",
    "joinType",
    "value",
    "collectionQuery",
    "stateQuery",
    "collectionTypeQuery",
    "unannotated",
    "cTypeDomainField",
    "collectionType",
    "searchForm",
    "title",
    "engine",
    "type",
    "name",
    "isNameSearch",
    "nameComparison",
    "nameTarget",
    "isSearch",
    "targetName",
    "targetDate",
    "timeZoneBias",
    "targetCollectionType",
    "collectionSearchEngine",
    "version",
    "x",
    "result",
};

// Collects every element under node, in document order and without recursion. It goes down to the
// first child while there is one; otherwise it climbs until an ancestor has a next sibling, and it
// stops once the climb returns to node. Called on a document, the document node itself is skipped
// because it is not an element.
void Elements(pugi::xml_node node, std::vector<pugi::xml_node>& out) {
    // Iterative: the documents may be nested deep already.
    for (pugi::xml_node current = node; current;) {
        if (current.type() == pugi::node_element) out.push_back(current);
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        while (current && current != node && !current.next_sibling()) current = current.parent();
        if (!current || current == node) break;
        current = current.next_sibling();
    }
}

// Writes with no indentation and no XML declaration, so only the mutated tree itself reaches the
// target.
QByteArray Printed(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return QByteArray::fromStdString(out.str());
}

}  // namespace

FuzzPlan FuzzPlan::For(int normalCount, std::string variant) {
    FuzzPlan plan;
    plan.variant = std::move(variant);
    plan.seed = static_cast<uint64_t>(EnvironmentNumber("QVSEARCH_FUZZ_SEED", 1));
    plan.count = EnvironmentNumber("QVSEARCH_FUZZ_ITERATIONS", normalCount);
    const int only = EnvironmentNumber("QVSEARCH_FUZZ_INPUT", -1);
    // With QVSEARCH_FUZZ_INPUT=17, first becomes 17 and count 18, so count works as one past the
    // last index. InputSeed does not read first or count, so input 17 gets the same seed as in a
    // full run.
    if (only >= 0) {
        plan.first = only;
        plan.count = only + 1;
    }
    return plan;
}

// Folds the seed, each byte of target, each byte of variant and then index through Mix, in that
// order. Targets and variants that share a seed therefore get different seeds, and one index
// always yields the same value.
uint64_t FuzzPlan::InputSeed(const char* target, int index) const {
    uint64_t value = Mix(seed);
    for (const char* c = target; *c; ++c) value = Mix(value ^ static_cast<unsigned char>(*c));
    for (const char c : variant) value = Mix(value ^ static_cast<unsigned char>(c));
    return Mix(value ^ static_cast<uint64_t>(index));
}

// Only seed and index appear in the line; target and variant are not part of it.
QString FuzzPlan::Rerun(int index) const {
    return QStringLiteral("rerun: QVSEARCH_FUZZ_SEED=%1 QVSEARCH_FUZZ_INPUT=%2")
        .arg(seed)
        .arg(index);
}

// Built on the first call and returned by reference. MutateValue also draws from it directly,
// which leaves out the huge strings that AwkwardValue can return.
const std::vector<QString>& Mutator::AwkwardValues() {
    static const std::vector<QString> values = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("-1"),
        QStringLiteral("0"),
        QStringLiteral("-0"),
        QStringLiteral("7"),
        QStringLiteral("2147483647"),
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("99999999999999999999999999"),
        QStringLiteral("1e309"),
        QStringLiteral("NaN"),
        QStringLiteral("inf"),
        QStringLiteral("0x1F"),
        QStringLiteral("1.5"),
        QStringLiteral("+7"),
        QStringLiteral(" 3 "),
        QStringLiteral("abc"),
        QStringLiteral("true"),
        QStringLiteral("FALSE"),
        QStringLiteral("yes"),
        QStringLiteral("-"),
        QStringLiteral("32767"),
        QStringLiteral("32768"),
        QStringLiteral("-32769"),
        QStringLiteral("1441"),
        QStringLiteral("-100000"),
        QStringLiteral("9999-12-31 23:59:59"),
        QStringLiteral("0000-00-00 00:00:00"),
        QStringLiteral("0001-01-01 00:00:00"),
        QStringLiteral("1899-12-30 00:00:00"),
        QStringLiteral("1970-01-01 00:00:00"),
        QStringLiteral("2024-02-30 00:00:00"),
        QStringLiteral("2024-13-45 25:61:61"),
        QStringLiteral("2024-06-30"),
        QStringLiteral("2024-06-30T12:00:00Z"),
        QStringLiteral("-2024-06-30 00:00:00"),
        QStringLiteral("contains"),
        QStringLiteral("is before"),
        QStringLiteral("IS"),
        QStringLiteral("'; DROP TABLE eln_collections; --"),
        QStringLiteral("x' OR '1'='1"),
        QStringLiteral("%"),
        QStringLiteral("_"),
        QStringLiteral("\\"),
        QStringLiteral(":sesKey"),
        QStringLiteral("?"),
        QStringLiteral("$1"),
        QStringLiteral("/*"),
        QStringLiteral("\u202e\u05e9\u05dc\u05d5\u05dd"),
        QStringLiteral("ünïcødé 🧪"),
        QStringLiteral("\t\r\n"),
        QString(QChar(0x01)) + QChar(0x1f),
        QString(300, QLatin1Char('A')),
    };
    return values;
}

QString Mutator::AwkwardValue() {
    // The huge string repeats one character, either 'x' or 'é', which takes two bytes in UTF-8, so
    // one length can give two byte sizes.
    if (mRandom.Chance(8)) {
        // Huge: a hundred thousand to a million characters.
        return QString(static_cast<qsizetype>(mRandom.Int(100'000, 1'000'000)),
                       QChar(static_cast<char16_t>(mRandom.Chance(50) ? u'x' : u'\u00e9')));
    }
    return mRandom.Pick(AwkwardValues());
}

// Each round edits the previous round's output, so a tree edit may follow a byte edit; MutateTree
// falls back to a byte edit if the bytes no longer parse. Kinds 0 to 2 edit bytes, 3 to 8 edit the
// tree, and 9 re-encodes.
QByteArray Mutator::MutateXml(const QByteArray& valid, QString& description) {
    QByteArray result = valid;
    const int64_t rounds = mRandom.Int(1, 3);
    for (int64_t round = 0; round < rounds; ++round) {
        const int64_t kind = mRandom.Int(0, 9);
        if (kind < 3) {
            result = MutateBytes(result, description);
        } else if (kind < 9) {
            result = MutateTree(result, description);
        } else {
            result = Reencode(result, description);
            break;  // another round would mostly break the encoding again
        }
    }
    return result;
}

QByteArray Mutator::MutateBytes(QByteArray bytes, QString& description) {
    // at() needs at least one byte to pick from, so empty input comes back unchanged with a
    // marker.
    if (bytes.isEmpty()) {
        description += QStringLiteral("[empty] ");
        return bytes;
    }
    // Draws a fresh position below the current size at each call, so two uses within one case may
    // land in different places.
    const auto at = [&] {
        return static_cast<qsizetype>(mRandom.Index(static_cast<size_t>(bytes.size())));
    };
    switch (mRandom.Int(0, 5)) {
        case 0: {
            // Each flip toggles one of the eight bits of a randomly chosen byte; the same bit may
            // be picked twice, and the second flip undoes the first.
            const int64_t flips = mRandom.Int(1, 8);
            for (int64_t i = 0; i < flips; ++i) {
                const qsizetype position = at();
                bytes[position] = static_cast<char>(bytes[position] ^ (1 << mRandom.Int(0, 7)));
            }
            description += QStringLiteral("[%1 bits flipped] ").arg(flips);
            break;
        }
        case 1: {
            static const char special[] = {'\0', '\xff', '<', '>', '"',
                                           '&',  '\'',   '/', '=', '\x80'};
            const qsizetype position = at();
            bytes[position] = special[mRandom.Index(sizeof special)];
            description += QStringLiteral("[byte %1 replaced] ").arg(position);
            break;
        }
        case 2: {
            // The cut point lies below the size, so at least the last byte goes, and position 0
            // empties the input.
            const qsizetype length = at();
            bytes.truncate(length);
            description += QStringLiteral("[truncated to %1 bytes] ").arg(length);
            break;
        }
        case 3: {
            const qsizetype from = at();
            // The length is clamped to what follows from. With 10 bytes, from 7 and a draw of 30,
            // 3 bytes are copied, and they are inserted at a second random position.
            const qsizetype length = std::min<qsizetype>(bytes.size() - from, mRandom.Int(1, 40));
            bytes.insert(at(), bytes.mid(from, length));
            description += QStringLiteral("[%1 bytes duplicated] ").arg(length);
            break;
        }
        case 4: {
            const qsizetype from = at();
            // The same clamp applies: with 10 bytes, from 7 and a draw of 30, bytes 7 to 9 are
            // removed.
            const qsizetype length = std::min<qsizetype>(bytes.size() - from, mRandom.Int(1, 40));
            bytes.remove(from, length);
            description += QStringLiteral("[%1 bytes cut] ").arg(length);
            break;
        }
        default: {
            static const std::vector<QByteArray> chunks = {
                QByteArray("\xc0\xaf", 2),
                QByteArray("\xed\xa0\x80", 3),
                QByteArray("\xff\xfe", 2),
                QByteArray("\xe9", 1),
                QByteArray("\0", 1),
                QByteArray("]]>"),
                QByteArray("<!--"),
                QByteArray("&#0;"),
                QByteArray("&#xD800;"),
                QByteArray("&undefined;"),
                QByteArray("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\">]>"),
                QByteArray("<?xml version=\"1.0\"?>"),
            };
            const QByteArray& chunk = mRandom.Pick(chunks);
            bytes.insert(at(), chunk);
            // The chunk is noted in hex because it may hold bytes that do not print.
            description +=
                QStringLiteral("[bytes inserted: %1] ").arg(QString::fromLatin1(chunk.toHex()));
            break;
        }
    }
    return bytes;
}

QByteArray Mutator::MutateTree(const QByteArray& valid, QString& description) {
    pugi::xml_document document;
    // Bytes that no longer parse, for example after an earlier byte round, get a byte edit
    // instead.
    if (!document.load_buffer(valid.constData(), static_cast<size_t>(valid.size()))) {
        return MutateBytes(valid, description);
    }
    std::vector<pugi::xml_node> elements;
    Elements(document, elements);
    if (elements.empty()) return MutateBytes(valid, description);
    pugi::xml_node element = mRandom.Pick(elements);
    std::vector<pugi::xml_attribute> attributes;
    for (pugi::xml_attribute attribute : element.attributes()) attributes.push_back(attribute);
    // The name is copied now because deleting or renaming the element later would change or free
    // the text that element.name() points to.
    const QString where = QString::fromUtf8(element.name());

    // A case that cannot apply falls through to the next. On a root element with no attributes,
    // case 0 fails because the root's parent is the document, then 1, 2 and 3 fail too, and the
    // edit lands in 4, which always applies.
    switch (mRandom.Int(0, 11)) {
        case 0:
            if (element.parent() != document) {
                element.parent().remove_child(element);
                description += QStringLiteral("[<%1> deleted] ").arg(where);
                break;
            }
            [[fallthrough]];
        case 1:
            if (!attributes.empty()) {
                const pugi::xml_attribute attribute = mRandom.Pick(attributes);
                // The note is built before removal, since the attribute's name is gone once
                // remove_attribute has run.
                description += QStringLiteral("[%1/@%2 deleted] ").arg(where, attribute.name());
                element.remove_attribute(attribute);
                break;
            }
            [[fallthrough]];
        case 2:
            if (element.parent() != document) {
                // Inserts a deep copy of the element directly after it, under the same parent.
                element.parent().insert_copy_after(element, element);
                description += QStringLiteral("[<%1> duplicated] ").arg(where);
                break;
            }
            [[fallthrough]];
        case 3:
            if (!attributes.empty()) {
                const pugi::xml_attribute attribute = mRandom.Pick(attributes);
                element.append_attribute(attribute.name())
                    .set_value(mRandom.Chance(50) ? attribute.value()
                                                  : AwkwardValue().toUtf8().constData());
                description += QStringLiteral("[%1/@%2 duplicated] ").arg(where, attribute.name());
                break;
            }
            [[fallthrough]];
        case 4: {
            const char* name = mRandom.Pick(kNames);
            if (!attributes.empty() && mRandom.Chance(50)) {
                pugi::xml_attribute attribute = mRandom.Pick(attributes);
                // The note is built before set_name so that it shows the old name.
                description +=
                    QStringLiteral("[%1/@%2 renamed %3] ").arg(where, attribute.name(), name);
                attribute.set_name(name);
            } else {
                element.set_name(name);
                description += QStringLiteral("[<%1> renamed %2] ").arg(where, name);
            }
            break;
        }
        case 5:
        case 6:
            if (!attributes.empty()) {
                pugi::xml_attribute attribute = mRandom.Pick(attributes);
                const QString value = AwkwardValue();
                attribute.set_value(value.toUtf8().constData());
                // A long value is shown cut to 40 characters, followed by its full length in
                // parentheses.
                description +=
                    QStringLiteral("[%1/@%2=\"%3%4\"] ")
                        .arg(where, attribute.name(), value.left(40))
                        .arg(value.size() > 40 ? QStringLiteral("... (%1)").arg(value.size())
                                               : QString());
                break;
            }
            [[fallthrough]];
        case 7:
            if (attributes.size() >= 2) {
                pugi::xml_attribute a = mRandom.Pick(attributes);
                pugi::xml_attribute b = mRandom.Pick(attributes);
                // The value is copied first because a.value() points into storage that set_value
                // replaces; when a and b are the same attribute, the value stays as it was.
                const std::string value = a.value();
                a.set_value(b.value());
                b.set_value(value.c_str());
                description +=
                    QStringLiteral("[%1/@%2 and @%3 swapped] ").arg(where, a.name(), b.name());
                break;
            }
            [[fallthrough]];
        case 8: {
            // Nested deep: a chain of elements around the element's children.
            const int64_t depth = mRandom.Pick(std::vector<int64_t>{50, 2'000, 20'000, 100'000});
            // The chain starts as the element's first child and grows to depth links. Every
            // sibling after it, meaning every original child, then moves into the innermost link,
            // so the old content ends up depth levels further down.
            pugi::xml_node chain = element.prepend_child(mRandom.Pick(kNames));
            pugi::xml_node innermost = chain;
            for (int64_t i = 1; i < depth; ++i)
                innermost = innermost.append_child(mRandom.Pick(kNames));
            while (chain.next_sibling()) innermost.append_move(chain.next_sibling());
            description += QStringLiteral("[<%1> nested %2 deep] ").arg(where).arg(depth);
            break;
        }
        case 9: {
            const QString text = AwkwardValue();
            element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
            description +=
                QStringLiteral("[text of %1 characters in <%2>] ").arg(text.size()).arg(where);
            break;
        }
        case 10: {
            pugi::xml_node other = mRandom.Pick(elements);
            bool inside = false;
            // inside holds when element is other or one of its ancestors; moving it under other
            // would then put a node inside itself. That case, and moving the root, fall through to
            // an addition instead.
            for (pugi::xml_node up = other; up; up = up.parent()) inside = inside || up == element;
            if (element.parent() != document && !inside) {
                other.append_move(element);
                description += QStringLiteral("[<%1> moved under <%2>] ").arg(where, other.name());
                break;
            }
            [[fallthrough]];
        }
        default: {
            const char* name = mRandom.Pick(kNames);
            // Half the time an attribute with an awkward value is added; otherwise a new child
            // element is added carrying one such attribute.
            if (mRandom.Chance(50)) {
                element.append_attribute(name).set_value(AwkwardValue().toUtf8().constData());
                description += QStringLiteral("[%1/@%2 added] ").arg(where, name);
            } else {
                pugi::xml_node child = element.append_child(name);
                child.append_attribute(mRandom.Pick(kNames))
                    .set_value(AwkwardValue().toUtf8().constData());
                description += QStringLiteral("[<%1> added in <%2>] ").arg(name, where);
            }
            break;
        }
    }
    return Printed(document);
}

QByteArray Mutator::Reencode(const QByteArray& valid, QString& description) {
    // Decodes the bytes as UTF-8 first; cases 0 and 1 emit this string's UTF-16 code units.
    const QString text = QString::fromUtf8(valid);
    switch (mRandom.Int(0, 5)) {
        case 0: {
            QByteArray bytes("\xff\xfe", 2);
            // Appends two bytes per UTF-16 code unit, taken straight from the string's storage,
            // after the mark.
            bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
            description += QStringLiteral("[UTF-16LE with BOM] ");
            return bytes;
        }
        case 1: {
            QByteArray bytes;
            for (const QChar c : text) {
                // Writes the high byte of each code unit first, with no mark in front.
                bytes.append(static_cast<char>(c.unicode() >> 8));
                bytes.append(static_cast<char>(c.unicode() & 0xff));
            }
            description += QStringLiteral("[UTF-16BE without BOM] ");
            return bytes;
        }
        case 2:
            description += QStringLiteral("[declared ISO-8859-1, UTF-8 inside] ");
            // Keeps the Latin-1 declaration but inserts a fixed run of non-ASCII bytes after every
            // double quote in the document.
            return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
                   QByteArray(valid).replace("\"",
                                             "\"\xc3\xa9\xe2\x80\xae"
                                             "x");
        case 3:
            description += QStringLiteral("[declared UTF-16, UTF-8 inside] ");
            return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?>") + valid;
        case 4: {
            description += QStringLiteral("[Latin-1 bytes in values] ");
            QByteArray bytes = valid;
            // The bytes follow each =", so they open every attribute value that is written with
            // double quotes.
            return bytes.replace("=\"", "=\"\xe9\xfc\xb5");
        }
        default:
            description += QStringLiteral("[UTF-8 BOM, declared encoding bogus] ");
            // The UTF-8 byte order mark comes first, then a declaration naming an encoding, then
            // the unchanged document.
            return QByteArray("\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"x-none\"?>") + valid;
    }
}

QString Mutator::MutateValue(const QString& valid, QString& description) {
    QString value = valid;
    // One or two rounds, each working on the previous round's result.
    const int64_t rounds = mRandom.Int(1, 2);
    for (int64_t round = 0; round < rounds; ++round) {
        switch (mRandom.Int(0, 7)) {
            case 0:
                if (!value.isEmpty()) {
                    const qsizetype position =
                        static_cast<qsizetype>(mRandom.Index(static_cast<size_t>(value.size())));
                    // Flips one of the low seven bits of a UTF-16 unit; a unit that becomes NUL is
                    // set to '@' instead.
                    value[position] = QChar(static_cast<char16_t>(value[position].unicode() ^
                                                                  (1u << mRandom.Int(0, 6))));
                    if (value[position].isNull()) value[position] = QLatin1Char('@');
                    description += QStringLiteral("[flipped] ");
                    break;
                }
                [[fallthrough]];
            case 1:
                // Keeps a random prefix, from empty up to the whole value; an empty value also
                // ends up here from case 0.
                value.truncate(static_cast<qsizetype>(mRandom.Int(0, value.size())));
                description += QStringLiteral("[truncated] ");
                break;
            case 2:
            case 3: {
                QString awkward = AwkwardValue();
                value = awkward;
                description += QStringLiteral("[replaced] ");
                break;
            }
            case 4: {
                const qsizetype colon = value.indexOf(QLatin1Char(':'));
                QString awkward = mRandom.Pick(AwkwardValues());
                // For "key:5", this gives either "key:" followed by an awkward value, or an
                // awkward value followed by ":key:5"; a value with no colon always takes the
                // second form.
                value = colon >= 0 && mRandom.Chance(50) ? value.left(colon + 1) + awkward
                                                         : awkward + QLatin1Char(':') + value;
                description += QStringLiteral("[around the colon] ");
                break;
            }
            case 5:
                // Doubling in both rounds quadruples the length; the truncation below still bounds
                // it.
                value = value + value;
                description += QStringLiteral("[doubled] ");
                break;
            case 6:
                value = QStringLiteral("--") + value;
                description += QStringLiteral("[dashes] ");
                break;
            default:
                value.insert(static_cast<qsizetype>(mRandom.Int(0, value.size())),
                             mRandom.Pick(AwkwardValues()));
                description += QStringLiteral("[inserted] ");
                break;
        }
    }
    // No NUL survives, whether it came from valid or from a mutation; a command-line argument
    // cannot carry one.
    value.remove(QChar(0));
    // One argument of a command line holds at most 128 KiB (in UTF-8, up to 4 bytes a
    // character).
    value.truncate(20'000);
    return value;
}

// Keeps printable ASCII from 0x20 to 0x7e and writes every other byte as \x with two hex digits.
// For example, "a", a newline and "b" show as a\x0ab.
QString Shown(const QByteArray& input, int limit) {
    QString shown;
    const qsizetype size = std::min<qsizetype>(input.size(), limit);
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(input[i]);
        if (byte < 0x20 || byte >= 0x7f) {
            shown += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
        } else {
            shown += QLatin1Char(static_cast<char>(byte));
        }
    }
    // Past limit, the text stops and gives the input's full byte count, as in "... (5000 bytes)".
    if (input.size() > limit) shown += QStringLiteral("... (%1 bytes)").arg(input.size());
    return shown;
}

}  // namespace qvsearch::fuzz
