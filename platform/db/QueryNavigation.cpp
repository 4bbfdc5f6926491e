// Moving through a query's rows: navigation, Locate, bookmarks and the filter.

#include "platform/db/DbError.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/db/QueryPrivate.h"

#include <algorithm>

namespace tsln::db
{

void Query::requireActive() const
{
    if (!Active())
        throw failure(QStringLiteral("Cannot perform this operation on a closed data set."));
}

void Query::scrolled(int cursor, bool bof, bool eof)
{
    // The record notification goes out only when the cursor index changes, but AfterScroll fires
    // on every call, even a move that stays on the same row.
    const bool moved = cursor != d->cursor;
    d->cursor = cursor;
    d->bof = bof;
    d->eof = eof;
    if (moved)
        notifyRecord(nullptr);
    fire(DataSetEvent::AfterScroll);
}

void Query::First()
{
    requireActive();
    CheckBrowseMode();
    const bool empty = !hasRow(0);
    // An empty result leaves the cursor at -1, so RecNo answers 0, with Bof and Eof both set.
    scrolled(empty ? -1 : 0, true, empty);
}

void Query::Last()
{
    requireActive();
    CheckBrowseMode();
    // The last row is known only once every row is read.
    readAll();
    const bool empty = d->shown.empty();
    scrolled(static_cast<int>(d->shown.size()) - 1, empty, true);
}

void Query::Next()
{
    MoveBy(1);
}

void Query::Prior()
{
    MoveBy(-1);
}

int Query::MoveBy(int distance)
{
    requireActive();
    CheckBrowseMode();
    // A move toward an end whose flag is already set answers 0 without firing AfterScroll.
    if (distance == 0 || (distance > 0 && d->eof) || (distance < 0 && d->bof))
        return 0;
    // Moving past either end stays on the end row and raises the flag of that end. Rows are read
    // as far as the move goes: the end is known once a row is missing.
    if (distance > 0)
        hasRow(d->cursor + distance);
    const int last = static_cast<int>(d->shown.size()) - 1;
    const int wanted = d->cursor + distance;
    // Example: with 5 shown rows and the cursor at 3, MoveBy(4) wants 7, clamps to 4, answers 1
    // and sets Eof. On an empty set last is -1, and the lower bound min(0, last) keeps the clamp
    // range valid at -1.
    const int target = std::clamp(wanted, std::min(0, last), last);
    const int moved = target - d->cursor;
    scrolled(target, wanted < 0 || last<0, wanted> last);
    return moved;
}

bool Query::Bof() const
{
    return d->bof;
}

bool Query::Eof() const
{
    return d->eof;
}

int Query::RecordCount() const
{
    const int unread = unreadRows(); // first: it may read the rest
    return static_cast<int>(d->shown.size()) + unread;
}

int Query::RowsRead() const
{
    return static_cast<int>(d->shown.size());
}

bool Query::AllRowsRead() const
{
    return !d->pending;
}

void Query::ReadMoreRows(int count)
{
    // Stops early when the result runs out.
    for (int i = 0; i < count && readNextRow(); ++i) { }
}

bool Query::IsEmpty() const
{
    return !hasRow(0);
}

int Query::RecNo() const
{
    return d->cursor + 1;
}

void Query::SetRecNo(int recNo)
{
    requireActive();
    CheckBrowseMode();
    // hasRow reads up to the wanted row, so a record number beyond the rows read so far can still
    // be reached.
    if (recNo < 1 || !hasRow(recNo - 1))
        throw failure(QStringLiteral("there is no row %1.").arg(recNo));
    scrolled(recNo - 1, false, false);
}

bool Query::Locate(const QString& fieldName, const QVariant& value, LocateOptions options)
{
    requireActive();
    CheckBrowseMode();
    const Field* field = FieldByName(fieldName);
    const Qt::CaseSensitivity cs
        = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Partial keys and text fields are matched by text. Other types are compared as values after
    // conversion to the field's type.
    const bool byText = options.testFlag(LocateOption::PartialKey) || field->DataType() == FieldType::String
        || field->DataType() == FieldType::Memo;
    QVariant wanted = value;
    if (!byText && value.isValid()) {
        try {
            wanted = convertForField(field->DataType(), value, fieldName);
        } catch (const DbError&) {
            return false; // no value of the field's type can equal it
        }
    }
    const QString wantedText = textOfValue(FieldType::Unknown, value);
    // Rows are read as the search goes, so a match early in a long result stops the reading there.
    for (size_t i = 0; hasRow(static_cast<int>(i)); ++i) {
        const QVariant candidate
            = d->value(d->rows[static_cast<size_t>(d->shown[i])], static_cast<size_t>(field->Index()));
        bool match = false;
        // A NULL wanted value matches only a NULL field value, and a non-NULL one never matches
        // NULL.
        if (!wanted.isValid() || !candidate.isValid()) {
            match = !wanted.isValid() && !candidate.isValid();
        } else if (byText) {
            const QString text = textOfValue(field->DataType(), candidate);
            match = options.testFlag(LocateOption::PartialKey) ? text.startsWith(wantedText, cs)
                                                               : text.compare(wantedText, cs) == 0;
        } else {
            match = candidate == wanted;
        }
        if (match) {
            scrolled(static_cast<int>(i), false, false);
            return true;
        }
    }
    return false;
}

Bookmark Query::GetBookmark() const
{
    const Row* row = d->currentRow();
    return row ? row->id : 0;
}

int Query::shownIndexOf(Bookmark bookmark) const
{
    // The search is linear over shown rows only, so a bookmark to a row hidden by the filter is
    // invalid as well.
    for (size_t i = 0; i < d->shown.size(); ++i)
        if (d->rows[static_cast<size_t>(d->shown[i])].id == bookmark)
            return static_cast<int>(i);
    return -1;
}

bool Query::BookmarkValid(Bookmark bookmark) const
{
    return bookmark != 0 && shownIndexOf(bookmark) >= 0;
}

void Query::GotoBookmark(Bookmark bookmark)
{
    requireActive();
    CheckBrowseMode();
    const int index = shownIndexOf(bookmark);
    if (index < 0)
        throw failure(QStringLiteral("the remembered row is no longer there."));
    scrolled(index, false, false);
}

// --- filter

std::vector<int> Query::shownRows() const
{
    std::vector<int> shown;
    if (d->filtered && d->rowFilter)
        readAll(); // a filter looks at every row
    if (!d->filtered || !d->rowFilter) {
        for (size_t i = 0; i < d->rows.size(); ++i)
            shown.push_back(static_cast<int>(i));
        return shown;
    }
    std::vector<int> columns;
    for (const QString& name : d->rowFilter->fieldNames())
        columns.push_back(FieldByName(name)->Index());
    for (size_t i = 0; i < d->rows.size(); ++i) {
        const Row& row = d->rows[i];
        if (d->rowFilter->accepts([&](int term) {
                return d->value(row, static_cast<size_t>(columns[static_cast<size_t>(term)]));
            }))
            shown.push_back(static_cast<int>(i));
    }
    return shown;
}

QString Query::Filter() const
{
    return d->filter;
}

void Query::SetFilter(const QString& filter)
{
    std::optional<RowFilter> parsed;
    // A blank text clears the filter instead of being parsed.
    if (!filter.trimmed().isEmpty())
        parsed.emplace(filter);
    d->filter = filter;
    d->rowFilter = std::move(parsed);
    refilter();
}

bool Query::Filtered() const
{
    return d->filtered;
}

void Query::SetFiltered(bool filtered)
{
    if (d->filtered == filtered)
        return;
    d->filtered = filtered;
    refilter();
}

void Query::refilter()
{
    if (!Active())
        return;
    // A pending edit is posted or cancelled before the shown rows are rebuilt.
    CheckBrowseMode();
    d->shown = shownRows();
    d->cursor = -2; // forces the record notification
    notifyDataSet();
    const bool empty = !hasRow(0);
    // Refiltering always lands on the first shown row, so the previous position is lost.
    scrolled(empty ? -1 : 0, true, empty);
}

} // namespace tsln::db
