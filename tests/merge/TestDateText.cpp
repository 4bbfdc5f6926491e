// Date-time values: days since 1899-12-30, the format letters and reading dates back.

#include "merge/format/mgdatetext.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

TEST(DateText, DaysCountFromTheEndOf1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2);
    EXPECT_EQ(EncodeDate(2024, 3, 5), 45356);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    const TMgDateParts p = DecodeDateTime(45356 + EncodeTime(23, 59, 59, 999));
    EXPECT_EQ(p.Year, 2024);
    EXPECT_EQ(p.Month, 3);
    EXPECT_EQ(p.Day, 5);
    EXPECT_EQ(p.Hour, 23);
    EXPECT_EQ(p.MilliSecond, 999);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 5)), 3); // a Tuesday
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2000, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
}

TEST(DateText, FormatLetters)
{
    const TMgLocale fs;
    const TMgDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 50);
    static const std::pair<const char*, const char*> cases[] = {
        { "mm/dd/yyyy", "03/05/2024" },
        { "m/d/yy", "3/5/24" },
        { "dddd, mmmm d, yyyy", "Tuesday, March 5, 2024" },
        { "ddd mmm", "Tue Mar" },
        { "hh:mm:ss.zzz", "14:07:09.050" },
        { "h:nn am/pm", "2:07 pm" },
        { "h:nn AMPM", "2:07 PM" },
        { "h a/p", "2 p" },
        { "\"at\" h 'o''clock'", "at 14 oclock" },
        { "ddddd t", "03/05/2024 2:07 PM" },
        { "c", "03/05/2024 2:07:09 PM" },
        { "", "03/05/2024 2:07:09 PM" },
        { "yyyymmdd", "20240305" },
    };
    for (const auto& [format, text] : cases) {
        SCOPED_TRACE(format);
        EXPECT_EQ(FormatDateTime(format, t, fs), text);
    }
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5), fs), "03/05/2024");
    EXPECT_EQ(TimeToStr(EncodeTime(0, 5, 0, 0), fs), "12:05:00 AM");
}

// A locale's patterns may name each other: they are written two deep and no deeper, and an
// empty one writes nothing.
TEST(DateText, LocalePatternsNestTwoDeep)
{
    TMgLocale fs;
    fs.DateSeparator = '.';
    fs.TimeSeparator = 'h';
    fs.ShortDateFormat = "dd/mm/yy";
    fs.LongDateFormat = "d mmmm yyyy 'r.' c";
    fs.ShortTimeFormat = "hh:nn ddddd";
    fs.LongTimeFormat = "t:ss";
    const TMgDateTime t = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 50);
    static const std::pair<const char*, const char*> cases[] = {
        { "c", "05.03.24 14h07 h09" },
        { "dddddd", "5 March 2024 r. 05.03.24 h09" },
        { "t", "14h07 05.03.24" },
        { "tt", "14h07 h09" },
        { "ddddd t", "05.03.24 14h07 05.03.24" },
    };
    for (const auto& [format, text] : cases) {
        SCOPED_TRACE(format);
        EXPECT_EQ(FormatDateTime(format, t, fs), text);
        TMgDateFormat compiled;
        CompileDateFormat(format, compiled);
        std::string written;
        AppendDateTime(written, compiled, t, fs);
        EXPECT_EQ(written, text);
    }
    TMgLocale empty;
    empty.ShortDateFormat = "";
    empty.LongTimeFormat = "";
    EXPECT_EQ(FormatDateTime("c", t, empty), " ");
}

