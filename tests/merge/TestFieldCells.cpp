// Text and number fields are written from their cells straight into the letter: the text escaped
// where it goes, the number formatted from the number. Every byte must be the one the field's
// text and number calls give, in every format, locale and option, also past the room the run
// gathers its output in.

#include "ForwardingField.h"
#include "MergeTestSupport.h"

#include "TestLocales.h"
#include "merge/format/mgformat.h"
#include "merge/mgmemdataset.h"
#include "merge/output/mgrtfstream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace mg;
using namespace mgtest;

namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The field as a data set without cells shows it: every other call as it is.
class WithoutCell : public ForwardingField
{
public:
    using ForwardingField::ForwardingField;
    std::string_view TextView(std::string& buffer) const override { return m_inner.TextView(buffer); }
    bool NumberValue(double& value) const override { return m_inner.NumberValue(value); }
};

class WithoutCells : public TMgDataSet
{
public:
    explicit WithoutCells(TMgMemDataSet& inner)
        : m_inner(inner)
    {
        for (int i = 0; i < inner.FieldCount(); ++i)
            m_fields.push_back(std::make_unique<WithoutCell>(*inner.Fields(i)));
    }
    std::string Name() const override { return m_inner.Name(); }
    int FieldCount() const override { return m_inner.FieldCount(); }
    TMgField* Fields(int index) override
    {
        return index >= 0 && index < FieldCount() ? m_fields[static_cast<size_t>(index)].get() : nullptr;
    }
    TMgField* FindField(const std::string& name) override
    {
        for (auto& field : m_fields)
            if (UpperText(field->FieldName()) == UpperText(name))
                return field.get();
        return nullptr;
    }
    void First() override { m_inner.First(); }
    void Next() override { m_inner.Next(); }
    void Prior() override { m_inner.Prior(); }
    void Last() override { m_inner.Last(); }
    bool Bof() const override { return m_inner.Bof(); }
    bool Eof() const override { return m_inner.Eof(); }
    bool IsEmpty() const override { return m_inner.IsEmpty(); }

private:
    TMgMemDataSet& m_inner;
    std::vector<std::unique_ptr<WithoutCell>> m_fields;
};

// Texts: every byte, UTF-8 within and beyond code page 1252, sequences that are not UTF-8, line
// ends, trailing blanks, a text longer than the run's gathering room with escapes across it.
std::vector<TMgMemCell> textCells()
{
    std::string everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.push_back(static_cast<char>(b));
    std::string longText;
    for (int i = 0; i < 900; ++i)
        longText += "ab{\\}\n\xC3\xA9\xE6\x9D\x8E";
    return { std::string("Creditor {7}"), everyByte,
        std::string("Ren\xC3\xA9 Pawe\xC5\x82 Nguy\xE1\xBB\x85n \xE6\x9D\x8E"),
        std::string("\xF0\x9F\x98\x80 \xC3 \xE2\x82 \xFF\xFE \xED\xA0\x80 \xC0\xAF"),
        std::string("one\r\ntwo\nthree\rfour\tfive"), std::string("blanks   "), std::string("   "),
        std::string(""), std::nullopt, longText, std::string("12.50"), std::string(" 7 "),
        std::string("St. Louis") };
}

// Numbers: zero of both signs, amounts, ties of the decimals and of the sixteenth digit, many
// decimals, 1e15 and beyond, tiny and subnormal, the range's end, NaN and infinities, whole
// numbers, null.
std::vector<TMgMemCell> numberCells(bool amounts = true)
{
    std::vector<TMgMemCell> cells = { 0.0, -0.0, 1234.05, -3702.1499999999996, 2.675, -2.675, 0.125, 1.005,
        999.995, -999.995, 9999.9999, 0.5, -0.5, 1.0 / 3.0, 0.1 + 0.2, 0.00005, 0.000049999, 9.9999e-6, 1e-5,
        1e-7, -1e-7, 99999999999.9999, 99999999999999.99, 123456789012345.6, 999999999999999.0,
        999999999999999.5, 1e15, 1.5e16, 1e300, 5e-324, 1.7976931348623157e308, kNaN, kInf, -kInf,
        std::nullopt, int64_t { 0 }, int64_t { -5 }, int64_t { 1234567 }, (int64_t { 1 } << 53) + 1,
        std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() };
    // Every count of whole digits on both sides of each thousands mark, with and without cents.
    for (double power = 1; power < 1e15; power *= 10) {
        for (const double value : { power - 1, power, power + 0.05, power - 0.01, -(power + 0.25) })
            cells.emplace_back(value);
    }
    // Amounts of every size and sign with up to six decimals.
    for (int i = 1; amounts && i < 400; ++i) {
        const double digits = static_cast<double>((static_cast<int64_t>(i) * i * 7919) % 1000003);
        const double value = digits / std::pow(10.0, i % 7) * std::pow(10.0, i % 11);
        cells.emplace_back(i % 3 == 0 ? -value : value);
    }
    return cells;
}

TMgFormatSpec spec(TMgFormatId id, int width, int decimals)
{
    TMgFormatSpec s;
    s.FormatId = static_cast<int32_t>(id);
    s.Width = width;
    s.Decimals = decimals;
    return s;
}

