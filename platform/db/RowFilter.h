#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

namespace tsln::db {

// A data set's filter text: comparisons "FIELD op value" joined by AND, where op is one of
// = <> < > <= >= and value a number, a 'quoted text', True, False or NULL. Text compares
// without regard to case, as the database does.
class RowFilter {
public:
    // DbError when the text is not such a filter.
    explicit RowFilter(const QString& text);

    QStringList fieldNames() const;
    // valueOf answers the typed value of a named field of the row in question.
    bool accepts(const std::function<QVariant(int term)>& valueOf) const;

private:
    struct Term {
        QString field;
        QString op;
        QVariant value; // invalid = NULL
    };
    std::vector<Term> m_terms;
};

} // namespace tsln::db
