#pragma once

// Date-time values are days since 1899-12-30; the fraction is the time of day. These helpers
// encode, decode, write and read them with the locale's patterns and the old format letters.

#include "merge/format/mgconvert.h"

#include <cstdint>
#include <string>
#include <vector>

namespace mg
{

using TMgDateTime = double;

struct TMgDateParts {
    int Year = 1899, Month = 12, Day = 30;
    int Hour = 0, Minute = 0, Second = 0, MilliSecond = 0;
};

// Throws EConvertError "Invalid argument to date encode" / "... time encode".
TMgDateTime EncodeDate(int year, int month, int day);
TMgDateTime EncodeTime(int hour, int minute, int second, int milliSecond);
bool TryEncodeDate(int year, int month, int day, TMgDateTime& value);
TMgDateParts DecodeDateTime(TMgDateTime value);
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int DayOfWeek(TMgDateTime value); // 1 Sunday .. 7 Saturday

// The format letters: d dd ddd dddd ddddd (short date) dddddd (long date), m mm mmm mmmm
// (minutes after h or hh), yy yyyy, h hh, n nn, s ss, z zzz, t (short time) tt (long time),
// am/pm a/p ampm, c (short date and, unless midnight, long time), / and : (the separators),
// text in double or single quotes. An empty format is "c".
std::string FormatDateTime(const std::string& format, TMgDateTime value, const TMgLocale& fs);
// A format read once, for a tag that writes many values in it: what FormatDateTime decides from
// the format's letters alone is decided here; the value and the locale's patterns, separators
// and texts are read when a value is written.
struct TMgDateFormat {
    struct Step {
        uint8_t Kind = 0;
        uint8_t Width = 0; // digits, or the letters' count where it chooses a text
        uint32_t From = 0; // literal text: its place in Text
        uint32_t Size = 0;
    };
    // The steps in order: held in place up to kNearSteps, as a letter's formats are, else in Far.
    const Step* begin() const { return Count <= kNearSteps ? Near : Far.data(); }
    const Step* end() const { return begin() + Count; }
    bool empty() const { return Count == 0; }
    Step& back() { return (Count <= kNearSteps ? Near : Far.data())[Count - 1]; }
    Step& add() { return Count < kNearSteps ? Near[Count++] = Step() : addFar(); }
    void clear();
    std::string Text; // the literal characters of every literal step

private:
    Step& addFar();
    static constexpr size_t kNearSteps = 16;
    Step Near[kNearSteps];
    std::vector<Step> Far;
    size_t Count = 0;
};
void CompileDateFormat(const std::string& format, TMgDateFormat& compiled);
// Appends what FormatDateTime writes of value in the format compiled from.
void AppendDateTime(std::string& out, const TMgDateFormat& format, TMgDateTime value, const TMgLocale& fs);
// The same text written at `to`, room of kMgDateTextRoom bytes: its size, or -1 where it is longer
// or names a pattern of the locale (AppendDateTime writes those).
inline constexpr size_t kMgDateTextRoom = 64;
int WriteDateTime(char* to, const TMgDateFormat& format, TMgDateTime value, const TMgLocale& fs);
std::string DateToStr(TMgDateTime value, const TMgLocale& fs);
std::string TimeToStr(TMgDateTime value, const TMgLocale& fs);
std::string DateTimeToStr(TMgDateTime value, const TMgLocale& fs);

// Read a text in the order of the short date pattern, with the date and time separators.
// Throw EConvertError "'s' is not a valid date" / "... valid time" / "... valid date and time".
TMgDateTime StrToDate(const std::string& text, const TMgLocale& fs);
TMgDateTime StrToTime(const std::string& text, const TMgLocale& fs);
TMgDateTime StrToDateTime(const std::string& text, const TMgLocale& fs);

} // namespace mg