// The locales a letter may be merged in: separators, currency texts before and after, a blank
// one, one beyond ASCII, an empty one and one with digits, every negative form.
std::vector<TMgLocale> locales()
{
    std::vector<TMgLocale> list = { TMgLocale(), europeanLocale(), trailingCurrencyLocale() };
    TMgLocale blanks = europeanLocale();
    blanks.ThousandSeparator = ' ';
    blanks.CurrencyString = " kr ";
    list.push_back(blanks);
    TMgLocale euro;
    euro.CurrencyString = "\xE2\x82\xAC";
    euro.CurrencyFormat = 2;
    list.push_back(euro);
    TMgLocale none;
    none.CurrencyString = "";
    none.CurrencyFormat = 3;
    list.push_back(none);
    TMgLocale digits;
    digits.CurrencyString = "R1";
    list.push_back(digits);
    TMgLocale inGrammar; // a separator the number grammar reads otherwise
    inGrammar.DecimalSeparator = 'E';
    list.push_back(inGrammar);
    for (int form = 0; form < 17; ++form) {
        TMgLocale negative;
        negative.NegCurrFormat = form;
        negative.CurrencyFormat = form % 5;
        list.push_back(negative);
    }
    return list;
}

TEST(FieldCells, numbersFormatFromTheirCellAsFromTheirField)
{
    TMgMemDataSet rows("Q", { { "N", TMgFieldType::ftCurrency } });
    for (const TMgMemCell& cell : numberCells())
        rows.AppendRow({ cell });
    const TMgFormatId ids[] = { TMgFormatId::FFIX, TMgFormatId::FNUM, TMgFormatId::FCUR, TMgFormatId::FEXP,
        TMgFormatId::FFIXR, TMgFormatId::FNUMR, TMgFormatId::NOFORMAT };
    const std::pair<int, int> sizes[] = { { 18, 2 }, { 15, 0 }, { 14, 2 }, { 4, 2 }, { 3, 0 }, { 1, 18 },
        { 18, 18 }, { 10, 4 }, { 0, -1 } };
    int fast = 0;
    for (const TMgLocale& fs : locales()) {
        for (const bool clearZero : { false, true }) {
            TMgValueTextOptions options;
            options.Format.NumericFormatClearZero = clearZero;
            for (rows.First(); !rows.Eof(); rows.Next()) {
                const TMgField& field = *rows.Fields(0);
                std::string buffer;
                const TMgCellValue cell = field.CellValue(buffer);
                if (cell.Type != TMgCellValue::Kind::Number)
                    continue;
                for (const TMgFormatId id : ids) {
                    for (const auto& [width, decimals] : sizes) {
                        const TMgFormatSpec s = spec(id, width, decimals);
                        char out[kMgNumberTextRoom];
                        const int length = NumberFieldText(cell.Number, s, options.Format, fs, out);
                        if (length < 0)
                            continue;
                        ++fast;
                        ASSERT_EQ(
                            std::string(out, static_cast<size_t>(length)), FieldText(field, s, options, fs))
                            << field.AsString() << " as " << FormatRow(id).Name << "(" << width << ":"
                            << decimals << ") in '" << fs.CurrencyString << "' " << fs.CurrencyFormat << "/"
                            << fs.NegCurrFormat << (clearZero ? ", zero cleared" : "");
                    }
                }
            }
        }
    }
    EXPECT_GT(fast, 10000); // the cell's way was taken, not only the field's
}

// Amounts round to their units from the scaled number where it lies clear of a half unit, else
// from their fifteen digits: at every count of decimals a format takes that way, amounts of a
// letter's table, half units and numbers a step or a few away from them, on both sides of every
// power of ten and near the largest amount, give the digits of the general way.
TEST(FieldCells, amountsRoundToTheDigitsOfTheGeneralWay)
{
    TMgMemDataSet rows("Q", { { "N", TMgFieldType::ftCurrency } });
    std::vector<double> values;
    for (int n = 1; n <= 4000; ++n)
        values.push_back(1234.05 * n);
    const auto around = [&values](double value) {
        double below = value, above = value;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
        }
        for (const double v :
            { value, std::nextafter(value, 0.0), std::nextafter(value, 1e300), below, above })
            values.push_back(v);
    };
    for (int64_t k = 1; k < 2000; ++k) {
        const double count = static_cast<double>(k * k * 7919 % 1000000007);
        for (const double scale : { 2.0, 20.0, 200.0, 2000.0, 20000.0 })
            around((2 * count + 1) / scale); // half a unit of 0 to 4 decimals
    }
    for (double power = 1e-6; power < 1e12; power *= 10) {
        around(power);
        around(power * 0.999995);
        around(power * 9.99995);
    }
    around(9999999999.995);
    around(99999999999.995);
    for (const double value : values) {
        rows.AppendRow({ value });
        rows.AppendRow({ -value });
    }
    TMgValueTextOptions options;
    const TMgLocale fs;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const TMgField& field = *rows.Fields(0);
        const double number = field.AsFloat();
        for (const TMgFormatId id : { TMgFormatId::FCUR, TMgFormatId::FNUM, TMgFormatId::FFIX }) {
            for (const int width : { 12, 15, 18 }) {
                for (int decimals = 0; decimals <= 4; ++decimals) {
                    const TMgFormatSpec s = spec(id, width, decimals);
                    char out[kMgNumberTextRoom];
                    const int length = NumberFieldText(number, s, options.Format, fs, out);
                    if (length < 0)
                        continue;
                    ASSERT_EQ(std::string(out, static_cast<size_t>(length)), FieldText(field, s, options, fs))
                        << std::hexfloat << number << " as " << FormatRow(id).Name << "(" << width << ":"
                        << decimals << ")";
                }
            }
        }
    }
}

