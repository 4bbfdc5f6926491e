// Value tags merged against data: fields, report variables, literals and calls.

#include "MergeTestSupport.h"
#include "TestLocales.h"

#include "merge/mgmemdataset.h"

using namespace mg;
using namespace mgtest;

namespace
{

// Opening bytes of every template; merge expects them unchanged at the front of its output.
const std::string kHead = "{\\rtf1 ";

class ValueTags : public ::testing::Test
{
protected:
    // One row of four fields, so fields can be named by position 0 to 3. The city holds a byte
    // above 127, which reaches the output as the RTF hex escape \'FC.
    ValueTags()
        : consumer("CONSUMER",
            { { "NAME", TMgFieldType::ftString }, { "PRICE", TMgFieldType::ftFloat },
                { "ACTIVE", TMgFieldType::ftBoolean }, { "CITY", TMgFieldType::ftString } })
    {
        consumer.AppendRow({ std::string("John O'Neil"), 12.5, true, std::string("Z\xFCrich") });
    }
    // The body merged between "{\rtf1 " and "}".
    std::string merge(const std::string& body)
    {
        // Merges with the fixture's data set as the only one. It checks that braces still balance
        // and the head is intact, then returns only the merged body: "{\rtf1 X}" yields "X".
        const std::string merged = mergeText(rtf, dir, kHead + body + "}", { &consumer });
        EXPECT_EQ(braceBalance(merged), 0) << merged;
        EXPECT_EQ(merged.substr(0, kHead.size()), kHead);
        // Length is total minus head minus one, which drops the closing brace.
        return merged.substr(kHead.size(), merged.size() - kHead.size() - 1);
    }
    // Flips only eoClearMissedFields and leaves every other option as it was.
    void clearMissedFields(bool on)
    {
        TMgRTFOptions options = rtf.Options();
        on ? options.include(TMgRTFOption::eoClearMissedFields)
           : options.exclude(TMgRTFOption::eoClearMissedFields);
        rtf.SetOptions(options);
    }

    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet consumer;
};

// A template body and the body expected after merging.
struct Case {
    const char* body;
    const char* merged;
};

} // namespace

