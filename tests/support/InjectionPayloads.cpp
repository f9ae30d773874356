#include "support/InjectionPayloads.h"

namespace qvsearch::test {

// NUL cannot travel in XML or on a command line; it is tried where a program can
// hand it over (a cell's own properties) and must then give the model's answer or an error.
std::vector<QString> InjectionPayloads() {
    std::vector<QString> payloads;
    for (const char* text : {
             "'",
             "''",
             "\"",
             "O'Brien",
             "--",
             "x' --",
             "/*",
             "*/",
             "a /* b */ c",
             ";",
             "'; DELETE FROM eln_collections; --",
             "'; DROP TABLE eln_hit_lists; --",
             "' UNION SELECT section_set_key FROM eln_collections --",
             ") UNION SELECT 1 --",
             "a' OR '1'='1",
             "\\",
             "\\'",
             "'\\",
             "\\%",
             "%",
             "_",
             "%_%",
             "100%",
             "a_b",
             "' ESCAPE '\\",
             ":sesKey",
             ":sKey'",
             "?",
             "$1",
             "E'\\x27'",
             "[a-z]*",
             "\t\r\n",
             "\x01\x1f\x7f",
             "M\xc3\xbcller-L\xc3\xbc"
             "denscheidt",
             "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d",
             "\xe2\x80\xae"
             "cba",
             "\xf0\x9f\xa7\xaa \xe5\xae\x9f\xe9\xa8\x93",
         }) {
        payloads.push_back(QString::fromUtf8(text));
    }
    // As long as a stored criterion can be (255 characters on PostgreSQL).
    payloads.push_back(QString(240, QLatin1Char('\'')) + QStringLiteral(" UNION SELECT 1"));
    payloads.push_back(QString(252, QChar(0x05d0)) + QStringLiteral("%--"));
    return payloads;
}

// Longer than any column: tried where nothing is stored (a cell's clause); within SQLite's
// longest LIKE pattern (50,000 bytes).
std::vector<QString> LongInjectionPayloads() {
    return {QString(4000, QLatin1Char('\'')) + QStringLiteral(" UNION SELECT 1 --"),
            QString(20'000, QChar(0x05d0)) + QStringLiteral("';--")};
}

QString InjectionWithNul() {
    return QStringLiteral("a") + QChar(0) + QStringLiteral("' OR 1=1 --");
}

}  // namespace qvsearch::test