// An amount in cents, written by its own short way where it takes it, gives the bytes of the general
// number writer: every number of the tables (ties, sizes, both zeros, NaN, infinities), amounts a
// step either side of each half cent and of each thousands mark, in every locale, with and without
// a cleared zero, at the widths that take the short way.
TEST(FieldCells, amountsInCentsAreWrittenAsTheGeneralNumberWriterWritesThem)
{
    std::vector<double> values;
    for (const TMgMemCell& cell : numberCells())
        if (const double* number = cell ? std::get_if<double>(&*cell) : nullptr)
            values.push_back(*number);
    for (int n = 1; n <= 2000; ++n)
        values.push_back(1234.05 * n);
    for (double power = 1; power < 1e11; power *= 10) {
        for (const double base : { power, power - 0.005, power + 0.005, 4294967.295, 4294967295.0 }) {
            double below = base, above = base;
            for (int step = 0; step < 3; ++step) {
                values.push_back(below = std::nextafter(below, -1e300));
                values.push_back(above = std::nextafter(above, 1e300));
            }
            values.push_back(base);
        }
    }
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    int fast = 0;
    for (const TMgLocale& fs : locales()) {
        for (const TMgFormatId id : { TMgFormatId::FFIX, TMgFormatId::FNUM, TMgFormatId::FCUR }) {
            TMgNumberForm form;
            if (!PrepareNumberForm(id, fs, form))
                continue;
            for (const int width : { 12, 15, 18 }) {
                const TMgFormatSpec s = spec(id, width, 2);
                for (const bool clearZero : { false, true }) {
                    for (const double value : values) {
                        char cents[kMgNumberTextRoom];
                        const int length = CentsFormText(value, clearZero, form, cents);
                        if (length < 0)
                            continue;
                        ++fast;
                        char general[kMgNumberTextRoom];
                        const int expected = NumberFormText(value, s, clearZero, form, general);
                        ASSERT_EQ(std::string(cents, static_cast<size_t>(length)),
                            std::string(general, static_cast<size_t>(std::max(expected, 0))))
                            << std::hexfloat << value << " as " << FormatRow(id).Name << "(" << width
                            << ":2) in '" << fs.CurrencyString << "' " << fs.CurrencyFormat << "/"
                            << fs.NegCurrFormat << (clearZero ? ", zero cleared" : "");
                    }
                }
            }
        }
    }
    EXPECT_GT(fast, 100000); // the short way was taken, not only declined
}

// The amounts around which the cents writers change their way: both sides of every power of ten
// and thousands mark, half cents, 2^32 cents and 2^53 units, with steps of one unit in the last
// place either side, and a letter's amounts; both signs.
std::vector<double> centsEdges()
{
    std::vector<double> values;
    for (const TMgMemCell& cell : numberCells())
        if (const double* number = cell ? std::get_if<double>(&*cell) : nullptr)
            values.push_back(*number);
    for (int n = 1; n <= 2000; ++n)
        values.push_back(1234.05 * n);
    std::vector<double> bases = { 0.005, 0.015, 0.995, 2.675, 42949672.95, 42949672.955, 42949672.96,
        42949672.945, 21474836.48, 21474836.475, 4294967296.0, 9007199254740992.0, 90071992547409.92,
        9007199254740993.0, 999999.995, 9999999.995 };
    for (double power = 0.01; power < 1e17; power *= 10) {
        for (const double base : { power, power - 0.005, power + 0.005, power - 0.01 })
            bases.push_back(base);
    }
    for (const double base : bases) {
        double below = base, above = base;
        for (int step = 0; step < 3; ++step) {
            values.push_back(below = std::nextafter(below, -1e300));
            values.push_back(above = std::nextafter(above, 1e300));
        }
        values.push_back(base);
    }
    const size_t count = values.size();
    for (size_t i = 0; i < count; ++i)
        values.push_back(-values[i]);
    return values;
}