TEST_F(ValueTags, fieldsByNameAndPosition)
{
    // "\\\\" in these literals is the two-backslash tag delimiter, and a delimiter written as an
    // RTF hex escape works the same. A field is found by alias "a" or by the data set's name, with
    // "." or ":", in any case, with blanks or brackets, or by zero-based position: (3) is CITY.
    // Each value is preceded by "\lang0 ".
    for (const Case& c : std::vector<Case> {
             { "Dear \\\\a.NAME\\\\,", "Dear \\lang0 John O'Neil," },
             { "\\\\a.name\\\\", "\\lang0 John O'Neil" },
             { "\\'5ca.NAME\\'5c", "\\lang0 John O'Neil" },
             { "\\\\a:NAME\\\\", "\\lang0 John O'Neil" },
             { "\\\\consumer.NAME\\\\", "\\lang0 John O'Neil" },
             { "\\\\a.(0)\\\\", "\\lang0 John O'Neil" },
             { "\\\\a.(3)\\\\", "\\lang0 Z\\'FCrich" },
             { "\\\\a.ACTIVE\\\\", "\\lang0 True" },
             { "\\\\a . [NAME]\\\\", "\\lang0 John O'Neil" },
             { "\\\\FNUM(a.PRICE,10:2)\\\\", "\\lang0 12.50" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(ValueTags, optionsThatChangeHowValuesAreRead)
{
    // Without the dot-as-colon option both separators still name the field; the clear-zero
    // option empties numbers without a significant digit; the language word follows Lang.
    const struct {
        TMgRTFOptions options;
        uint16_t lang;
        const char* body;
        const char* merged;
    } cases[] = {
        { {}, 0, "\\\\a.NAME\\\\|\\\\a:NAME\\\\|\\\\UPPER(a.NAME)\\\\|\\\\a.PRICE*2\\\\",
            "\\lang0 John O'Neil|\\lang0 John O'Neil|\\lang0 JOHN O'NEIL|\\lang0 25" },
        { { TMgRTFOption::eoDotAsColon }, 0, "\\\\a.NAME\\\\|\\\\UPPER(a.NAME)\\\\|\\\\a.PRICE*2\\\\",
            "\\lang0 John O'Neil|\\lang0 JOHN O'NEIL|\\lang0 25" },
        { { TMgRTFOption::eoNumericFormatClearZero }, 0,
            "[\\\\FFIX(0)\\\\][\\\\FFIX(0.001)\\\\][\\\\FFIX(0.01)\\\\][\\\\FNUM(a.PRICE-12.5)\\\\]["
            "\\\\0\\\\]",
            "[\\lang0 ][\\lang0 ][\\lang0 0.01][\\lang0 ][\\lang0 0]" },
        { {}, 1033, "[\\\\FFIX(0)\\\\][\\\\a.NAME\\\\][\\\\FBOOL(a.ACTIVE)\\\\]",
            "[\\lang1033 0.00][\\lang1033 John O'Neil][\\lang1033 True]" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // The options of each case replace the previous set whole, so nothing carries over from an
        // earlier case.
        rtf.SetOptions(c.options);
        rtf.SetLang(c.lang);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(ValueTags, keptFormattingCodesLandAfterTheValue)
{
    // Formatting codes inside a tag are moved after the value. An emptied group such as {\b } is
    // kept so braces stay balanced.
    EXPECT_EQ(merge("\\\\a.{\\b NA}ME\\\\ x"), "\\lang0 John O'Neil{\\b } x");
    EXPECT_EQ(merge("\\\\a.NA\\i ME\\i0 \\\\"), "\\lang0 John O'Neil\\i \\i0 ");
}

// "kept" is the result with eoClearMissedFields off, where the tag text is written back unchanged.
// "cleared" is the result with it on, where only formatting codes from the tag survive. Position
// (4) lies past the four fields.
TEST_F(ValueTags, missingFieldsUnderEachSetting)
{
    const struct {
        const char* body;
        const char* kept;
        const char* cleared;
    } cases[] = {
        { "\\\\a.NOPE\\\\", "\\\\a.NOPE\\\\", "" },
        { "\\\\a.NO{\\b PE}\\\\", "\\\\a.NO{\\b PE}\\\\", "{\\b }" },
        { "\\\\a.(4)\\\\", "\\\\a.(4)\\\\", "" },
        { "\\\\a.(x)\\\\", "\\\\a.(x)\\\\", "\\\\a.(x)\\\\" }, // no expression: always text
        { "\\\\z.NAME\\\\", "\\\\z.NAME\\\\", "" },
        { "\\\\NOVARIABLE\\\\", "\\\\NOVARIABLE\\\\", "" },
        { "\\\\NOFUNCTION(1)\\\\", "\\\\NOFUNCTION(1)\\\\", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        clearMissedFields(false);
        EXPECT_EQ(merge(c.body), c.kept);
        clearMissedFields(true);
        EXPECT_EQ(merge(c.body), c.cleared);
    }
}

// A data set that counts a field it cannot give (one gone since it was opened) names no field:
// its tags read as missing ones and its conditions fail with the message of a missing field,
// rather than ending the program.
TEST(ValueTagsOfAnUnsureDataSet, aFieldCountedButNotGivenIsMissing)
{
    // Claims one field but never supplies it, so a field lookup by name finds nothing.
    struct CountsOneGivesNone : mgtest::NamedDataSet {
        using NamedDataSet::NamedDataSet;
        int FieldCount() const override { return 1; }
    };
    TempDir dir;
    CountsOneGivesNone gone("GONE");
    // Both typed and untyped runs must treat the field as missing.
    for (const bool typed : { true, false }) {
        TMgRTF rtf;
        rtf.SetTypedRun(typed);
        EXPECT_EQ(mergeBody(rtf, dir, "[\\\\a.NAME\\\\]", { &gone }), "[\\\\a.NAME\\\\]");
        // A condition on the missing field makes the run fail with the field's name in the
        // message.
        EXPECT_EQ(mergeError(rtf, dir, "\\\\IF(a.NAME='x')\\\\\\\\ENDIF\\\\", { &gone }),
            "Illegal function use: IF(a.NAME='x') - dataset field NAME not found");
    }
}

TEST_F(ValueTags, aFieldAtTheEndOfItsDataSetWritesABlank)
{
    // After the only row, the data set is at its end. The tag writes a single blank with no
    // language word, and the formatting group is still kept.
    consumer.Next();
    ASSERT_TRUE(consumer.Eof());
    EXPECT_EQ(merge("[\\\\a.{\\b NAME}\\\\]"), "[ {\\b }]");
}

TEST_F(ValueTags, variablesAndLiterals)
{
    // Braces inside a variable's text are escaped in the output as \{ and \}. SetTrueValue
    // supplies the text for TRUE, and the date literal is written as month/day/year.
    rtf.VarList().AddVariable("Greeting", "Hello {you}");
    rtf.SetTrueValue("Yes");
    for (const Case& c : std::vector<Case> {
             { "\\\\Greeting\\\\", "\\lang0 Hello \\{you\\}" },
             { "\\\\'quoted'\\\\", "\\lang0 quoted" },
             { "\\\\42\\\\", "\\lang0 42" },
             { "\\\\TRUE\\\\", "\\lang0 Yes" },
             { "\\\\\\{2024-03-05\\}\\\\", "\\lang0 03/05/2024" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

// Every value is merged under every locale, clear-zero setting and format. Both variables must
// give byte-identical output; the values include rounding edges such as 2.675 and 0.1+0.2, and
// magnitudes near 1e15.
TEST_F(ValueTags, aNumberVariableInANumberFormatGivesTheBytesOfItsText)
{
    // "kept" holds its number beside its text, as a total leaves it; "text" holds only the text of
    // the same number. Every format must read them alike.
    const double values[] = { 0.0, -0.0, 5.0, 1234.05, -3702.1499999999996, 2.675, -2.675, 1.0 / 3.0,
        0.1 + 0.2, 0.0015, 0.00005, 1e-7, 99999999999.9999, 999999999999999.0, 999999999999999.5, 1e15,
        12345678901234.5678, -987654321.12345 };
    const char* const formats[]
        = { "FCUR(%)", "FCUR(%,0)", "FFIX(%,2)", "FFIX(%,4)", "FNUM(%,3)", "FNUM(%)", "FEXP(%)", "%" };
    const TMgLocale locales[] = { TMgLocale(), europeanLocale(), trailingCurrencyLocale() };
    // Puts the variable name where '%' stands: "FCUR(%)" with "kept" gives "\\FCUR(kept)\\".
    const auto body = [&](const char* format, const std::string& name) {
        std::string tag = format;
        tag.replace(tag.find('%'), 1, name);
        return "\\\\" + tag + "\\\\";
    };
    for (const double value : values) {
        TMgVarList& list = rtf.VarList();
        // Emptied for each value so both variables are added afresh.
        list.Clear();
        list.AddVariable("text", value);
        list.AddVariable("kept", 0.0);
        list.SetNumberLine(list.VarIndexOf("kept"), "kept", value);
        for (const TMgLocale& locale : locales) {
            rtf.SetFormatSettings(locale);
            for (const bool clearZero : { false, true }) {
                // Toggles only the clear-zero option and keeps any others.
                TMgRTFOptions options = rtf.Options();
                clearZero ? options.include(TMgRTFOption::eoNumericFormatClearZero)
                          : options.exclude(TMgRTFOption::eoNumericFormatClearZero);
                rtf.SetOptions(options);
                for (const char* format : formats) {
                    SCOPED_TRACE(body(format, "kept") + " of " + list.VarValue(list.VarIndexOf("text"))
                        + " with '" + locale.DecimalSeparator + "'" + (clearZero ? ", zero cleared" : ""));
                    // Compared with each other rather than with fixed text, so the check holds
                    // under every locale.
                    EXPECT_EQ(merge(body(format, "kept")), merge(body(format, "text")));
                }
            }
        }
    }
}

TEST_F(ValueTags, expressionsAndCalls)
{
    // PRICE*2 is 25, written without decimals because no format is applied. A subtraction of two
    // dates gives day zero, which writes 12/30/1899. Two tags in one body each get their own
    // "\lang0 ".
    for (const Case& c : std::vector<Case> {
             { "\\\\a.PRICE*2\\\\", "\\lang0 25" },
             { "\\\\UPPER(a.NAME)\\\\", "\\lang0 JOHN O'NEIL" },
             { "\\\\FFIX(a.PRICE+0.25,2)\\\\", "\\lang0 12.75" },
             { "\\\\IIF(a.PRICE>10,'big','small')\\\\", "\\lang0 big" },
             { "\\\\a.NAME+' & co'\\\\", "\\lang0 John O'Neil & co" },
             // Results of every type, written as they are held or as their text reads.
             { "\\\\a.PRICE>10\\\\", "\\lang0 True" },
             { "\\\\a.CITY+' x'\\\\", "\\lang0 Z\\'FCrich x" },
             { "\\\\DATE()-DATE()\\\\", "\\lang0 12/30/1899" },
             { "\\\\LOWER(a.NAME)\\\\|\\\\LOWER(a.NAME)\\\\", "\\lang0 john o'neil|\\lang0 john o'neil" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

// Call tags and format calls of one operand are compiled from the tag where it stands; the tags
// around that shape (more after the call, a format around it, an operand that is no name, number,
// date or field, a function nobody knows) go the general way, and both ways merge alike.
TEST_F(ValueTags, callsAndFormattedOperandsAtTheEdgesOfTheirShape)
{
    rtf.VarList().AddVariable("Amount", "1234.5");
    rtf.SetTrueValue("Yes");
    // A non-ASCII letter is uppercased too, and shows as a different hex escape. Unknown functions
    // and names leave the tag as text. FCUR reads the text variable "1234.5" as a number, and with
    // 0 decimals rounds it to $1,235. FNUM defaults to two decimals, and ROUND takes 12.5 to 13.
    for (const Case& c : std::vector<Case> {
             { "\\\\upper(a.NAME)\\\\", "\\lang0 JOHN O'NEIL" },
             { "\\\\UPPER(a.NAME)+'!'\\\\", "\\lang0 JOHN O'NEIL!" },
             { "\\\\UPPER(a.NAME+'('+a.CITY)\\\\", "\\lang0 JOHN O'NEIL(Z\\'DCRICH" },
             { "\\\\UPPER(a.NAME)\\\\\\\\UPPER(a.NAME)\\\\", "\\lang0 JOHN O'NEIL\\lang0 JOHN O'NEIL" },
             { "\\\\LOWER(UPPER(a.NAME))\\\\", "\\lang0 john o'neil" },
             { "\\\\TRIM(' x ')\\\\", "\\lang0 x" },
             { "\\\\NOSUCH(a.NAME)\\\\", "\\\\NOSUCH(a.NAME)\\\\" },
             { "\\\\FNUM(ROUND(a.PRICE,0))\\\\", "\\lang0 13.00" },
             { "\\\\FCUR(Amount)\\\\", "\\lang0 $1,234.50" },
             { "\\\\FCUR(Amount,0)\\\\", "\\lang0 $1,235" },
             { "\\\\FNUM(42,2)\\\\", "\\lang0 42.00" },
             { "\\\\FNUM(4.25e1)\\\\", "\\lang0 42.50" },
             { "\\\\FBOOL(TRUE)\\\\", "\\lang0 Yes" },
             { "\\\\FBOOL(true)\\\\", "\\lang0 Yes" },
             { "\\\\FCUR(NoSuchName)\\\\", "\\\\FCUR(NoSuchName)\\\\" },
             { "\\\\FNUM(a.PRICE*2)\\\\", "\\lang0 25.00" },
             { "\\\\FCUR(a:PRICE)\\\\", "\\lang0 $12.50" },
             { "\\\\FDTM(\\{2024-03-05\\},'yyyy')\\\\", "\\lang0 2024" },
             { "\\\\FNUM(a.{\\b PRICE},1)\\\\", "\\lang0 12.5{\\b }" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), c.merged);
    }
}

TEST_F(ValueTags, aFailingRunLeavesNothingBehind)
{
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        { "\\\\1/0\\\\", nullptr },
        { "\\\\UPPER(a.NOPE)\\\\", "Illegal function use: UPPER(a.NOPE) - dataset field NOPE not found" },
        { "\\\\FNUM(UPPER(a.NAME)\\\\", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // Each case writes a template that fails while it is merged.
        writeFile(dir.file("template.rtf"), kHead + c.body + "}");
        rtf.SetInFile(dir.file("template.rtf"));
        // The stream starts with bytes of its own so the test can prove a failed run writes
        // nothing to it.
        StringStream stream("the caller's own bytes");
        try {
            rtf.ExecuteToStream({ &consumer }, stream);
            // Reached only if the run did not throw.
            ADD_FAILURE() << "the run succeeded: " << stream.data();
        } catch (const std::exception& e) {
            // A null message marks a case whose text is not checked; the last error must still
            // match what was thrown.
            if (c.message) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            EXPECT_EQ(rtf.LastError(), e.what());
        }
        EXPECT_FALSE(rtf.LastRunSucceeded());
        EXPECT_EQ(stream.data(), "the caller's own bytes");
        // No temporary files may remain after the failure.
        EXPECT_TRUE(dir.workFiles().empty());
    }
}

TEST_F(ValueTags, aggregatesGoOnWithNoreset)
{
    // With NORESET both SUMs add to the same total: 5 + 12.5 = 17.5.
    EXPECT_EQ(
        merge("\\\\SUM(5,total,NORESET)\\\\\\\\SUM(a.PRICE,total,NORESET)\\\\\\\\total\\\\"), "\\lang0 17.5");
    // Cleared so "total" from the first merge does not carry into the second.
    rtf.VarList().Clear();
    // Without NORESET the second SUM starts the total over, leaving 12.5.
    EXPECT_EQ(merge("\\\\SUM(5,total)\\\\\\\\SUM(a.PRICE,total)\\\\\\\\total\\\\"), "\\lang0 12.5");
}

TEST_F(ValueTags, programFunctionsRunAndCannotBeSwappedDuringARun)
{
    auto functions = std::make_shared<TMgUDFList>();
    auto other = std::make_shared<TMgUDFList>();
    functions->AddFunction("GREET", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
        [&](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            // The argument is read through its Field, and the result is written as text into the
            // result Variable.
            result.Variable->SetAsString("Hi " + args[0].Field->AsString());
        });
    functions->AddFunction("SWAP", 0, 0, TMgUDFResultType::udfrNil,
        [&](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg&) { rtf.SetUDFList(other); });
    rtf.SetUDFList(functions);
    EXPECT_EQ(merge("\\\\GREET(a.NAME)\\\\"), "\\lang0 Hi John O'Neil");
    writeFile(dir.file("template.rtf"), kHead + "\\\\SWAP()\\\\}");
    MemoryStream out;
    // SWAP tries to replace the function list mid-run. The run throws, the message is kept as the
    // last error, and the original list stays in place.
    EXPECT_THROW(rtf.ExecuteToStream({ &consumer }, out), EIllegalFunctionUse);
    EXPECT_EQ(rtf.LastError(), "Can't set UDFList while executing report");
    EXPECT_EQ(rtf.UDFList(), functions.get());
    // The component holds no list the program has let go of.
    functions.reset();
    // UDFList gives a plain pointer that turns null once the last shared owner is gone.
    EXPECT_EQ(rtf.UDFList(), nullptr);
}

TEST_F(ValueTags, hyperlinks)
{
    // The text before '|' is the link address and the text after it is the shown text. "bare" has
    // no '|', so the address is used for both; "empty" has an empty address.
    rtf.VarList().AddVariable("site", "https://example.org/a{b}|Our site");
    rtf.VarList().AddVariable("bare", "https://example.org");
    rtf.VarList().AddVariable("empty", "|text");
    // Every expected body starts with this HYPERLINK field instruction.
    const std::string link = "{\\field{\\*\\fldinst {\\lang0 HYPERLINK \"";
    for (const Case& c : std::vector<Case> {
             { "\\\\FLNK(site)\\\\", "https://example.org/a\\{b\\}\" }}{\\fldrslt \\lang0 Our site}}" },
             { "\\\\FLNK(bare)\\\\", "https://example.org\" }}{\\fldrslt \\lang0 https://example.org}}" },
             { "\\\\FLNK(empty)\\\\", "\" }}{\\fldrslt \\lang0 }}" },
             { "\\\\FLNK(a.CITY)\\\\", "Z\\'FCrich\" }}{\\fldrslt \\lang0 Z\\'FCrich}}" },
         }) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(merge(c.body), link + c.merged);
    }
}

TEST_F(ValueTags, iifRunsOnlyTheBranchItChooses)
{
    auto functions = std::make_shared<TMgUDFList>();
    int calls = 0;
    functions->AddFunction("COUNTED", 0, 0, TMgUDFResultType::udfrTMgReportVariable,
        [&](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg& result) {
            ++calls;
            result.Variable->SetAsString("counted");
        });
    rtf.SetUDFList(functions);
    // PRICE is 12.5, so the first IIF takes the literal branch and COUNTED must not run.
    EXPECT_EQ(merge("\\\\IIF(a.PRICE>100,COUNTED(),'cheap')\\\\"), "\\lang0 cheap");
    EXPECT_EQ(calls, 0);
    // Here the condition holds and COUNTED runs exactly once.
    EXPECT_EQ(merge("\\\\IIF(a.PRICE<100,COUNTED(),'dear')\\\\"), "\\lang0 counted");
    EXPECT_EQ(calls, 1);
}

// Dates in FDTM are written from their format read once per format entry: quoted formats, an
// empty one, a format held in a variable (read again on every value, so a change between merges
// and within one shows), a null date, a time, and a text field in FDTM (written the general way).
TEST(ValueTagDates, FormatsReadOnceWriteAsEachTime)
{
    TempDir dir;
    TMgRTF rtf;
    TMgMemDataSet dates("DATES",
        { { "D", TMgFieldType::ftDate }, { "T", TMgFieldType::ftDateTime },
            { "S", TMgFieldType::ftString } });
    // The time part is 17:04:09, so "hh:nn am/pm" exercises an afternoon hour.
    const TMgDateTime day = EncodeDate(2024, 3, 5);
    const TMgDateTime moment = EncodeDate(2025, 11, 30) + EncodeTime(17, 4, 9, 0);
    dates.AppendRow({ day, moment, std::string("03/05/2024") });
    // The second row has a null D, which writes nothing in every D column.
    dates.AppendRow({ std::nullopt, day, std::string("12/31/1999") });
    // The format variable is text; each pass of the loop changes it before merging.
    rtf.VarList().AddVariable("fmt", std::string("dd.mm.yyyy"));
    // Every FDTM column is written for both rows by SCAN. The last column repeats the first format
    // to show it is read again correctly after other formats.
    const std::string body
        = "\\\\SCAN(a)\\\\[\\\\FDTM(a.D,'mmmm d, yyyy')\\\\|\\\\FDTM(a.D, 'mm/dd' )\\\\|"
          "\\\\FDTM(a.T,'hh:nn am/pm dddd')\\\\|\\\\FDTM(a.D,fmt)\\\\|\\\\FDTM(a.T,fmt)\\\\|"
          "\\\\FDTM(a.S,'yyyy')\\\\|\\\\FDTM(a.D,'mmmm d, yyyy')\\\\]\\\\ENDSCAN\\\\";
    const TMgLocale fs;
    auto expected = [&](const std::string& variableFormat) {
        auto row = [&](std::optional<TMgDateTime> d, TMgDateTime t, const std::string& s) {
            // Built with FormatDateTime and the default locale, the same formatting the merge must
            // reproduce.
            const std::string first = d ? FormatDateTime("mmmm d, yyyy", *d, fs) : "";
            // The text field S must reduce to its year under 'yyyy'.
            return "[\\lang0 " + first + "|\\lang0 " + (d ? FormatDateTime("mm/dd", *d, fs) : "")
                + "|\\lang0 " + FormatDateTime("hh:nn am/pm dddd", t, fs) + "|\\lang0 "
                + (d ? FormatDateTime(variableFormat, *d, fs) : "") + "|\\lang0 "
                + FormatDateTime(variableFormat, t, fs) + "|\\lang0 " + s + "|\\lang0 " + first + "]";
        };
        return row(day, moment, "2024") + row(std::nullopt, day, "1999");
    };
    // "dd.mm.yyyy" appears twice to check that a second merge with the same format gives the same
    // result. An empty format is also merged.
    for (const char* format : { "dd.mm.yyyy", "dd.mm.yyyy", "'at' h:nn", "" }) {
        SCOPED_TRACE(format);
        rtf.VariableByName("fmt").SetAsString(format);
        // Rewinds the data set so each merge scans both rows from the start.
        dates.First();
        const std::string merged = mergeText(rtf, dir, kHead + body + "}", { &dates });
        EXPECT_EQ(merged, kHead + expected(format) + "}");
    }
}
