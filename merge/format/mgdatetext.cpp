/*
 * Converts between a date-time value and text: the value counts days since 1899-12-30, and its
 * fraction's magnitude is the time of day. readDateFormat splits a format into literal pieces and
 * steps and hands them to a sink. DateFormatter either writes them straight away through Gather,
 * or records them with CompileDateFormat into a TMgDateFormat that is replayed later into a string
 * (Gather) or a fixed room (Placed). The reverse direction uses Scanner with scanDate and
 * scanTime, following the locale's separators and day-month-year order. Bad input throws
 * EConvertError.
 */
#include "merge/format/mgdatetext.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mg
{

namespace
{

constexpr int64_t kMsPerDay = 86400000;
// Worked number: daysFromCivil gives 0 for 1970-01-01, so that date's value is 0 + 25569.
constexpr int kDaysTo1970 = 25569; // from 1899-12-30
constexpr std::string_view kShortDateAndTime = "c"; // what an empty format writes

// Names with their sizes: a date's text is put together without measuring them.
using namespace std::string_view_literals;
// Each table is indexed by a 1-based part minus one: months 1 to 12, and weekdays from DayOfWeek,
// where Sunday is 1. The order of the names must stay as it is.
constexpr std::array<std::string_view, 12> kShortMonths { "Jan"sv, "Feb"sv, "Mar"sv, "Apr"sv, "May"sv,
    "Jun"sv, "Jul"sv, "Aug"sv, "Sep"sv, "Oct"sv, "Nov"sv, "Dec"sv };
constexpr std::array<std::string_view, 12> kLongMonths { "January"sv, "February"sv, "March"sv, "April"sv,
    "May"sv, "June"sv, "July"sv, "August"sv, "September"sv, "October"sv, "November"sv, "December"sv };
constexpr std::array<std::string_view, 7> kShortDays { "Sun"sv, "Mon"sv, "Tue"sv, "Wed"sv, "Thu"sv, "Fri"sv,
    "Sat"sv };
constexpr std::array<std::string_view, 7> kLongDays { "Sunday"sv, "Monday"sv, "Tuesday"sv, "Wednesday"sv,
    "Thursday"sv, "Friday"sv, "Saturday"sv };

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Counts years from March, so a leap day falls at the end of its year. January and February
    // count in the year before, so 2000-02-29 counts in 1999.
    y -= m <= 2;
    // Floor division into 400-year eras, also for negative years. For example, y = -1 gives (-400)
    // / 400 = -1.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year. March gives 0, and January 1 gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 days lie from 0000-03-01 to 1970-01-01. Check with 1970-01-01: era 4, yoe 369, doy
    // 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil: the civil year, month and day of day z counted from 1970-01-01.
void civilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    // Floor division by the 146097 days of 400 years, so negative days land in the era before.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the era's leap days before dividing by 365. The year of the era stays in 0 to 399,
    // and day 146096 (the last of the era) still gives 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

// Date arithmetic can reach any double; a day beyond this has no calendar date and would not
// fit the whole number the day is taken as.
void checkDayRange(TMgDateTime value)
{
    constexpr double kMaxDays = 1e9;
    // A NaN fails the <= comparison, so it throws along with any value beyond a billion days
    // (about 2.7 million years). This keeps the truncated day inside int64 and the year inside
    // int.
    if (!(std::fabs(value) <= kMaxDays)) // NaN too
        throw EConvertError("Invalid argument to date decode");
}

char upper(char c)
{
    // ASCII only, with no locale, so format letters and AM/PM words compare the same everywhere.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool startsWithNoCase(std::string_view s, size_t i, const char* word)
{
    // An empty word matches at any position. Running past the end of s fails the match.
    for (size_t k = 0; word[k]; ++k)
        if (i + k >= s.size() || upper(s[i + k]) != upper(word[k]))
            return false;
    return true;
}

// The number's digits after enough zeros to fill width (before a minus sign too, as the text
// was always padded), appended where the text is being made.
void appendPadded(std::string& out, int value, int width)
{
    char digits[16];
    // to_chars does not pad. Worked numbers: 7 with width 2 gives "07", and -5 with width 3 gives
    // "0-5". Sixteen bytes hold any int with its sign.
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
    const int size = static_cast<int>(written.ptr - digits);
    if (size < width)
        out.append(static_cast<size_t>(width - size), '0');
    out.append(digits, written.ptr);
}

int currentYear()
{
    const auto now = std::chrono::system_clock::now();
    // system_clock counts from 1970-01-01, so floor to days gives the day that civilFromDays
    // expects (the UTC day).
    const auto days = std::chrono::floor<std::chrono::days>(now).time_since_epoch().count();
    int y, m, d;
    civilFromDays(days, y, m, d);
    return y;
}

// The steps of a compiled format.
enum : uint8_t {
    // These values are stored as Step::Kind in a compiled format. kDateLiteral marks text copied
    // from the format's Text, not a part of the value.
    kDateLiteral,
    kDateYearShort,
    kDateYearLong,
    kDateMonth,
    kDateDay,
    kDateHour,
    kDateHour12,
    kDateMinute,
    kDateSecond,
    kDateMilliSecond,
    // Short time, long time and date-and-time write a locale's pattern, so they can only be
    // written the gathered way.
    kDateShortTime,
    kDateLongTime,
    kDateAndTime,
    kDateAmPm,
    kDateAmPmLower,
    kDateAP,
    kDateAPLower,
    kDateAmPmLocale,
    kDateSeparator,
    kTimeSeparator,
};

// "00" to "99", the digits of a date's parts two at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs {};
    for (int i = 0; i < 100; ++i) {
        // The pair for i sits at 2 * i: tens digit, then units digit. For example, i = 7 gives
        // "07".
        pairs[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
        pairs[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The digits of a number of 0 to 9999 after enough zeros to fill width (at most four), at `to`;
// where they end.
char* putDigits(char* to, int value, int width)
{
    auto number = static_cast<unsigned>(value);
    // size is the larger of width and the digit count. For example, 5 with width 2 gives 2, and
    // 123 with width 2 gives 3.
    const int size = std::max(width, number < 10 ? 1 : number < 100 ? 2 : number < 1000 ? 3 : 4);
    char* p = to + size;
    // Fills from the right, two digits at a time; the pair table also supplies leading zeros.
    // Worked: 123 with width 4 writes "23", then 1 as "01", giving "0123". 5 with width 3 writes
    // "05", then a lone '0', giving "005".
    for (; p - to >= 2; number /= 100) {
        p -= 2;
        std::memcpy(p, &kDigitPairs[2 * (number % 100)], 2);
    }
    if (p > to)
        *--p = static_cast<char>('0' + number % 10);
    return to + size;
}

// Text gathered before it is appended: a date's parts go in as bytes, the whole in one append.
class Gather
{
public:
    // Keeps a reference, so out must outlive the Gather. Bytes reach out only on flush.
    explicit Gather(std::string& out)
        : m_out(out)
    {
    }
    // Where the gathered bytes go, once flushed.
    std::string& target() { return m_out; }
    // Must be called before anything else appends to m_out, or the gathered bytes would land after
    // that text.
    void flush()
    {
        m_out.append(m_bytes, m_size);
        m_size = 0;
    }
    void put(const char* text, size_t size)
    {
        // A piece that does not fit the rest of the buffer flushes first, keeping the order. A
        // piece larger than the whole buffer then goes to out directly.
        if (size > sizeof m_bytes - m_size) {
            flush();
            if (size > sizeof m_bytes) {
                m_out.append(text, size);
                return;
            }
        }
        std::memcpy(m_bytes + m_size, text, size);
        m_size += size;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    // appendPadded of the number.
    void digits(int value, int width)
    {
        // putDigits writes at most four digits and needs four free bytes. Any other number is
        // flushed first and then written by appendPadded, for example a negative year or a year
        // above 9999.
        if (value < 0 || value > 9999 || width > 4 || sizeof m_bytes - m_size < 4) {
            flush();
            appendPadded(m_out, value, width);
            return;
        }
        m_size = static_cast<size_t>(putDigits(m_bytes + m_size, value, width) - m_bytes);
    }

private:
    std::string& m_out;
    char m_bytes[64];
    size_t m_size = 0;
};

// Text written straight into room of kMgDateTextRoom bytes, as Gather would gather it; it fails
// where the text would not stay in the room or appendPadded would write a number.
class Placed
{
public:
    // to must have room for kMgDateTextRoom bytes.
    explicit Placed(char* to)
        : m_to(to)
    {
    }
    void put(const char* text, size_t size)
    {
        // Failure sticks: later pieces may still be copied, but size() reports -1.
        if (size > kMgDateTextRoom - m_size) {
            m_failed = true;
            return;
        }
        std::memcpy(m_to + m_size, text, size);
        m_size += size;
    }
    void put(std::string_view text) { put(text.data(), text.size()); }
    void digits(int value, int width)
    {
        // The same tests as Gather::digits, so Placed fails exactly where Gather would fall back
        // to appendPadded.
        if (value < 0 || value > 9999 || width > 4 || kMgDateTextRoom - m_size < 4) {
            m_failed = true;
            return;
        }
        m_size = static_cast<size_t>(putDigits(m_to + m_size, value, width) - m_to);
    }
    void fail() { m_failed = true; }
    // The text's size, or -1 where it failed.
    int size() const { return m_failed ? -1 : static_cast<int>(m_size); }

private:
    char* m_to;
    size_t m_size = 0;
    bool m_failed = false;
};

// Whether an AM/PM marker follows: then an hour counts to twelve.
bool hour12(std::string_view f, size_t from)
{
    // Checks every position to the end of the format, not just the next piece. So in "hh:nn AM/PM"
    // the hour counts to twelve.
    for (size_t i = from; i < f.size(); ++i)
        if (startsWithNoCase(f, i, "AM/PM") || startsWithNoCase(f, i, "A/P")
            || startsWithNoCase(f, i, "AMPM"))
            return true;
    return false;
}

// Reads a date format, telling sink of each piece of literal text (sink.literal(text, size)) and
// each step (sink.step(kind, width)) in turn. A locale's pattern that a step names is read when
// the step is written.
template <class Sink> void readDateFormat(std::string_view f, Sink& sink)
{
    bool lastWasHour = false;
    for (size_t i = 0; i < f.size();) {
        // run counts case-insensitive repeats of the letter. "yyyy" gives 4 and "Dd" gives 2. Each
        // case below may cut run to the characters it actually uses.
        const char c = upper(f[i]);
        size_t run = 1;
        while (i + run < f.size() && upper(f[i + run]) == c)
            ++run;
        bool hourToken = false;
        // Text in single or double quotes is literal up to the matching quote. An unclosed quote
        // takes the rest, and i then passes the end, which ends the loop. '' gives a literal of
        // size 0.
        if (f[i] == '"' || f[i] == '\'') {
            const size_t end = f.find(f[i], i + 1);
            const size_t stop = end == std::string_view::npos ? f.size() : end;
            sink.literal(f.data() + i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        switch (c) {
        case 'Y':
            // "y" or "yy" gives two digits; three or more letters give four. Width 0 is passed
            // because writeStep fixes these widths.
            sink.step(run <= 2 ? kDateYearShort : kDateYearLong, 0);
            break;
        case 'M':
            // Only "m" or "mm" right after an hour are minutes; "mmm" after an hour is still the
            // month's name.
            if (lastWasHour && run <= 2)
                sink.step(kDateMinute, run);
            else
                sink.step(kDateMonth, std::min<size_t>(run, 4));
            break;
        case 'D':
            // Day width: 1 or 2 means digits, 3 and 4 weekday names, 5 the short date pattern, 6
            // the long one. Longer runs are used up as width 6.
            sink.step(kDateDay, std::min<size_t>(run, 6));
            break;
        case 'H':
            sink.step(hour12(f, i + run) ? kDateHour12 : kDateHour, run >= 2 ? 2 : 1);
            // Only two letters are used, so "hhh" reads as "hh" followed by an "h" step.
            run = std::min<size_t>(run, 2);
            hourToken = true;
            break;
        case 'N':
            sink.step(kDateMinute, run >= 2 ? 2 : 1);
            run = std::min<size_t>(run, 2);
            break;
        case 'S':
            sink.step(kDateSecond, run >= 2 ? 2 : 1);
            run = std::min<size_t>(run, 2);
            break;
        case 'Z':
            // "z" and "zz" both give unpadded milliseconds, and "zz" uses up both letters. "zzz"
            // pads to three.
            sink.step(kDateMilliSecond, run >= 3 ? 3 : 1);
            run = std::min<size_t>(run, 3);
            break;
        case 'T':
            sink.step(run >= 2 ? kDateLongTime : kDateShortTime, 0);
            run = std::min<size_t>(run, 2);
            break;
        case 'C':
            sink.step(kDateAndTime, 0);
            run = 1;
            break;
        case 'A':
            if (startsWithNoCase(f, i, "AM/PM")) {
                // Only the first letter's case chooses: "am/pm" writes lowercase, while "Am/Pm"
                // writes "AM" or "PM".
                sink.step(f[i] == 'a' ? kDateAmPmLower : kDateAmPm, 0);
                run = 5;
            } else if (startsWithNoCase(f, i, "A/P")) {
                sink.step(f[i] == 'a' ? kDateAPLower : kDateAP, 0);
                run = 3;
            } else if (startsWithNoCase(f, i, "AMPM")) {
                // The four letters "AMPM" write the locale's own strings. Longer marker forms are
                // tried first so "AM/PM" is not read as this.
                sink.step(kDateAmPmLocale, 0);
                run = 4;
            } else {
                // An "a" that starts no marker is plain text.
                sink.literal(f.data() + i, 1);
                run = 1;
            }
            break;
        case '/':
            // '/' and ':' write the locale's separators, not the characters themselves.
            sink.step(kDateSeparator, 0);
            run = 1;
            break;
        case ':':
            sink.step(kTimeSeparator, 0);
            run = 1;
            break;
        default:
            sink.literal(f.data() + i, 1);
            run = 1;
            break;
        }
        // "m" after an hour (with only separators between) is the minutes.
        if (hourToken)
            lastWasHour = true;
        else if (c != ':' && c != ' ' && c != 'M')
            lastWasHour = false;
        // run now holds the characters the piece used, so a leftover repeat is read again as its
        // own piece. Only hour letters, ':', ' ' and 'M' keep lastWasHour set. In "hh dd mm", the
        // 'D' clears it, so "mm" is the month.
        i += run;
    }
}

class DateFormatter
{
public:
    // The value is decoded once here, which may throw for values beyond the day range. fs is held
    // by reference and must outlive the formatter.
    DateFormatter(TMgDateTime value, const TMgLocale& fs)
        : m_parts(DecodeDateTime(value))
        , m_value(value)
        , m_fs(fs)
    {
    }

    // The format's text of the value. The text is gathered in a buffer and appended in pieces;
    // a locale's pattern named in it is written to a depth of two.
    void format(std::string_view f, std::string& out, int depth = 0)
    {
        // Adapts Gather to readDateFormat's sink, carrying the depth so patterns named inside
        // patterns stop.
        struct Writer {
            DateFormatter& Formatter;
            Gather& Gathered;
            int Depth;
            void literal(const char* text, size_t size) { Gathered.put(text, size); }
            void step(uint8_t kind, size_t width) { Formatter.writeStep(kind, width, Depth, Gathered); }
        };
        Gather g(out);
        Writer writer { *this, g, depth };
        readDateFormat(f, writer);
        g.flush();
    }

    // format() of the text the steps were read from.
    void write(const TMgDateFormat& steps, std::string& out)
    {
        Gather g(out);
        writeSteps(steps, g);
        g.flush();
    }

    // As write, into `to` (room of kMgDateTextRoom): the text's size, or -1 where it would not stay
    // there (a locale's pattern, or a text longer than the room).
    int write(const TMgDateFormat& steps, char* to)
    {
        Placed placed(to);
        writeSteps(steps, placed);
        return placed.size();
    }

private:
    // Literal steps copy their From and Size slice of Text. The other steps are written at depth
    // 0, as if named at the top of a format.
    template <class Sink> [[gnu::always_inline]] void writeSteps(const TMgDateFormat& steps, Sink& g)
    {
        for (const TMgDateFormat::Step& step : steps) {
            if (step.Kind == kDateLiteral)
                g.put(steps.Text.data() + step.From, step.Size);
            else
                writeStep(step.Kind, step.Width, 0, g);
        }
    }

    template <class Sink> void writeStep(uint8_t kind, size_t width, int depth, Sink& g)
    {
        const int digits = static_cast<int>(width);
        switch (kind) {
        case kDateYearShort:
            // Two digits of the year, e.g. 2024 gives 24.
            g.digits(m_parts.Year % 100, 2);
            break;
        case kDateYearLong:
            g.digits(m_parts.Year, 4);
            break;
        case kDateMonth:
            if (width <= 2)
                g.digits(m_parts.Month, digits);
            else
                g.put(width == 3 ? kShortMonths[m_parts.Month - 1] : kLongMonths[m_parts.Month - 1]);
            break;
        case kDateDay:
            if (width <= 2)
                g.digits(m_parts.Day, digits);
            else if (width == 3)
                g.put(kShortDays[DayOfWeek(m_value) - 1]);
            else if (width == 4)
                g.put(kLongDays[DayOfWeek(m_value) - 1]);
            else
                pattern(width == 5 ? m_fs.ShortDateFormat : m_fs.LongDateFormat, depth, g);
            break;
        case kDateHour:
            g.digits(m_parts.Hour, digits);
            break;
        case kDateHour12:
            g.digits(twelve(m_parts.Hour), digits);
            break;
        case kDateMinute:
            g.digits(m_parts.Minute, digits);
            break;
        case kDateSecond:
            g.digits(m_parts.Second, digits);
            break;
        case kDateMilliSecond:
            g.digits(m_parts.MilliSecond, digits);
            break;
        case kDateShortTime:
            pattern(m_fs.ShortTimeFormat, depth, g);
            break;
        case kDateLongTime:
            pattern(m_fs.LongTimeFormat, depth, g);
            break;
        case kDateAndTime:
            // This check stops the separating space from being written at depth two, where both
            // patterns would write nothing.
            if (depth >= 2)
                break;
            pattern(m_fs.ShortDateFormat, depth, g);
            // Midnight writes the date alone. Any other time adds a space and the long time.
            if (timeOfDay() != 0) {
                g.put(" ", 1);
                pattern(m_fs.LongTimeFormat, depth, g);
            }
            break;
        case kDateAmPm:
            // Hours 12 to 23 are PM. Noon is "PM" and midnight "AM".
            g.put(m_parts.Hour >= 12 ? "PM" : "AM", 2);
            break;
        case kDateAmPmLower:
            g.put(m_parts.Hour >= 12 ? "pm" : "am", 2);
            break;
        case kDateAP:
            g.put(m_parts.Hour >= 12 ? "P" : "A", 1);
            break;
        case kDateAPLower:
            g.put(m_parts.Hour >= 12 ? "p" : "a", 1);
            break;
        case kDateAmPmLocale: {
            const std::string& text = m_parts.Hour >= 12 ? m_fs.TimePMString : m_fs.TimeAMString;
            g.put(text.data(), text.size());
            break;
        }
        case kDateSeparator:
            g.put(&m_fs.DateSeparator, 1);
            break;
        case kTimeSeparator:
            g.put(&m_fs.TimeSeparator, 1);
            break;
        // Literal steps are handled by writeSteps, so they never reach here. An unknown kind
        // writes nothing.
        default:
            break;
        }
    }

    // A locale's pattern, written where it is named unless patterns are nested two deep.
    void pattern(const std::string& f, int depth, Gather& g)
    {
        // The top format is depth 0, the patterns it names are written at 1, and their patterns at
        // 2. A pattern named at depth 2 writes nothing. For example, "c" writes ShortDateFormat at
        // depth 1.
        if (depth >= 2)
            return;
        // Flushes first so bytes gathered before the pattern come before its text in the target.
        g.flush();
        format(f, g.target(), depth + 1);
    }
    // Written in place, a pattern is left to the gathered way.
    static void pattern(const std::string&, int, Placed& g) { g.fail(); }

    int64_t timeOfDay() const
    {
        // Milliseconds since midnight. The hour is widened, though the sum fits an int either way.
        return static_cast<int64_t>(m_parts.Hour) * 3600000 + m_parts.Minute * 60000 + m_parts.Second * 1000
            + m_parts.MilliSecond;
    }

    // 0 becomes 12, 13 becomes 1, and 12 stays 12.
    static int twelve(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

    TMgDateParts m_parts;
    TMgDateTime m_value;
    const TMgLocale& m_fs;
};

// A small reader over a date or time text.
class Scanner
{
public:
    // Keeps a reference, so s must outlive the scanner. Reading starts at 0.
    explicit Scanner(const std::string& s)
        : m_s(s)
    {
    }

    void blanks()
    {
        // Only spaces count as blanks. They may stand before any number, separator or word.
        while (m_i < m_s.size() && m_s[m_i] == ' ')
            ++m_i;
    }
    bool number(int& value, int& digits)
    {
        blanks();
        value = 0;
        digits = 0;
        // At most nine digits, so value stays below 1e9 and fits an int. A tenth digit is left
        // unread and fails the check that follows.
        while (m_i < m_s.size() && m_s[m_i] >= '0' && m_s[m_i] <= '9' && digits < 9) {
            value = value * 10 + (m_s[m_i++] - '0');
            ++digits;
        }
        return digits > 0;
    }
    bool sep(char c)
    {
        blanks();
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool word(const std::string& w)
    {
        blanks();
        // An empty locale word is refused here, because startsWithNoCase would match it anywhere.
        // Matching ignores case.
        if (!w.empty() && startsWithNoCase(m_s, m_i, w.c_str())) {
            m_i += w.size();
            return true;
        }
        return false;
    }
    bool atEnd()
    {
        blanks();
        return m_i >= m_s.size();
    }
    size_t pos() const { return m_i; }
    void setPos(size_t p) { m_i = p; }

private:
    const std::string& m_s;
    size_t m_i = 0;
};

// The order of day, month and year in the short date pattern: "MDY", "DMY" or "YMD".
std::string dateOrder(const TMgLocale& fs)
{
    // Keeps each letter's first appearance, ignoring case. "dd/mm/yyyy" gives "DMY". A pattern
    // missing any of the three letters falls back to "MDY".
    std::string order;
    for (char c : fs.ShortDateFormat) {
        const char u = upper(c);
        if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos)
            order += u;
    }
    return order.size() == 3 ? order : "MDY";
}

bool scanDate(Scanner& sc, const TMgLocale& fs, TMgDateTime& value)
{
    int n[3] = { 0, 0, 0 }, digits[3] = { 0, 0, 0 };
    int count = 0;
    for (; count < 3; ++count) {
        // Stops at the first missing separator. A separator with no number after it fails, so "3/"
        // is no date.
        if (count > 0 && !sc.sep(fs.DateSeparator))
            break;
        if (!sc.number(n[count], digits[count]))
            return false;
    }
    // A lone number is not a date.
    if (count < 2)
        return false;
    const std::string order = dateOrder(fs);
    int year = currentYear(), month = 0, day = 0, yearDigits = 4;
    if (count == 2) {
        // With two numbers the year is the current one. Day and month follow the locale, and a
        // "YMD" order reads as month then day.
        const std::string md = order == "DMY" ? "DM" : "MD";
        month = md[0] == 'M' ? n[0] : n[1];
        day = md[0] == 'M' ? n[1] : n[0];
    } else {
        for (int i = 0; i < 3; ++i) {
            if (order[i] == 'Y') {
                year = n[i];
                yearDigits = digits[i];
            } else if (order[i] == 'M') {
                month = n[i];
            } else {
                day = n[i];
            }
        }
        // A year of one or two digits is placed within 50 years of now. With a current year of
        // 2075, 30 becomes 2030, and 10 becomes 2010, which is below 2025 and so turns into 2110.
        if (yearDigits <= 2) {
            const int now = currentYear();
            year += now / 100 * 100;
            if (year > now + 49)
                year -= 100;
            else if (year < now - 50)
                year += 100;
        }
    }
    // Month and day ranges are checked there, so 2/30 or month 13 returns false.
    return TryEncodeDate(year, month, day, value);
}

bool scanTime(Scanner& sc, const TMgLocale& fs, TMgDateTime& value)
{
    int parts[4] = { 0, 0, 0, 0 }, digits = 0;
    int pm = -1;
    // A marker may come before the number: the locale's string is tried first, then "AM" or "PM".
    if (sc.word(fs.TimeAMString) || sc.word("AM"))
        pm = 0;
    else if (sc.word(fs.TimePMString) || sc.word("PM"))
        pm = 1;
    if (!sc.number(parts[0], digits))
        return false;
    int count = 1;
    while (count < 3 && sc.sep(fs.TimeSeparator)) {
        if (!sc.number(parts[count], digits))
            return false;
        ++count;
    }
    // Milliseconds come only after seconds. They are read as a whole number, so "10:20:30.5" gives
    // 5 ms. A separator with no digits fails.
    if (count == 3 && sc.sep(fs.DecimalSeparator) && !sc.number(parts[3], digits))
        return false;
    if (pm < 0) {
        if (sc.word(fs.TimeAMString) || sc.word("AM"))
            pm = 0;
        else if (sc.word(fs.TimePMString) || sc.word("PM"))
            pm = 1;
    }
    int hour = parts[0];
    if (pm >= 0) {
        // With a marker the hour must be 1 to 12. 12 AM becomes 0, 12 PM stays 12, and 1 PM
        // becomes 13.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Ranges are checked here so bad text returns false; EncodeTime would throw instead.
    if (hour > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] > 999)
        return false;
    value = EncodeTime(hour, parts[1], parts[2], parts[3]);
    return true;
}

} // namespace

bool IsLeapYear(int year)
{
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month)
{
    static const int days[12] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // month must be 1 to 12, because it indexes the table; TryEncodeDate checks this first.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TMgDateTime& value)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return false;
    // A whole-day value, e.g. 1900-01-01 gives -25567 + 25569 = 2.
    value = static_cast<double>(daysFromCivil(year, month, day) + kDaysTo1970);
    return true;
}

TMgDateTime EncodeDate(int year, int month, int day)
{
    TMgDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError("Invalid argument to date encode");
    return value;
}

TMgDateTime EncodeTime(int hour, int minute, int second, int milliSecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || milliSecond < 0
        || milliSecond > 999)
        throw EConvertError("Invalid argument to time encode");
    // The fraction of a day, e.g. 12:00 gives 0.5 and 06:00 gives 0.25.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + milliSecond) / kMsPerDay;
}

TMgDateParts DecodeDateTime(TMgDateTime value)
{
    TMgDateParts p;
    // NaN and infinities return the default parts and do not throw.
    if (!std::isfinite(value))
        return p;
    checkDayRange(value);
    // The day is the whole part, the time of day the fraction's magnitude (also before 1899).
    int64_t day = static_cast<int64_t>(std::trunc(value));
    // Most dates are whole days: their time of day needs no rounding.
    const double fraction = std::fabs(value - static_cast<double>(day));
    // Rounds to the nearest millisecond. For example, -1.25 gives day -1 and 06:00 (1899-12-29
    // 06:00).
    int64_t ms = fraction == 0 ? 0 : std::llround(fraction * kMsPerDay);
    // Rounding can reach a full day, e.g. a fraction a hair below 1. That day then carries away
    // from zero.
    if (ms >= kMsPerDay) {
        ms -= kMsPerDay;
        day += value < 0 ? -1 : 1;
    }
    // daysFromCivil's inverse counts from 1970, hence the shift.
    civilFromDays(day - kDaysTo1970, p.Year, p.Month, p.Day);
    p.Hour = static_cast<int>(ms / 3600000);
    p.Minute = static_cast<int>(ms / 60000 % 60);
    p.Second = static_cast<int>(ms / 1000 % 60);
    p.MilliSecond = static_cast<int>(ms % 1000);
    return p;
}

int DayOfWeek(TMgDateTime value)
{
    checkDayRange(value);
    const int64_t day = static_cast<int64_t>(std::trunc(value));
    // 1899-12-30 was a Saturday.
    return static_cast<int>(((day + 6) % 7 + 7) % 7) + 1;
}

TMgDateFormat::Step& TMgDateFormat::addFar()
{
    // The format has more steps than the room in place: all of them go on in Far.
    if (Count == kNearSteps)
        Far.assign(Near, Near + kNearSteps);
    ++Count;
    return Far.emplace_back();
}

void TMgDateFormat::clear()
{
    Count = 0;
    Far.clear();
    // Literal steps point into Text by From, so Text is cleared along with the steps.
    Text.clear();
}

// Reads the format as DateFormatter::format reads it at the top level, step for step.
void CompileDateFormat(const std::string& format, TMgDateFormat& compiled)
{
    // An empty format becomes "c", as in FormatDateTime.
    const std::string_view f = format.empty() ? kShortDateAndTime : std::string_view(format);
    compiled.clear();
    struct Recorder {
        TMgDateFormat& Compiled;
        void literal(const char* text, size_t size)
        {
            // An empty quoted text such as '' adds no step.
            if (size == 0)
                return;
            // Consecutive literal pieces merge into one step whose Size grows. For example, the ",
            // " in "y, d" becomes one step of size 2.
            if (Compiled.empty() || Compiled.back().Kind != kDateLiteral) {
                TMgDateFormat::Step& step = Compiled.add();
                step.Kind = kDateLiteral;
                step.From = static_cast<uint32_t>(Compiled.Text.size());
            }
            Compiled.back().Size += static_cast<uint32_t>(size);
            Compiled.Text.append(text, size);
        }
        void step(uint8_t kind, size_t width)
        {
            TMgDateFormat::Step& s = Compiled.add();
            s.Kind = kind;
            // Widths from readDateFormat are at most 6, so they fit the byte.
            s.Width = static_cast<uint8_t>(width);
        }
    };
    Recorder recorder { compiled };
    readDateFormat(f, recorder);
}

void AppendDateTime(std::string& out, const TMgDateFormat& format, TMgDateTime value, const TMgLocale& fs)
{
    // Appends to out; text already there is kept.
    DateFormatter(value, fs).write(format, out);
}

int WriteDateTime(char* to, const TMgDateFormat& format, TMgDateTime value, const TMgLocale& fs)
{
    // to needs kMgDateTextRoom bytes. A format naming a locale pattern, or a text too long for the
    // room, gives -1.
    return DateFormatter(value, fs).write(format, to);
}

std::string FormatDateTime(const std::string& format, TMgDateTime value, const TMgLocale& fs)
{
    std::string out;
    // Reads the format again on every call. CompileDateFormat with AppendDateTime reads it only
    // once.
    DateFormatter(value, fs).format(format.empty() ? kShortDateAndTime : std::string_view(format), out);
    return out;
}

std::string DateToStr(TMgDateTime value, const TMgLocale& fs)
{
    return FormatDateTime(fs.ShortDateFormat, value, fs);
}

std::string TimeToStr(TMgDateTime value, const TMgLocale& fs)
{
    return FormatDateTime(fs.LongTimeFormat, value, fs);
}

std::string DateTimeToStr(TMgDateTime value, const TMgLocale& fs)
{
    return FormatDateTime("c", value, fs);
}

TMgDateTime StrToDate(const std::string& text, const TMgLocale& fs)
{
    Scanner sc(text);
    TMgDateTime value = 0;
    // The whole text must be read, apart from trailing spaces.
    if (!scanDate(sc, fs, value) || !sc.atEnd())
        throw EConvertError("'" + text + "' is not a valid date");
    return value;
}

TMgDateTime StrToTime(const std::string& text, const TMgLocale& fs)
{
    Scanner sc(text);
    TMgDateTime value = 0;
    if (!scanTime(sc, fs, value) || !sc.atEnd())
        throw EConvertError("'" + text + "' is not a valid time");
    return value;
}

TMgDateTime StrToDateTime(const std::string& text, const TMgLocale& fs)
{
    Scanner sc(text);
    TMgDateTime date = 0, time = 0;
    if (scanDate(sc, fs, date)) {
        if (sc.atEnd())
            return date;
        if (scanTime(sc, fs, time) && sc.atEnd())
            return date < 0 ? date - time : date + time;
    } else {
        // scanDate may have moved the position before failing, so the time is read from the start.
        // Its value is the time alone, on day 0.
        sc.setPos(0);
        if (scanTime(sc, fs, time) && sc.atEnd())
            return time;
    }
    throw EConvertError("'" + text + "' is not a valid date and time");
}

} // namespace mg