// A tag's amount in cents written from the form made for it gives the bytes of the general number
// writer and the tag's codes, in every locale, format, width and size of codes, with and without a
// cleared zero; it stores nothing past its room. Forms without thousands marks, with a blank at a
// side's end or a side longer than sixteen bytes with the codes are not made.
TEST(FieldCells, amountsInCentsOfATagAreTheGeneralWritersWithTheCodes)
{
    const std::vector<double> values = centsEdges();
    const std::string codes = "\\b\\i\\ul\\strike\\scaps ";
    int fast = 0;
    for (const TMgLocale& fs : locales()) {
        for (const TMgFormatId id : { TMgFormatId::FFIX, TMgFormatId::FNUM, TMgFormatId::FCUR }) {
            TMgNumberForm form;
            if (!PrepareNumberForm(id, fs, form))
                continue;
            for (const int codesCount : { 0, 1, 2, 7, 13, 14, 15, 16, 17, 21 }) {
                const auto codesSize = static_cast<size_t>(codesCount);
                const std::string_view tagCodes(codes.data(), codesSize);
                TMgCentsForm cents;
                const bool made = PrepareCentsForm(form, tagCodes, cents);
                bool fits = form.Group;
                for (const TMgNumberForm::Side& side : form.Sign)
                    fits
                        = fits && !side.BlankEnd && side.BeforeSize <= 16 && side.AfterSize + codesSize <= 16;
                ASSERT_EQ(made, fits)
                    << FormatRow(id).Name << " in '" << fs.CurrencyString << "' " << fs.CurrencyFormat << "/"
                    << fs.NegCurrFormat << ", codes " << codesSize;
                if (!made)
                    continue;
                for (const int width : { 12, 18 }) {
                    const TMgFormatSpec s = spec(id, width, 2);
                    for (const bool clearZero : { false, true }) {
                        // Every amount without codes; with codes, where the trailing side changes.
                        for (size_t i = 0; i < values.size(); i += codesSize == 0 ? 1 : 7) {
                            const double value = values[i];
                            constexpr size_t kGuard = 32;
                            char room[kMgCentsTextRoom + kGuard];
                            std::memset(room, 0x5A, sizeof(room));
                            const char* const end = WriteCentsText(room, value, clearZero, cents);
                            ASSERT_EQ(
                                std::string(room + kMgCentsTextRoom, kGuard), std::string(kGuard, '\x5A'))
                                << "written past its room: " << std::hexfloat << value;
                            if (!end)
                                continue;
                            ++fast;
                            char general[kMgNumberTextRoom];
                            const int length = NumberFormText(value, s, clearZero, form, general);
                            ASSERT_GE(length, 0) << std::hexfloat << value;
                            ASSERT_EQ(std::string(static_cast<const char*>(room), end),
                                std::string(general, static_cast<size_t>(length)) + std::string(tagCodes))
                                << std::hexfloat << value << " as " << FormatRow(id).Name << "(" << width
                                << ":2) in '" << fs.CurrencyString << "' " << fs.CurrencyFormat << "/"
                                << fs.NegCurrFormat << (clearZero ? ", zero cleared" : "") << ", codes "
                                << codesSize;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(fast, 100000); // the short way was taken, not only declined
}

// One letter per format over every row, merged from the cells and from the fields alone, by the
// decoded run and record by record.
TEST(FieldCells, lettersFromCellsAreTheLettersFromTheFields)
{
    TempDir dir;
    TMgMemDataSet rows("Q",
        { { "T", TMgFieldType::ftString }, { "M", TMgFieldType::ftMemo }, { "N", TMgFieldType::ftFloat },
            { "C", TMgFieldType::ftCurrency }, { "I", TMgFieldType::ftInteger },
            { "B", TMgFieldType::ftBCD } });
    const std::vector<TMgMemCell> texts = textCells();
    const std::vector<TMgMemCell> numbers = numberCells(false);
    const size_t count = std::max(texts.size(), numbers.size());
    for (size_t i = 0; i < count; ++i) {
        const TMgMemCell& text = texts[i % texts.size()];
        const TMgMemCell& number = numbers[i];
        // Texts in number columns and numbers in text columns now and then.
        rows.AppendRow({ i % 5 == 4 ? number : text, text, number, i % 7 == 6 ? text : number,
            i % 2 ? number : TMgMemCell(int64_t { static_cast<int64_t>(i) - 50 }), number });
    }
    WithoutCells plain(rows);
    const char* const formats[] = { "", "FCUR", "FNUM", "FFIX", "FEXP", "FFIXR", "FNUMR", "FBOOL" };
    const char* const sizes[] = { "", ",10:4", ",2", ",3:0" };
    const char* const columns[] = { "T", "M", "N", "C", "I", "B" };
    struct Setting {
        const char* name;
        TMgLocale locale;
        TMgRTFOptions options;
        uint16_t lang;
    };
    // Marks that RTF escapes: a number's text then goes through the escaper.
    TMgLocale escaped;
    escaped.CurrencyString = "\xE2\x82\xAC{";
    escaped.ThousandSeparator = '\\';
    escaped.NegCurrFormat = 5;
    TMgLocale latin1 = europeanLocale();
    latin1.ThousandSeparator = '\xA0';
    latin1.CurrencyString = "\xA3";
    const Setting settings[] = {
        { "the default", TMgLocale(), TMgRTFOptions {}, 1033 },
        { "european, zero cleared", europeanLocale(),
            TMgRTFOptions { TMgRTFOption::eoNumericFormatClearZero }, 1031 },
        { "trailing currency", trailingCurrencyLocale(), TMgRTFOptions {}, 0 },
        { "marks that need escapes", escaped, TMgRTFOptions {}, 1033 },
        { "code page marks, zero cleared", latin1, TMgRTFOptions { TMgRTFOption::eoNumericFormatClearZero },
            2057 },
    };
    for (const Setting& setting : settings) {
        for (const char* format : formats) {
            for (const char* size : sizes) {
                if (!*format && *size)
                    continue;
                // Each tag keeps codes written inside it.
                std::string body = "\\\\SCAN(Q)\\\\";
                for (const char* column : columns) {
                    const std::string field = std::string("Q.{\\i }") + column;
                    body += "<\\\\" + (*format ? std::string(format) + "(" + field + size + ")" : field)
                        + "\\\\>";
                }
                body += "\\par\r\n\\\\ENDSCAN\\\\";
                SCOPED_TRACE(std::string(setting.name) + ": " + body);
                auto merge = [&](TMgDataSet& data, bool typed) {
                    TMgRTF::ForgetCompiledTemplates();
                    TMgRTF rtf;
                    rtf.SetFormatSettings(setting.locale);
                    rtf.SetOptions(setting.options);
                    rtf.SetLang(setting.lang);
                    rtf.SetTypedRun(typed);
                    try {
                        // Twice: the second merge runs the kept template's instructions.
                        mergeText(rtf, dir, "{\\rtf1 " + body + "}", { &data });
                        return mergeText(rtf, dir, "{\\rtf1 " + body + "}", { &data });
                    } catch (const std::exception& error) {
                        return std::string("error: ") + error.what();
                    }
                };
                const std::string expected = merge(plain, false);
                EXPECT_EQ(merge(rows, true), expected);
                EXPECT_EQ(merge(plain, true), expected);
                EXPECT_EQ(merge(rows, false), expected);
            }
        }
    }
}

// The second merge of text by a fresh engine that setUp prepared, typed or record by record: the
// first compiled and kept the template, the second runs the kept form.
std::string mergedAgain(bool typed, const TempDir& dir, const std::string& text, TMgDataSet& rows,
    const std::function<void(TMgRTF&)>& setUp)
{
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF rtf;
    setUp(rtf);
    rtf.SetTypedRun(typed);
    mergeText(rtf, dir, text, { &rows });
    return mergeText(rtf, dir, text, { &rows });
}

// Amounts and texts written by the short steps of their tags, in letters: tags with codes of
// lengths around the sixteen bytes a step stores whole, amounts around 2^32 cents, half cents and
// the thousands marks, zeros of both signs, texts of 0 to 19 bytes with braces, backslashes,
// trailing blanks and marks the general escaper writes, enough rows for values to meet the end of
// the gathered output at every place; in every locale, language code size and with and without a
// cleared zero: the letter the record-by-record run writes.
TEST(FieldCells, shortStepsOfAmountsAndTextsInLettersAsRecordByRecord)
{
    TempDir dir;
    TMgMemDataSet rows("Q", { { "N", TMgFieldType::ftCurrency }, { "T", TMgFieldType::ftString } });
    const std::vector<double> values = centsEdges();
    std::vector<std::string> texts = { "Creditor {7}", "a\\b", "{}", "", " ", "x}   ", "Ren\xC3\xA9 {1}",
        "tab\there", "0123456789abcdef", "0123456789abcde{", "0123456789abcdef{", "{0123456789abcdef",
        "}}}}}}}}}}}}}}}}", "\\\\\\\\\\\\\\\\\\\\", "sixteen bytes {} " };
    for (size_t i = 0; i < values.size(); i += 5)
        rows.AppendRow({ values[i], texts[i / 5 % texts.size()] });
    const std::string text = "{\\rtf1 \\\\SCAN(Q)\\\\<\\\\FCUR(Q.N)\\\\|\\\\FNUM(Q.{\\b }N)\\\\|"
                             "\\\\FCUR(Q.{\\b\\i\\ul }N,15:2)\\\\|\\\\FCUR(Q.{\\b\\i\\ul\\strike }N)\\\\|"
                             "\\\\FNUM(Q.{\\b\\i\\ul\\strike\\scaps }N,18:2)\\\\|\\\\FFIX(Q.N,12:2)\\\\|"
                             "\\\\Q.T\\\\|\\\\Q.{\\b\\i\\ul\\strike }T\\\\>\\par\r\n\\\\ENDSCAN\\\\}";
    const uint16_t langs[] = { 1033, 0, 65535, 7 };
    int setting = 0;
    for (const TMgLocale& fs : locales()) {
        for (const bool clearZero : { false, true }) {
            const uint16_t lang = langs[setting++ % 4];
            SCOPED_TRACE("'" + fs.CurrencyString + "' " + std::to_string(fs.CurrencyFormat) + "/"
                + std::to_string(fs.NegCurrFormat) + (clearZero ? ", zero cleared, " : ", ")
                + std::to_string(lang));
            const auto setUp = [&](TMgRTF& rtf) {
                rtf.SetFormatSettings(fs);
                if (clearZero)
                    rtf.SetOptions(TMgRTFOptions { TMgRTFOption::eoNumericFormatClearZero });
                rtf.SetLang(lang);
            };
            EXPECT_EQ(mergedAgain(true, dir, text, rows, setUp), mergedAgain(false, dir, text, rows, setUp));
        }
    }
}

// Short values repeated without end fill the gathered output to the run's bound, where their steps
// find no room even after it is written out: the run stops with the output limit's message. (Six
// hundred values a pass reach the bound before the passes' cap.)
TEST(FieldCells, shortStepsRepeatedWithoutEndStopAtTheOutputLimit)
{
    TempDir dir;
    TMgMemDataSet row("a",
        { { "N", TMgFieldType::ftCurrency }, { "T", TMgFieldType::ftString },
            { "P", TMgFieldType::ftString } });
    row.AppendRow({ -1234567.25, std::string("Creditor {1}"), std::string("Plain text") });
    for (const char* value : { "\\\\FCUR(a.N)\\\\", "\\\\a.T\\\\", "\\\\a.P\\\\" }) {
        SCOPED_TRACE(value);
        std::string values;
        for (int i = 0; i < 600; ++i)
            values += value;
        TMgRTF typed;
        const std::string error
            = mergeError(typed, dir, "\\\\SCAN(),while(TRUE)\\\\" + values + "\\\\ENDSCAN\\\\", { &row });
        EXPECT_NE(error.find("The merged letter would exceed 64 MB"), std::string::npos) << error;
    }
}

// Number tags take their form from the locale once per run: in every locale, currency place and
// negative form, each number is written as the record-by-record run writes it.
TEST(FieldCells, numberTagsInEveryLocaleAsRecordByRecord)
{
    TempDir dir;
    TMgMemDataSet rows("Q", { { "N", TMgFieldType::ftCurrency } });
    for (const TMgMemCell& cell : numberCells(false))
        rows.AppendRow({ cell });
    const std::string text = "{\\rtf1 \\\\SCAN(Q)\\\\<\\\\FCUR(Q.N)\\\\|\\\\FNUM(Q.N,10:3)\\\\|"
                             "\\\\FFIX({\\i Q.N},18:0)\\\\|\\\\FCUR(Q.N,12:4)\\\\>\\par\r\n\\\\ENDSCAN\\\\}";
    for (const TMgLocale& fs : locales()) {
        SCOPED_TRACE("'" + fs.CurrencyString + "' " + std::to_string(fs.CurrencyFormat) + "/"
            + std::to_string(fs.NegCurrFormat) + " " + fs.ThousandSeparator + fs.DecimalSeparator);
        const auto setUp = [&](TMgRTF& rtf) { rtf.SetFormatSettings(fs); };
        EXPECT_EQ(mergedAgain(true, dir, text, rows, setUp), mergedAgain(false, dir, text, rows, setUp));
    }
}

// One engine merging the kept template again after its locale, options and language changed:
// each merge writes what a fresh engine writes record by record in the same settings.
TEST(FieldCells, settingsChangedBetweenMergesOfOneEngine)
{
    TempDir dir;
    TMgMemDataSet items("b",
        { { "ITEM", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftCurrency },
            { "QTY", TMgFieldType::ftInteger } });
    items.AppendRow({ std::string("Card {1}"), 1234.5, int64_t { 0 } });
    items.AppendRow({ std::string("Loan"), -0.004, int64_t { 12000 } });
    const std::string text = "{\\rtf1 \\\\SCAN(b)\\\\[\\\\b.ITEM\\\\|\\\\FCUR(b.PRICE)\\\\|"
                             "\\\\FNUM(b.QTY,10:2)\\\\|\\\\FFIX(b.PRICE,3:0)\\\\]\\\\ENDSCAN\\\\}";
    TMgLocale escaped;
    escaped.CurrencyString = "\xE2\x82\xAC";
    escaped.ThousandSeparator = '{';
    struct Setting {
        TMgLocale locale;
        TMgRTFOptions options;
        uint16_t lang;
    };
    const Setting settings[] = { { TMgLocale(), TMgRTFOptions {}, 1033 },
        { escaped, TMgRTFOptions { TMgRTFOption::eoNumericFormatClearZero }, 1031 },
        { europeanLocale(), TMgRTFOptions {}, 0 }, { TMgLocale(), TMgRTFOptions {}, 1033 } };
    TMgRTF::ForgetCompiledTemplates();
    TMgRTF kept;
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.lang);
        TMgRTF fresh;
        for (TMgRTF* rtf : { &kept, &fresh }) {
            rtf->SetFormatSettings(setting.locale);
            rtf->SetOptions(setting.options);
            rtf->SetLang(setting.lang);
        }
        fresh.SetTypedRun(false);
        EXPECT_EQ(mergeText(kept, dir, text, { &items }), mergeText(fresh, dir, text, { &items }));
    }
}

// What a scan's events and calls write goes out where the record-by-record run writes it, also
// between values the decoded run gathers.
TEST(FieldCells, eventsWriteBetweenTheGatheredValues)
{
    TempDir dir;
    TMgMemDataSet items("b", { { "ITEM", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftCurrency } });
    items.AppendRow({ std::string("Card {1}"), 10.25 });
    items.AppendRow({ std::string(5000, '}'), -900.0 });
    items.AppendRow({ std::nullopt, std::nullopt });
    TMgMemDataSet empty("e", { { "X", TMgFieldType::ftString } });
    const char* const bodies[] = {
        "\\\\SCAN(b),SUM(b.PRICE,t)\\\\<\\\\b.ITEM\\\\|\\\\FCUR(b.PRICE)\\\\|\\\\IF(b.PRICE>0)\\\\plus "
        "\\\\FNUM(b.PRICE,10:4)\\\\\\\\ELSE\\\\minus\\\\ENDIF\\\\>\\\\ENDSCAN\\\\ \\\\FCUR(t)\\\\",
        "\\\\SCAN(b)\\\\(\\\\b.ITEM\\\\:\\\\SCAN(e)\\\\\\\\e.X\\\\,\\\\ENDSCAN\\\\\\\\SCAN(b)\\\\"
        "\\\\FCUR(b.PRICE)\\\\\\\\ENDSCAN\\\\)\\\\ENDSCAN\\\\",
        "\\\\SCAN(e),noeof\\\\[\\\\e.X\\\\]\\\\ENDSCAN\\\\\\\\SCAN(b),page\\\\\\\\b.ITEM\\\\\\\\ENDSCAN\\\\",
        // A condition of a user function that writes, beside one of numbers that writes nothing.
        "\\\\SCAN(b),SUM(b.PRICE,t)\\\\<\\\\b.ITEM\\\\\\\\IF(MARK(b.ITEM))\\\\y\\\\ENDIF\\\\\\\\FCUR(b.PRICE)"
        "\\\\"
        "\\\\IF(b.PRICE<0)\\\\n\\\\ENDIF\\\\>\\\\ENDSCAN\\\\",
        // Totals and conditions of rows around an inner scan of no rows, and a count.
        "\\\\SCAN(b),SUM(b.PRICE,t)\\\\<\\\\SCAN(e)\\\\x\\\\ENDSCAN\\\\\\\\IF(b.PRICE>0)\\\\\\\\b.ITEM\\\\"
        "\\\\ELSE\\\\c\\\\ENDIF\\\\>\\\\ENDSCAN\\\\[\\\\SCAN(b),CTN(b.PRICE,k)\\\\\\\\IF(0<b.PRICE)\\\\y"
        "\\\\ENDIF\\\\\\\\ENDSCAN\\\\]\\\\FCUR(t)\\\\ \\\\k\\\\",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto merge = [&](bool typed) {
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF rtf;
            rtf.SetTypedRun(typed);
            auto functions = std::make_shared<TMgUDFList>();
            functions->AddFunction("MARK", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
                [&rtf](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg& result) {
                    if (ByteStream* out = rtf.CurrentOutput())
                        out->write("<mark>");
                    result.Variable->SetAsBoolean(true);
                });
            rtf.SetUDFList(functions);
            auto mark = [&rtf](const char* what) {
                return [&rtf, what](TMgScanInfo& scan) {
                    if (ByteStream* out = rtf.CurrentOutput())
                        out->write(std::string(what) + std::to_string(scan.Number) + ">");
                };
            };
            rtf.OnScanBefore = mark("<before");
            rtf.OnScanRecord = mark("<row");
            rtf.OnScanEof = mark("<end");
            mergeText(rtf, dir, "{\\rtf1 " + std::string(body) + "}", { &items, &empty });
            return mergeText(rtf, dir, "{\\rtf1 " + std::string(body) + "}", { &items, &empty });
        };
        const std::string expected = merge(false);
        EXPECT_NE(expected.find("<row"), std::string::npos);
        EXPECT_EQ(merge(true), expected);
    }
}

// A function that moves the scanned rows in the middle of a row: the fields after it write the
// row it moved to, or a blank and their codes where it moved past the last, whether the data set
// keeps its row's cells or is asked, by the decoded run as record by record.
TEST(FieldCells, valuesFollowRowsMovedWithinARow)
{
    TempDir dir;
    TMgMemDataSet items("b",
        { { "ITEM", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftCurrency },
            { "QTY", TMgFieldType::ftInteger } });
    items.AppendRow({ std::string("Card {1}"), 1234.05, int64_t { 3 } });
    items.AppendRow({ std::string("Loan"), -3702.1499999999996, std::nullopt });
    items.AppendRow({ std::nullopt, 2.675, int64_t { -7 } });
    items.AppendRow({ std::string("Last  "), 0.0, int64_t { 12000 } });
    WithoutCells asked(items);
    const char* const bodies[] = {
        // Every row moves on once more: every second row is written, the last one's later values
        // past the end.
        "\\\\SCAN(b)\\\\<\\\\b.ITEM\\\\|\\\\MOVE('next')\\\\|\\\\b.{\\b }ITEM\\\\|\\\\FCUR(b.PRICE)\\\\|"
        "\\\\FNUM(b.QTY,10:2)\\\\>\\\\ENDSCAN\\\\",
        // Moved only on one row, and back again on another.
        "\\\\SCAN(b)\\\\<\\\\b.ITEM\\\\\\\\IF(b.ITEM='Loan')\\\\\\\\MOVE('next')\\\\\\\\ENDIF\\\\|"
        "\\\\FCUR(b.PRICE)\\\\|\\\\b.ITEM\\\\\\\\IF(b.QTY=12000)\\\\\\\\MOVE('back')\\\\\\\\b.ITEM\\\\"
        "\\\\MOVE('next')\\\\\\\\ENDIF\\\\>\\\\ENDSCAN\\\\",
        // Past the end in a row, to the last row again by the next function.
        "\\\\SCAN(b)\\\\\\\\b.ITEM\\\\\\\\MOVE('next')\\\\\\\\MOVE('next')\\\\\\\\MOVE('next')\\\\"
        "[\\\\b.ITEM\\\\\\\\FFIX(b.PRICE,12:1)\\\\]\\\\MOVE('last')\\\\\\\\b.ITEM\\\\\\\\ENDSCAN\\\\",
        // Totals and comparisons of a row read the row it moved to, and past the last the field.
        "\\\\SCAN(b),SUM(b.PRICE,t),CTN(b.QTY,n)\\\\<\\\\IF(b.PRICE>0)\\\\+\\\\ELSE\\\\-\\\\ENDIF\\\\"
        "\\\\MOVE('next')\\\\\\\\IF(b.QTY<0)\\\\n\\\\ELSIF(b.PRICE>=2.675)\\\\p\\\\ENDIF\\\\"
        "\\\\IF(1000<b.PRICE)\\\\big\\\\ENDIF\\\\>\\\\ENDSCAN\\\\ \\\\FCUR(t)\\\\ \\\\n\\\\",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        auto merge = [&](TMgDataSet& data, bool typed) {
            TMgRTF::ForgetCompiledTemplates();
            TMgRTF rtf;
            rtf.SetTypedRun(typed);
            auto functions = std::make_shared<TMgUDFList>();
            functions->AddFunction("MOVE", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
                [&data](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
                    const std::string way = args[0].Variable->GetAsString();
                    if (way == "next")
                        data.Next();
                    else if (way == "back")
                        data.Prior();
                    else
                        data.Last();
                    result.Variable->SetAsString("");
                });
            rtf.SetUDFList(functions);
            try {
                mergeText(rtf, dir, "{\\rtf1 " + std::string(body) + "}", { &data });
                return mergeText(rtf, dir, "{\\rtf1 " + std::string(body) + "}", { &data });
            } catch (const std::exception& error) {
                return std::string("error: ") + error.what();
            }
        };
        const std::string expected = merge(asked, false);
        EXPECT_EQ(expected.find("error"), std::string::npos) << expected;
        EXPECT_EQ(merge(items, true), expected);
        EXPECT_EQ(merge(asked, true), expected);
        EXPECT_EQ(merge(items, false), expected);
    }
}

} // namespace

// A cell marked plain is copied without a look at its bytes: the mark is right exactly where the
// escaper leaves the text as it is and the text ends in no blank.
TEST(FieldCells, plainTextsAreThoseTheEscaperLeavesAsTheyAre)
{
    std::vector<std::string> texts = { "", "Not my account", "4417-1000", "St. Louis", "blanks ", " lead",
        "a\tb", "Creditor {7}", "back\\slash", "Ren\xC3\xA9", "\xE6\x9D\x8E", std::string(1, '\0'),
        std::string(40, 'x'), std::string(40, 'x') + "}" };
    for (int b = 0; b < 256; ++b)
        texts.push_back(std::string("ab") + static_cast<char>(b) + "cdefghijklmnopqrst");
    for (const TMgMemCell& cell : textCells())
        if (cell)
            texts.push_back(std::get<std::string>(*cell));
    for (const std::string& text : texts) {
        const bool unchanged = EscapeRtfText(text) == text && (text.empty() || text.back() != ' ');
        EXPECT_EQ(MgPlainCellText(text), unchanged) << "'" << text << "'";
    }
}

// A data set that keeps the cells of the fields asked for, as the letters' data set does: a cell
// is Unknown until its field's CellValue is asked, then kept for the rows that follow.
class AskedCells : public WithoutCells
{
public:
    explicit AskedCells(TMgMemDataSet& inner)
        : WithoutCells(inner)
        , m_rows(inner)
    {
        for (int i = 0; i < inner.FieldCount(); ++i)
            m_asking.push_back(std::make_unique<Asking>(*this, i, *inner.Fields(i)));
        m_cells.resize(static_cast<size_t>(inner.FieldCount()));
        moved();
    }
    TMgField* Fields(int index) override
    {
        return index >= 0 && index < FieldCount() ? m_asking[static_cast<size_t>(index)].get() : nullptr;
    }
    void First() override
    {
        m_rows.First();
        moved();
    }
    void Next() override
    {
        m_rows.Next();
        moved();
    }
    void Prior() override
    {
        m_rows.Prior();
        moved();
    }
    void Last() override
    {
        m_rows.Last();
        moved();
    }
    const TMgRowCells* RowCells() const override { return &m_kept; }
    int asked = 0;

private:
    class Asking : public WithoutCell
    {
    public:
        Asking(AskedCells& owner, int index, const TMgField& inner)
            : WithoutCell(inner)
            , m_owner(owner)
            , m_index(index)
        {
        }
        TMgCellValue CellValue(std::string& buffer) const override
        {
            ++m_owner.asked;
            m_owner.m_wanted.push_back(m_index);
            return m_owner.m_cells[static_cast<size_t>(m_index)] = m_inner.CellValue(buffer);
        }

    private:
        AskedCells& m_owner;
        int m_index;
    };
    void moved()
    {
        for (const int index : m_wanted) {
            std::string unused;
            m_cells[static_cast<size_t>(index)] = m_rows.Fields(index)->CellValue(unused);
        }
        m_kept.Cells = m_cells.data();
        m_kept.Eof = m_rows.Eof();
    }

    TMgMemDataSet& m_rows;
    std::vector<std::unique_ptr<Asking>> m_asking;
    std::vector<int> m_wanted;
    std::vector<TMgCellValue> m_cells;
    TMgRowCells m_kept;
};

// Cells not read yet are asked for once and then read where the data set keeps them: the letter
// is the one the fields alone give.
TEST(FieldCells, cellsKeptOnceAskedGiveTheLettersOfTheFields)
{
    TempDir dir;
    TMgMemDataSet rows("Q", { { "T", TMgFieldType::ftString }, { "C", TMgFieldType::ftCurrency } });
    const std::vector<TMgMemCell> texts = textCells();
    const std::vector<TMgMemCell> numbers = numberCells(false);
    for (size_t i = 0; i < numbers.size(); ++i)
        rows.AppendRow({ texts[i % texts.size()], numbers[i] });
    const std::string text
        = "{\\rtf1 \\\\SCAN(Q)\\\\<\\\\Q.T\\\\|\\\\FCUR(Q.C)\\\\|\\\\Q.{\\b T}\\\\>\\par\r\n"
          "\\\\ENDSCAN\\\\}";
    AskedCells asked(rows);
    WithoutCells plain(rows);
    auto merge = [&](TMgDataSet& data, bool typed) {
        TMgRTF::ForgetCompiledTemplates();
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        mergeText(rtf, dir, text, { &data });
        return mergeText(rtf, dir, text, { &data });
    };
    const std::string expected = merge(plain, false);
    EXPECT_EQ(merge(asked, true), expected);
    // Each tag of each merge asks on its first row only.
    EXPECT_GT(asked.asked, 0);
    EXPECT_LE(asked.asked, 6);
}
