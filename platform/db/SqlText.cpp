/*
 * Reads SQL lexically, without parsing it. skipQuotedOrComment finds where a literal, quoted name
 * or comment ends. tokenize turns the remaining text into words, names, literals and punctuation,
 * each tagged with how many parentheses enclose it. parseParameters rewrites parameters while
 * copying the skipped pieces unchanged. singleSourceTable and selectWithRowId share plainSelect,
 * which accepts only a SELECT whose top-level FROM names one table. Only tokens outside all
 * parentheses decide any result, so a subquery never changes what these functions return.
 */
#include "platform/db/SqlText.h"

#include <optional>
#include <vector>

namespace tsln::db
{

namespace
{

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// When a literal, a quoted name or a comment starts at i, the index just past its end.
std::optional<qsizetype> skipQuotedOrComment(const QString& sql, qsizetype i)
{
    const QChar c = sql.at(i);
    // Scans from just after the opening character for the closing one. An unclosed quote runs to
    // the end of the text, so the caller consumes the rest. For 'it''s' the pair at 3 and 4 is
    // skipped and the quote at 6 closes, giving 7.
    const auto closingAt = [&](QChar close) -> qsizetype {
        qsizetype j = i + 1;
        while (j < sql.size()) {
            if (sql.at(j) == close) {
                // A doubled quote inside a literal or a quoted name is the quote itself.
                if (close != QLatin1Char(']') && j + 1 < sql.size() && sql.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        return sql.size();
    };
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
        return closingAt(c);
    if (c == QLatin1Char('['))
        return closingAt(QLatin1Char(']'));
    if (c == QLatin1Char('-') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
        return end < 0 ? sql.size() : end + 1;
    }
    if (c == QLatin1Char('/') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('*')) {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        return end < 0 ? sql.size() : end + 2;
    }
    return std::nullopt;
}

struct Token {
    enum Kind { Word, Name, Literal, Punct } kind;
    QString text; // a Name without its quotes
    int depth; // parentheses around it
    qsizetype offset; // where it starts in the SQL
};

QString unquoted(const QString& quoted)
{
    // The first character picks the closing one. Only quotes are undoubled, as in closingAt, where
    // a doubled ']' is no escape: "a""b" in double quotes gives a"b.
    const QChar open = quoted.at(0);
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    QString inner = quoted.mid(1, quoted.size() - 2);
    if (open != QLatin1Char('['))
        inner.replace(QString(2, close), QString(close));
    return inner;
}

std::vector<Token> tokenize(const QString& sql)
{
    std::vector<Token> tokens;
    int depth = 0;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (const auto end = skipQuotedOrComment(sql, i)) {
            const QString piece = sql.mid(i, *end - i);
            // A single quote makes a literal; double quotes, backticks and brackets make a name,
            // stored unquoted. Comments are consumed but yield no token.
            if (c == QLatin1Char('\''))
                tokens.push_back({ Token::Literal, piece, depth, i });
            else if (c != QLatin1Char('-') && c != QLatin1Char('/'))
                tokens.push_back({ Token::Name, unquoted(piece), depth, i });
            i = *end;
        } else if (isNameChar(c)) {
            qsizetype j = i;
            while (j < sql.size() && isNameChar(sql.at(j)))
                ++j;
            tokens.push_back({ Token::Word, sql.mid(i, j - i), depth, i });
            i = j;
        } else {
            // A ')' is lowered before it is recorded and a '(' raised after, so both parentheses
            // of a pair carry the depth outside them. In "f(a)", the tokens f, ( and ) have depth
            // 0 and a has depth 1.
            if (c == QLatin1Char(')'))
                --depth;
            tokens.push_back({ Token::Punct, QString(c), depth, i });
            if (c == QLatin1Char('('))
                ++depth;
            ++i;
        }
    }
    return tokens;
}

bool isWord(const Token& token, const char* word)
{
    return token.kind == Token::Word && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool endsFromClause(const Token& token)
{
    for (const char* word : { "WHERE", "ORDER", "LIMIT", "WINDOW" })
        if (isWord(token, word))
            return true;
    return token.kind == Token::Punct && token.text == u";";
}

// Rows of these selects are not rows of one table.
bool combinesRows(const Token& token)
{
    for (const char* word : { "GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT" })
        if (isWord(token, word))
            return true;
    return false;
}

bool isIdentifier(const Token& token)
{
    return token.kind == Token::Word || token.kind == Token::Name;
}

bool startsJoin(const Token& token)
{
    for (const char* word : { "JOIN", "NATURAL", "LEFT", "RIGHT", "FULL", "INNER", "CROSS", "OUTER" })
        if (isWord(token, word))
            return true;
    return false;
}

// A SELECT whose rows are the rows of one table or view: the name after FROM, and where FROM is.
struct PlainSelect {
    QString table;
    qsizetype fromOffset;
};

// DISTINCT right after SELECT rejects the select. With no top-level FROM, `from` ends at the token
// count, source stays empty and the result is none; so tokens[from] is read only once a FROM was
// found.
std::optional<PlainSelect> plainSelect(const QString& sql)
{
    const std::vector<Token> tokens = tokenize(sql);
    if (tokens.size() < 2 || !isWord(tokens[0], "SELECT") || isWord(tokens[1], "DISTINCT"))
        return std::nullopt;
    size_t from = 0;
    while (from < tokens.size() && !(tokens[from].depth == 0 && isWord(tokens[from], "FROM")))
        ++from;
    std::vector<Token> source;
    // Tokens inside parentheses, such as a join condition or a subquery, are passed over. GROUP,
    // HAVING or a compound operator at depth 0 rejects the select. WHERE, ORDER, LIMIT, WINDOW or
    // ';' ends the source list.
    for (size_t i = from + 1; i < tokens.size(); ++i) {
        if (tokens[i].depth != 0)
            continue;
        if (combinesRows(tokens[i]))
            return std::nullopt;
        if (endsFromClause(tokens[i]))
            break;
        source.push_back(tokens[i]);
    }
    // name [.name] [[AS] alias]
    if (source.empty() || !isIdentifier(source[0]))
        return std::nullopt;
    size_t next = 1;
    QString table = source[0].text;
    // A schema prefix is dropped: "main.t AS x" gives t. In "a JOIN b", JOIN is not taken as an
    // alias, tokens remain after the name, and the select is rejected. "a, b" is rejected the same
    // way.
    if (source.size() >= 3 && source[1].kind == Token::Punct && source[1].text == u"."
        && isIdentifier(source[2])) {
        table = source[2].text;
        next = 3;
    }
    if (next < source.size() && isWord(source[next], "AS"))
        ++next;
    if (next < source.size() && isIdentifier(source[next]) && !startsJoin(source[next]))
        ++next;
    if (next != source.size())
        return std::nullopt;
    return PlainSelect { table, tokens[from].offset };
}

} // namespace

QString quoteIdentifier(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

ParsedSql parseParameters(const QString& sql)
{
    ParsedSql parsed;
    parsed.sql.reserve(sql.size());
    qsizetype i = 0;
    while (i < sql.size()) {
        if (const auto end = skipQuotedOrComment(sql, i)) {
            // Literals, quoted names and comments are copied as they are, so ':x' inside a string
            // is never a parameter.
            parsed.sql += QStringView(sql).mid(i, *end - i);
            i = *end;
            continue;
        }
        const QChar c = sql.at(i);
        // A colon starts a parameter only when a name character follows and neither a colon nor a
        // name character precedes it. So "a::b" and "x:y" are copied unchanged.
        const bool startsName = c == QLatin1Char(':') && i + 1 < sql.size() && isNameChar(sql.at(i + 1))
            && (i == 0 || (sql.at(i - 1) != QLatin1Char(':') && !isNameChar(sql.at(i - 1))));
        if (!startsName) {
            parsed.sql += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < sql.size() && isNameChar(sql.at(j)))
            ++j;
        const QString name = sql.mid(i + 1, j - i - 1);
        qsizetype index = -1;
        // Names are compared ignoring case. ":id = :ID OR :n" becomes "?1 = ?1 OR ?2", with names
        // id and n.
        for (qsizetype k = 0; k < parsed.names.size(); ++k)
            if (parsed.names.at(k).compare(name, Qt::CaseInsensitive) == 0)
                index = k;
        if (index < 0) {
            parsed.names.append(name);
            index = parsed.names.size() - 1;
        }
        parsed.sql += QLatin1Char('?') + QString::number(index + 1);
        i = j;
    }
    return parsed;
}

QString singleSourceTable(const QString& sql)
{
    const auto select = plainSelect(sql);
    return select ? select->table : QString();
}

QString selectWithRowId(const QString& sql, const QString& alias)
{
    const auto select = plainSelect(sql);
    if (!select)
        return {};
    // The rowid goes just before FROM. "SELECT a FROM t" becomes "SELECT a , rowid AS "r" FROM t",
    // with the alias quoted by quoteIdentifier.
    return sql.left(select->fromOffset) + QStringLiteral(", rowid AS ") + quoteIdentifier(alias)
        + QLatin1Char(' ') + sql.mid(select->fromOffset);
}

QString withoutFinalOrderBy(const QString& sql)
{
    const std::vector<Token> tokens = tokenize(sql);
    std::optional<size_t> order;
    // Remembers the last ORDER BY at depth 0. A LIMIT after any such ORDER BY returns the text
    // unchanged. "SELECT a FROM t ORDER BY a" is cut to "SELECT a FROM t ", keeping the space. An
    // ORDER BY inside parentheses has depth 1 and is ignored.
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].depth != 0)
            continue;
        if (isWord(tokens[i], "ORDER") && i + 1 < tokens.size() && isWord(tokens[i + 1], "BY"))
            order = i;
        else if (order && isWord(tokens[i], "LIMIT"))
            return sql;
    }
    return order ? sql.left(tokens[*order].offset) : sql;
}

} // namespace tsln::db