// A format read once into steps writes every value as the format read each time does: every letter,
// its runs and cases, quotes, "m" after an hour, the nested patterns and separators of two
// locales, odd dates and times.
TEST(DateText, CompiledFormatWritesAsTheFormatText)
{
    TMgLocale us;
    TMgLocale other;
    other.DateSeparator = '.';
    other.TimeSeparator = 'h';
    other.ShortDateFormat = "dd/mm/yy";
    other.LongDateFormat = "d mmmm yyyy 'r.'";
    other.ShortTimeFormat = "hh:nn";
    other.LongTimeFormat = "t:ss";
    other.TimeAMString = "vorm.";
    other.TimePMString = "nachm.";
    static const char* const formats[]
        = { "", "c", "C", "mmmm d, yyyy", "mm/dd/yyyy", "MMM-DD-YY", "m/d/y", "mmmmmm", "ddd dddd", "ddddd",
              "dddddd", "ddddddddd", "dD", "yyy", "y", "yyyyy", "hh:mm:ss.zzz", "h:m", "hh mm", "h.mm", "h,m",
              "hhh nnn sss zzzz", "z zz", "h:nn am/pm", "H:NN AM/PM", "h:mm A/P", "h a/p", "hh AMPM", "ampm",
              "am", "a", "A/p", "\"at\" h 'o''clock'", "'unclosed", "\"", "''", "t tt ttt", "mm:hh:mm",
              "h \"x\" m", "h' 'm", "/:", "c t", "x-y-z q", "mm:ss", "n:s", "dddd \"the\" d",
              // Texts near and past the room a date is written in place in.
              "'__________________________________________________________' yyyy",
              "'_____________________________________________________________' yyyy",
              "dddd mmmm 'the ____________________________________________' dddd",
              // Steps near and past the number a compiled format holds in place.
              "d/m/y h:n:s d/m", "d/m/y h:n:s d/m/", "d/m/y h:n:s d/m/y", "dd/mm/yy hh:nn:ss dd/mm/yy hh:nn:ss" };
    const TMgDateTime values[] = { 0, EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 50),
        EncodeDate(2024, 12, 31) + EncodeTime(0, 0, 0, 1), EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31),
        EncodeDate(1850, 6, 15) + EncodeTime(12, 30, 0, 0), -0.5,
        EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 999) };
    // One format compiled again over the last one, as a variable's format is, writes alike.
    TMgDateFormat again;
    for (const char* format : formats) {
        TMgDateFormat compiled;
        CompileDateFormat(format, compiled);
        CompileDateFormat(format, again);
        for (const TMgLocale* fs : { &us, &other }) {
            for (const TMgDateTime value : values) {
                SCOPED_TRACE(std::string(format) + " at " + std::to_string(value));
                std::string written = "kept ";
                AppendDateTime(written, compiled, value, *fs);
                const std::string text = FormatDateTime(format, value, *fs);
                EXPECT_EQ(written, "kept " + text);
                written.clear();
                AppendDateTime(written, again, value, *fs);
                EXPECT_EQ(written, text);
                // In place: the same text, or none where it leaves the value to AppendDateTime.
                char room[kMgDateTextRoom];
                const int size = WriteDateTime(room, compiled, value, *fs);
                if (size >= 0) {
                    EXPECT_EQ(std::string(room, static_cast<size_t>(size)), text);
                }
            }
        }
    }
    // The letters' own formats, which name no pattern of the locale, are written in place.
    for (const char* format : { "mmmm d, yyyy", "mm/dd/yyyy", "dddd, mmm d yy h:nn am/pm" }) {
        SCOPED_TRACE(format);
        TMgDateFormat compiled;
        CompileDateFormat(format, compiled);
        char room[kMgDateTextRoom];
        const TMgDateTime value = values[1];
        const int size = WriteDateTime(room, compiled, value, us);
        ASSERT_GE(size, 0);
        EXPECT_EQ(std::string(room, static_cast<size_t>(size)), FormatDateTime(format, value, us));
    }
    // A value out of range fails as it does for the format text.
    TMgDateFormat compiled;
    CompileDateFormat("yyyy", compiled);
    std::string out;
    EXPECT_THROW(AppendDateTime(out, compiled, 2e9, us), EConvertError);
    EXPECT_THROW(FormatDateTime("yyyy", 2e9, us), EConvertError);
}

TEST(DateText, ReadsDatesInThePatternOrder)
{
    TMgLocale fs;
    EXPECT_EQ(StrToDate("3/5/2024", fs), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate(" 03/05/2024 ", fs), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("3/5/2024 2:07 PM", fs), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 0, 0));
    EXPECT_EQ(StrToDateTime("3/5/2024 12:00:01 AM", fs), EncodeDate(2024, 3, 5) + EncodeTime(0, 0, 1, 0));
    EXPECT_EQ(StrToTime("14:30:15", fs), EncodeTime(14, 30, 15, 0));
    EXPECT_EQ(StrToDateTime("14:30", fs), EncodeTime(14, 30, 0, 0));
    fs.ShortDateFormat = "dd.MM.yyyy";
    fs.DateSeparator = '.';
    EXPECT_EQ(StrToDate("5.3.2024", fs), EncodeDate(2024, 3, 5));
    static const std::pair<const char*, const char*> bad[] = {
        { "2/30/2024", "'2/30/2024' is not a valid date" },
        { "abc", "'abc' is not a valid date" },
        { "5.3.2024 x", "'5.3.2024 x' is not a valid date" },
    };
    for (const auto& [text, message] : bad) {
        SCOPED_TRACE(text);
        try {
            StrToDate(text, fs);
            ADD_FAILURE();
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_THROW(StrToTime("25:00", fs), EConvertError);
    EXPECT_THROW(StrToDateTime("5.3.2024 9:61", fs), EConvertError);
}

} // namespace
