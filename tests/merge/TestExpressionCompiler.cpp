// The token readers, the compiler into call text with its refusals, argument splitting, the call
// parser and the call reader of format functions.

#include "MgTestContext.h"
#include "merge/scan/mgarguments.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

using K = TMgOperandKind;

// One probe of NextOperand: the input, the kind it must report, the token as the reader hands it
// back (booleans upper-cased, a dot field rewritten with a colon when dotAsColon is set) and the
// text it must leave unread.
struct TokenCase {
    const char* text;
    K kind;
    const char* token;
    const char* rest;
    bool dotAsColon;
};

// NextOperand reads one operand from the front of the text: blanks around the input appear in
// neither token nor rest. When it refuses (None, or OperatorFirst when an operator or bracket
// leads), the token is empty and rest holds the whole input, so the caller can fall back to
// reading an operator.
TEST(ExpressionTokens, NextOperandReadsEachKind)
{
    // Edge cases: "12." and "1E" fail as numbers rather than giving "12" or "1". "1.2.3" stops at
    // the second dot. "TRUENAME" matches TRUE as a prefix and leaves NAME. A blank inside a name
    // is kept ("FIRST NAME"), but "name +1" is refused. "x:=1" reads only x, leaving ":=" for the
    // operator reader. "'it''s'" ends at the first closing quote. "q1.(x)" fails because only a
    // number may follow ".(".
    static const TokenCase cases[] = {
        { "  12+3 ", K::Number, "12", "+3", false },
        { "1.5", K::Number, "1.5", "", false },
        { ".5*2", K::Number, ".5", "*2", false },
        { "1e5", K::Number, "1e5", "", false },
        { "1E+5-1", K::Number, "1E+5", "-1", false },
        { "-5", K::Number, "-5", "", false },
        { "+.5", K::Number, "+.5", "", false },
        { "-E5", K::Number, "-E5", "", false }, // a leading sign with an exponent reads as a number
        { "1.2.3", K::Number, "1.2", ".3", false },
        { "12abc", K::Number, "12", "abc", false },
        { "12.", K::None, "", "12.", false },
        { "1E", K::None, "", "1E", false },
        { "-a", K::OperatorFirst, "", "-a", false },
        { "(a)", K::OperatorFirst, "", "(a)", false },
        { "!x", K::OperatorFirst, "", "!x", false },
        { "'it''s'", K::String, "'it'", "'s'", false },
        { "'say \"hi\"'+x", K::String, "'say \"hi\"'", "+x", false },
        { "\"it's\"", K::String, "\"it's\"", "", false },
        { "'open", K::None, "", "'open", false },
        { "true", K::Boolean, "TRUE", "", false },
        { "TRUENAME", K::Boolean, "TRUE", "NAME", false },
        { "False&&x", K::Boolean, "FALSE", "&&x", false },
        { "{2024-01-31}+1", K::Date, "{2024-01-31}", "+1", false },
        { "{2024-1-31}", K::None, "", "{2024-1-31}", false },
        { "total", K::Name, "total", "", false },
        { "FIRST NAME", K::Name, "FIRST NAME", "", false },
        { "name +1", K::None, "", "name +1", false },
        { "NOW", K::Name, "NOW", "", false },
        { "NOW()", K::Call, "NOW()", "", false },
        { "MID(s,(1),')')+1", K::Call, "MID(s,(1),')')", "+1", false },
        { "MID(s", K::None, "", "MID(s", false },
        { "a.NAME", K::FieldDot, "a.NAME", "", false },
        { "a.NAME", K::FieldColon, "a:NAME", "", true },
        { "a:FIRST NAME+1", K::FieldColon, "a:FIRST NAME", "+1", false },
        { "q1.(0)", K::FieldDot, "q1.(0)", "", false },
        { "q1.(x)", K::None, "", "q1.(x)", false },
        { "x:=1", K::Name, "x", ":=1", false },
        { "_x1", K::Name, "_x1", "", false },
        { "\xC9t\xE9", K::Name, "\xC9t\xE9", "", false },
        { "=1", K::None, "", "=1", false },
        { "", K::None, "", "", false },
    };
    // SCOPED_TRACE tags each failure with its input, so a wrong row in the table can be found.
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(c.text);
        // token and rest start empty, so a refusal that writes nothing still matches the expected
        // empty token.
        std::string text = c.text, token, rest;
        EXPECT_EQ(NextOperand(text, token, c.dotAsColon, rest), c.kind);
        EXPECT_EQ(token, c.token);
        EXPECT_EQ(rest, c.rest);
    }
}

// NextOperator takes the longest operator it knows: two-character ones whole, while "=>" yields
// only "=". With signAllowed, a leading + or - becomes the unary "u+"/"u-"; without it, the binary
// one. A lone &, | or : is no operator. "%" stays binary even where a sign is allowed.
TEST(ExpressionTokens, NextOperatorReadsSignsWhereAllowed)
{
    // Each case gives the text, whether a sign may stand here, whether an operator must be read,
    // and the token expected.
    static const struct {
        const char* text;
        bool signAllowed;
        bool read;
        const char* token;
    } cases[] = {
        { ":=1", false, true, ":=" },
        { "&&b", false, true, "&&" },
        { "||b", false, true, "||" },
        { "<=b", false, true, "<=" },
        { ">=b", false, true, ">=" },
        { "<>b", false, true, "<>" },
        { "!=b", false, true, "!=" },
        { "=>b", false, true, "=" },
        { "-b", true, true, "u-" },
        { "+b", true, true, "u+" },
        { "-b", false, true, "-" },
        { "&b", false, false, "" },
        { "|b", false, false, "" },
        { ":b", false, false, "" },
        { "%b", true, true, "%" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text, token, rest;
        EXPECT_EQ(NextOperator(text, token, c.signAllowed, rest), c.read);
        // The token is checked only on a successful read; a refused read is judged by the return
        // value alone.
        if (c.read) {
            EXPECT_EQ(token, c.token);
        }
    }
}

// CompileExpression turns infix into nested SYS_ calls with the right operand written first. For
// "1+2*3", the * binds tighter, giving SYS_MULT(3,2), which becomes the right operand of +:
// SYS_ADD(SYS_MULT(3,2),1). "10-4-3" groups from the left, so the first subtraction nests inside.
// "a&&b||c" and "a||b&&c" both nest left to right. A minus after another operator compiles to
// SYS_UMINUS ("a<-1"), while a signed number at the very start stays a literal ("-5+x").
TEST(ExpressionCompiler, CompilesIntoCallsWithTheRightOperandFirst)
{
    static const std::pair<const char*, const char*> cases[] = {
        { "1+2*3", "SYS_ADD(SYS_MULT(3,2),1)" },
        { "(1+2)*3", "SYS_MULT(3,SYS_ADD(2,1))" },
        { "x+(a*b+c)*2", "SYS_ADD(SYS_MULT(2,SYS_ADD(c,SYS_MULT(b,a))),x)" },
        { "10-4-3", "SYS_SUB(3,SYS_SUB(4,10))" },
        { "a-b", "SYS_SUB(b,a)" },
        { "x:=y+1", "SYS_LET(SYS_ADD(1,y),x)" },
        { "a:=b:=c", "SYS_LET(c,SYS_LET(b,a))" },
        { "-(a+b)", "SYS_UMINUS(SYS_ADD(b,a))" },
        { "a<-1", "SYS_LT(SYS_UMINUS(1),a)" },
        { "a<=-1", "SYS_LTEQ(SYS_UMINUS(1),a)" },
        { "a*-b", "SYS_MULT(SYS_UMINUS(b),a)" },
        { "a--b", "SYS_SUB(SYS_UMINUS(b),a)" },
        { "x:=-1", "SYS_LET(SYS_UMINUS(1),x)" },
        { "!!a", "SYS_NOT(SYS_NOT(a))" },
        { "a&&b||c", "SYS_OR(c,SYS_AND(b,a))" },
        { "a||b&&c", "SYS_AND(c,SYS_OR(b,a))" },
        { "a=b&&c<d", "SYS_AND(SYS_LT(d,c),SYS_EQ(b,a))" },
        { "a!=b", "SYS_NOTEQ(b,a)" },
        { "-5+x", "SYS_ADD(x,-5)" },
        { "a.NAME+'x'", "SYS_ADD('x',a:NAME)" },
        { "MID(s,1,2)+t", "SYS_ADD(t,MID(s,1,2))" },
        { " 7.5 % 2 ", "SYS_PERCENT(2,7.5)" },
    };
    // The second argument is dotAsColon: with true, "a.NAME" comes out as "a:NAME".
    for (const auto& [expression, calls] : cases) {
        SCOPED_TRACE(expression);
        EXPECT_EQ(CompileExpression(expression, true), calls);
    }
    // With dotAsColon false, the dot form passes through unchanged.
    EXPECT_EQ(CompileExpression("a.NAME+1", false), "SYS_ADD(1,a.NAME)");
}

// Each message repeats the whole expression. "error after" names the last operand read, which is
// empty when none was read (hence the double blank), then the operator that may not follow. An
// operand that reads only in part ("TRUENAME", "12abc") ends with "operation expected". A
// character that is no operator at all ("&", "#") ends the message right after the operand.
// Bracket surplus, bracket shortage, a trailing operator and a lone bracketed operand each have
// their own wording.
TEST(ExpressionCompiler, RefusesMisplacedOperatorsWithTheirMessages)
{
    static const std::pair<const char*, const char*> cases[] = {
        { "*a", "Cannot process an expression: *a" },
        { "-*a", "Cannot process an expression: -*a error after  \"*\" not expected" },
        { "a&&-b", "Cannot process an expression: a&&-b error after a \"-\" not expected" },
        { "--a", "Cannot process an expression: --a error after  \"-\" not expected" },
        { "a=>b", "Cannot process an expression: a=>b error after a \">\" not expected" },
        { "a+*b", "Cannot process an expression: a+*b error after a \"*\" not expected" },
        { "a+)", "Cannot process an expression: a+) error after a \")\" not expected" },
        { "a<&&b", "Cannot process an expression: a<&&b error after a \"&&\" not expected" },
        { "!-a", "Cannot process an expression: !-a error after  \"-\" not expected" },
        { "(*a)", "Cannot process an expression: (*a) error after  \"*\" not expected" },
        { "(a)(b)", "Cannot process an expression: (a)(b) error after a \"(\" not expected" },
        { "(a)!b", "Cannot process an expression: (a)!b error after a \"!\" not expected" },
        { "a!b", "Cannot process an expression: a!b error after a \"!\" not expected" },
        { "TRUENAME+1", "Cannot process an expression: TRUENAME+1 error after TRUE operation expected" },
        { "12abc+1", "Cannot process an expression: 12abc+1 error after 12 operation expected" },
        { "(a)b", "Cannot process an expression: (a)b error after a operation expected" },
        { "a+&b", "Cannot process an expression: a+&b error after a" },
        { "a+#", "Cannot process an expression: a+# error after a" },
        { "a+b)",
            "Cannot process an expression: a+b) - number of \")\" is more than number of \"(\" brackets" },
        { "(a+b", "Cannot process an expression: (a+b \")\" expected" },
        { "a+", "Unexpected end of expression: a+" },
        { "(a)", "Operation or function name missed in expression: (a), operand: a" },
        { "((MID(s,1)))",
            "Operation or function name missed in expression: ((MID(s,1))), operand: MID(s,1)" },
    };
    // Only EIllegalFunctionUse is caught, so another exception type escapes and fails the test,
    // and a normal return is reported as "compiled".
    for (const auto& [expression, message] : cases) {
        SCOPED_TRACE(expression);
        try {
            CompileExpression(expression, true);
            ADD_FAILURE() << "compiled";
        } catch (const EIllegalFunctionUse& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// SplitArguments cuts at commas outside brackets and quotes. It keeps blanks and empty arguments
// ("a,,b" gives three pieces), and empty text gives none. It returns false on unbalanced brackets.
// "(a,b" comes back as one piece with a trailing comma, and "a),b" stops at the surplus bracket
// with only "a". An unclosed quote takes the rest of the text as one argument and still counts as
// balanced.
TEST(ExpressionCompiler, SplitsArgumentsAtTopLevelCommas)
{
    static const struct {
        const char* text;
        bool balanced;
        std::vector<std::string> args;
    } cases[] = {
        { "a,,b", true, { "a", "", "b" } },
        { "f(a,b),c", true, { "f(a,b)", "c" } },
        { "'x,y',z", true, { "'x,y'", "z" } },
        { "'(',b", true, { "'('", "b" } },
        { " a , b", true, { " a ", " b" } },
        { "", true, {} },
        { "(a,b", false, { "(a,b," } },
        { "a),b", false, { "a" } },
        { "'open,b", true, { "'open,b" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> args;
        EXPECT_EQ(SplitArguments(c.text, args), c.balanced);
        EXPECT_EQ(args, c.args);
    }
}

// WalkArguments is the scan the splitter's results follow. It reports each top-level comma index
// to the callback, which returns whether to go on. The result holds why the walk stopped, at which
// index, how many brackets were still open and whether a quote was still open. In "a,b),c" the
// comma at 1 is reported, then the surplus ")" at 3 stops the walk. In "'a)',(b" the quoted ")" is
// ignored, the comma at 4 is reported, and the walk ends at 7 with one bracket open.
TEST(ExpressionCompiler, WalksArgumentListsAsTheSplitterReadsThem)
{
    using Stop = TMgArgumentWalk::Stop;
    static const struct {
        std::string text;
        std::vector<size_t> commas; // reported, outside quotes and brackets
        Stop stop;
        size_t at;
        int open;
        bool quoteOpen;
    } cases[] = {
        { "a,b,c", { 1, 3 }, Stop::End, 5, 0, false },
        { "f(a,b),'x,y',z", { 6, 12 }, Stop::End, 14, 0, false },
        { "\x93"
          "a,b\x94,c",
            { 5 }, Stop::End, 7, 0, false }, // typographic quotes close with 148
        { "\x93"
          "a\x93,b",
            {}, Stop::End, 5, 0, true }, // 147 does not close 147
        { "\xAB"
          "a,)\xBB,b",
            { 5 }, Stop::End, 7, 0, false }, // guillemets close with 187
        { "a,b),c", { 1 }, Stop::ExtraBracket, 3, 0, false },
        { "((a,b", {}, Stop::End, 5, 2, false },
        { "'a)',(b", { 4 }, Stop::End, 7, 1, false },
        { "", {}, Stop::End, 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<size_t> commas;
        // The callback records every comma and always returns true, so each walk runs to its
        // natural stop.
        const TMgArgumentWalk walk = WalkArguments(c.text, [&](size_t i) {
            commas.push_back(i);
            return true;
        });
        EXPECT_EQ(commas, c.commas);
        EXPECT_EQ(walk.StoppedBy, c.stop);
        EXPECT_EQ(walk.At, c.at);
        EXPECT_EQ(walk.OpenBrackets, c.open);
        EXPECT_EQ(walk.QuoteOpen, c.quoteOpen);
    }
    // A refused comma ends the walk where it stands, before a later bracket too many.
    const TMgArgumentWalk refused = WalkArguments("a,b)", [](size_t) { return false; });
    // At is the refused comma's own index, 1.
    EXPECT_EQ(refused.StoppedBy, Stop::Comma);
    EXPECT_EQ(refused.At, 1u);
}

// ReadAsArgument says whether a text would split into exactly one argument: no top-level comma and
// no unbalanced bracket. An unclosed quote hides everything after it, so "'open,(" is still
// single, with QuoteOpen set. Empty text is single, yet IsSingleArgument refuses an all-blank text
// and accepts a name with blanks around it.
TEST(ExpressionCompiler, ReadsATextAsOneArgumentOrNot)
{
    static const struct {
        const char* text;
        bool single;
        bool quoteOpen;
    } cases[] = {
        { "a.NAME", true, false },
        { "f(a,b)", true, false },
        { "'x,y'", true, false },
        { "'open", true, true },
        { "'open,(", true, true },
        { "a,b", false, false },
        { "a)", false, false },
        { "(a", false, false },
        { "", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TMgArgumentReading reading = ReadAsArgument(c.text);
        EXPECT_EQ(reading.Single, c.single);
        EXPECT_EQ(reading.QuoteOpen, c.quoteOpen);
    }
    EXPECT_FALSE(IsSingleArgument("  "));
    EXPECT_TRUE(IsSingleArgument(" a "));
}

// ParseFunctionCall matches the name ignoring case and allows blanks before "("; the arguments
// come from the splitter with their blanks (" s"). A bare bracket is the BRACKETS function. An
// unknown name, a missing bracket or text after ")" returns false, while a wrong argument count or
// unbalanced brackets throw. nullptr supplies no program functions.
TEST(ExpressionCompiler, ParsesFunctionCallsAndChecksTheirArguments)
{
    // args and id are reused. "NOW()" must leave args empty after earlier calls filled it, so a
    // successful parse replaces the list.
    std::vector<std::string> args;
    TMgFunctionId id;
    ASSERT_TRUE(ParseFunctionCall(nullptr, "mid ( s,1,2)", args, id));
    EXPECT_EQ(id, TMgFunctionId::MID);
    EXPECT_EQ(args, (std::vector<std::string> { " s", "1", "2" }));
    ASSERT_TRUE(ParseFunctionCall(nullptr, "(a+b)", args, id));
    EXPECT_EQ(id, TMgFunctionId::BRACKETS);
    EXPECT_FALSE(ParseFunctionCall(nullptr, "NOSUCH(1)", args, id));
    EXPECT_FALSE(ParseFunctionCall(nullptr, "MID", args, id));
    EXPECT_FALSE(ParseFunctionCall(nullptr, "MID(s,1)x", args, id));
    ASSERT_TRUE(ParseFunctionCall(nullptr, "NOW()", args, id));
    EXPECT_TRUE(args.empty());

    // MID refuses both four arguments and one. "MID(s,1)" above returned false only because of the
    // trailing x.
    static const std::pair<const char*, const char*> errors[] = {
        { "MID(s,1,2,3)",
            "Illegal function use: MID(s,1,2,3) - number of arguments is more than maximum allowed" },
        { "MID(s)", "Illegal function use: MID(s) - number of arguments is less than minimum required" },
        { "MID(s,(1,2)", "Brackets balance violation in function MID(s,(1,2)" },
    };
    for (const auto& [text, message] : errors) {
        SCOPED_TRACE(text);
        try {
            ParseFunctionCall(nullptr, text, args, id);
            ADD_FAILURE() << "parsed";
        } catch (const EIllegalFunctionUse& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// The built-in table is expected to hold 68 ids. Format conformity: TRIM may appear under FNUM but
// SET may not, while NOFORMAT accepts SET. A program function is found ignoring case and
// surrounding blanks. The first one added gets UserFunctionId(0), and its picture result type
// admits it under FIMG but not FFIX.
TEST(ExpressionCompiler, FunctionTableAndFormatConformity)
{
    EXPECT_EQ(TMGBaseFunctionIDs().size(), 68u);
    EXPECT_EQ(FunctionResultKind(nullptr, TMgFunctionId::SUM), TMgUDFResultType::udfrNil);
    EXPECT_EQ(FunctionResultKind(nullptr, TMgFunctionId::TRIM), TMgUDFResultType::udfrTMgReportVariable);
    EXPECT_TRUE(FunctionAllowedInFormat(nullptr, TMgFunctionId::TRIM, TMgFormatId::FNUM));
    EXPECT_FALSE(FunctionAllowedInFormat(nullptr, TMgFunctionId::SET, TMgFormatId::FNUM));
    EXPECT_TRUE(FunctionAllowedInFormat(nullptr, TMgFunctionId::SET, TMgFormatId::NOFORMAT));

    TMgUDFList udfs;
    udfs.AddFunction("PIC", 1, 1, TMgUDFResultType::udfrTPicture, nullptr);
    TMgFunctionId id;
    ASSERT_TRUE(LookupFunction(&udfs, " pic ", id));
    EXPECT_EQ(id, UserFunctionId(0));
    EXPECT_TRUE(FunctionAllowedInFormat(&udfs, id, TMgFormatId::FIMG));
    EXPECT_FALSE(FunctionAllowedInFormat(&udfs, id, TMgFormatId::FFIX));
}

// ParseFormatCall strips a format call, leaving its first argument in text and filling spec. The
// width defaults to 18 and the decimals to 2, and "10:2" sets both. A lone number sets decimals
// for FNUM (4) but width for FIMG (3). FDTM and FIMG without a number get width 0. Anything that
// is not a well-formed format call (no arguments, NOFORMAT itself, another function, an unclosed
// bracket) leaves text untouched with FormatId NOFORMAT.
TEST(ExpressionCompiler, ReadsFormatCalls)
{
    static const struct {
        const char* text;
        const char* expression;
        TMgFormatId format;
        int width;
        int decimals;
    } cases[] = {
        { "FNUM(x,10:2)", "x", TMgFormatId::FNUM, 10, 2 },
        { "FNUM(x,4)", "x", TMgFormatId::FNUM, 18, 4 },
        { "fFix(a.PRICE*2)", "a.PRICE*2", TMgFormatId::FFIX, 18, 2 },
        { "FCUR(x)", "x", TMgFormatId::FCUR, 18, 3 }, // the locale's currency decimals
        { "FCUR(x,0)", "x", TMgFormatId::FCUR, 18, 0 },
        { "FEXP(x,8:3)", "x", TMgFormatId::FEXP, 8, 3 },
        { "FIMG(p)", "p", TMgFormatId::FIMG, 0, 2 },
        { "FIMG(p,3)", "p", TMgFormatId::FIMG, 3, 2 },
        { "FBOOL(b)", "b", TMgFormatId::FBOOL, 18, 2 },
        { "FDTM(d,'mm/dd')", "d", TMgFormatId::FDTM, 0, 2 },
        { "FNUM()", "FNUM()", TMgFormatId::NOFORMAT, 18, 2 },
        { "NOFORMAT(x)", "NOFORMAT(x)", TMgFormatId::NOFORMAT, 18, 2 },
        { "TRIM(x)", "TRIM(x)", TMgFormatId::NOFORMAT, 18, 2 },
        { "FNUM(x", "FNUM(x", TMgFormatId::NOFORMAT, 18, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh context for each case, so strings handed to it do not pile up across rows.
        mgtest::TestContext ctx;
        // 3 differs from the default decimals of 2, so FCUR's default visibly comes from the
        // locale.
        ctx.locale.CurrencyDecimals = 3;
        std::string text = c.text;
        TMgFormatSpec spec;
        ParseFormatCall(ctx, text, spec);
        EXPECT_EQ(text, c.expression);
        // spec.FormatId is held as an int, hence the cast of the expected enum.
        EXPECT_EQ(spec.FormatId, static_cast<int>(c.format));
        EXPECT_EQ(spec.Width, c.width);
        EXPECT_EQ(spec.Decimals, c.decimals);
    }
    // FDTM's pattern argument is not kept in spec; it is handed to the context's string list,
    // quotes included.
    mgtest::TestContext ctx;
    std::string text = "FDTM(d,'mm/dd')";
    TMgFormatSpec spec;
    ParseFormatCall(ctx, text, spec);
    EXPECT_EQ(ctx.strings, std::vector<std::string> { "'mm/dd'" });

    // Width or decimals that are not numbers (including ":2", a colon with no width) are refused
    // naming the argument; argument counts and bracket balance have their own messages. These
    // cases reuse the context from the FDTM check above.
    static const std::pair<const char*, const char*> errors[] = {
        { "FNUM(x,a)", "Illegal use of format function FNUM(x,a) - cannot understand argument a" },
        { "FNUM(x,:2)", "Illegal use of format function FNUM(x,:2) - cannot understand argument :2" },
        { "FNUM(x,1,2)",
            "Illegal format function use: FNUM(x,1,2) - number of arguments is more than maximum allowed" },
        { "FDTM(d)",
            "Illegal format function use: FDTM(d) - number of arguments is less than minimum required" },
        { "FNUM(x,(1)", "Brackets balance violation in format function FNUM(x,(1)" },
    };
    for (const auto& [call, message] : errors) {
        SCOPED_TRACE(call);
        std::string t = call;
        TMgFormatSpec s;
        try {
            ParseFormatCall(ctx, t, s);
            ADD_FAILURE() << "read";
        } catch (const EIllegalFunctionUse& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// ClassifyExpression trims the tag and strips any format call before classifying what remains:
// "FNUM(total,2)" becomes the name total, and "FFIX(x*2)" leaves "x*2", which leads with an
// operand but holds an operator, so it counts as OperatorFirst. A field comes back in colon form.
// Operator text is left unchanged. A tag starting with "*" is None.
TEST(ExpressionCompiler, ClassifiesValueTags)
{
    static const struct {
        const char* tag;
        K kind;
        const char* text;
    } cases[] = {
        { " total ", K::Name, "total" },
        { "FNUM(total,2)", K::Name, "total" },
        { "a.NAME", K::FieldColon, "a:NAME" },
        { "'x'", K::String, "'x'" },
        { "TRIM(x)", K::Call, "TRIM(x)" },
        { "x+1", K::OperatorFirst, "x+1" },
        { "-x", K::OperatorFirst, "-x" },
        { "FFIX(x*2)", K::OperatorFirst, "x*2" },
        { "*x", K::None, "*x" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        mgtest::TestContext ctx;
        std::string text = c.tag;
        TMgFormatSpec spec;
        EXPECT_EQ(ClassifyExpression(ctx, text, spec), c.kind);
        EXPECT_EQ(text, c.text);
    }
}

// What a compile gave, as text: every step with all it holds, and the next IIF number; or the
// error it raised.
std::string compiled(mgtest::TestContext& ctx, bool direct, const std::string& expression)
{
    // Resetting the IIF counter makes both compiles of an expression number their IIFs from the
    // same start, so their texts can be compared.
    ctx.ResetIifCounter();
    TMgCompiledCall call;
    std::string text;
    try {
        // direct compiles straight from the operators. Otherwise the expression is first written
        // as call text, with the context's dot setting, and that text is compiled as a call.
        const bool known = direct ? CompileExpressionCall(ctx, expression, call)
                                  : CompileCall(ctx, CompileExpression(expression, ctx.DotAsColon()), call);
        // false means the outer name is no known function; it is reported as "unknown" rather than
        // as steps.
        if (!known)
            return "unknown";
    } catch (const std::exception& e) {
        // Any exception becomes "error: " plus its message, so a refusal must match in wording as
        // well as in kind.
        return std::string("error: ") + e.what();
    }
    // Call steps print function id, argument count, IIF id, argument index and parent id; operand
    // steps print kind, alias and name. Every field thus takes part in the comparison.
    text = "outer " + std::to_string(static_cast<int>(call.FunctionId)) + ";";
    for (const TMgCallStep& s : call.Steps) {
        if (s.StepKind == TMgCallStep::Kind::Call)
            text += "call " + std::to_string(static_cast<int>(s.FunctionId)) + " "
                + std::to_string(s.ArgCount) + " " + std::to_string(s.IifId) + " "
                + std::to_string(s.ArgIndex) + " " + std::to_string(static_cast<int>(s.ParentId)) + ";";
        else
            text += "operand " + std::to_string(static_cast<int>(s.OperandKind)) + " [" + s.Alias + "] ["
                + s.Name + "];";
    }
    // The next free IIF number shows how many numbers the compile used, so both paths must use the
    // same count.
    return text + "next iif " + std::to_string(ctx.NextIifNumber());
}

// An expression compiles straight from its operators to the steps its call text would give, with
// the same errors, the same nesting limit and the same IIF numbers; where the call text would read
// otherwise (an operand the argument splitter cuts, a program function named as an operator's)
// the call text decides.
TEST(ExpressionCompiler, CompilesExpressionsToTheStepsOfTheirCallText)
{
    // chain("+", 2) gives "1+1+1": a "1" followed by count copies of the operator and another 1.
    auto chain = [](const char* op, int count) {
        std::string e = "1";
        for (int i = 0; i < count; ++i)
            e += std::string(op) + "1";
        return e;
    };
    // nest(1) gives "'y'+UPPER('x'+a.NAME)". Each level adds one call and one addition around the
    // field.
    auto nest = [](int levels) {
        std::string e = "a.NAME";
        for (int i = 0; i < levels; ++i)
            e = "UPPER('x'+" + e + ")";
        return "'y'+" + e;
    };
    // chain("+", 102) exceeds the 100-deep nesting limit checked at the end of this test, and
    // chain("+", 100) and chain("+", 101) sit next to it. The runs of 100 and 101 "!" and
    // nest(49)/nest(50) probe the same limit through unary operators and through calls. The rest
    // mix quotes, fields, command words, unknown or misused functions and the bracket and operator
    // errors.
    const std::vector<std::string> expressions = {
        "1+2*3",
        "(1+2)*3",
        "x+(a*b+c)*2",
        "10-4-3",
        "x:=y+1",
        "a:=b:=c",
        "-(a+b)",
        "a<-1 && b>=+2 || !c",
        "a%b/c*d<>e != f <= g",
        "!!a",
        "a.NAME+'x'",
        "a:NAME+b.(2)+C.QTY+items.QTY+a.(x)",
        "MID(s,1,2)+t",
        " 7.5 % 2 ",
        "IIF(a>1,IIF(b,1,2),3)+IIF(c,4,5)",
        "UPPER(a.NAME+'-'+STR(a.TOTAL*2))+LOWER(x)",
        "'a,b'+'('+')'+UPPER('x,y')",
        "my var+1",
        "a.NAME +1",
        "a.NA ME+b . QTY",
        "a:(0)+ x .(1)",
        "ELSE+1",
        "1+ENDIF",
        "scanentry*2",
        "+5+-.5e-3",
        "truex+1",
        "TRUE+FALSE",
        "UPPER(x'y)+1",
        "1+UPPER(x'y)",
        "UPPER('a)+b",
        "NOSUCH(1)+1",
        "FCUR(a)+1",
        "IF(a)+1",
        "MID(a)+1",
        "UPPER(1,2)+1",
        "UPPER()+1",
        "a+",
        "(a+b",
        "a+b)",
        "(a)",
        "a 1+2",
        chain("+", 100),
        chain("+", 101),
        chain("+", 102),
        chain("*", 150),
        chain("-", 1500),
        std::string(100, '!') + "a",
        std::string(101, '!') + "a",
        nest(49),
        nest(50),
    };
    mgtest::TestContext ctx;
    // The second pass adds a program function named " sys_Mult ". Since lookup ignores case and
    // blanks, it matches the function that * compiles to, and the direct compile must still agree
    // with the call text.
    for (const bool operatorNamed : { false, true }) {
        TMgUDFList udfs;
        udfs.AddFunction("IsEmpty", 1, 1, TMgUDFResultType::udfrTMgReportVariable, nullptr);
        if (operatorNamed)
            udfs.AddFunction(" sys_Mult ", 1, 3, TMgUDFResultType::udfrNil, nullptr);
        // The context points at the list local to this pass; it is set back to nullptr before the
        // list goes out of scope.
        ctx.udfs = &udfs;
        for (const std::string& expression : expressions) {
            SCOPED_TRACE(expression + (operatorNamed ? " with SYS_MULT a program function" : ""));
            const std::string byCallText = compiled(ctx, false, expression);
            // The direct compile must give exactly the text of the call-text compile, errors and
            // "unknown" included.
            EXPECT_EQ(compiled(ctx, true, expression), byCallText);
        }
        ctx.udfs = nullptr;
    }
    // The cases above reach what they are meant to.
    EXPECT_EQ(compiled(ctx, true, chain("+", 102)),
        "error: Illegal function use: calls and operators nest more than 100 deep");
    EXPECT_EQ(compiled(ctx, true, "1+UPPER(x'y)"),
        "error: Brackets balance violation in function SYS_ADD(UPPER(x'y),1)");
}

// Each IIF takes the next number from the context as it is met, outermost first, and its test,
// true and false markers carry that number. In the expected list the outer IIF's test is 1 and the
// inner one's markers are 2. The IIF call step itself carries the number of the IIF it sits in: 1
// for the inner, 0 for the outer at top level.
TEST(ExpressionCompiler, NumbersIifCallsPerRun)
{
    mgtest::TestContext ctx;
    TMgCompiledCall call;
    ASSERT_TRUE(CompileCall(ctx, "IIF(a,IIF(b,1,2),3)", call));
    std::vector<std::pair<TMgFunctionId, int>> calls;
    for (const TMgCallStep& s : call.Steps)
        if (s.StepKind == TMgCallStep::Kind::Call)
            calls.emplace_back(s.FunctionId, s.IifId);
    using F = TMgFunctionId;
    const std::vector<std::pair<TMgFunctionId, int>> expected = {
        { F::SYS_IIF_TEST, 1 },
        { F::SYS_IIF_TEST, 2 },
        { F::SYS_IIF_TRUE, 2 },
        { F::SYS_IIF_FALSE, 2 },
        { F::IIF, 1 },
        { F::SYS_IIF_TRUE, 1 },
        { F::SYS_IIF_FALSE, 1 },
        { F::IIF, 0 },
    };
    EXPECT_EQ(calls, expected);
    // After a reset the next number is 1 again, which is the start the comparisons above rely on.
    ctx.ResetIifCounter();
    EXPECT_EQ(ctx.NextIifNumber(), 1);
}

// The expressions the in-place readers are held against: every operator, signs, nested
// brackets, every quote, literals, field forms, calls, command words, blanks, and the misplaced
// operators, cut-short texts and unbalanced brackets the compiler refuses.
const std::vector<std::string>& inPlaceExpressions()
{
    // Built once, on first use, by the lambda that initialises the static.
    static const std::vector<std::string> expressions = [] {
        std::vector<std::string> e = { "1+2*3", "(1+2)*3", "x+(a*b+c)*2", "10-4-3", "x:=y+1", "a:=b:=c",
            "-(a+b)", "+a", "!a", "!!a", "a<-1 && b>=+2 || !c", "a%b/c*d<>e != f <= g", "a=b&&c<d", "a||b&&c",
            "a--b", "a*-b", "((((a))))>((b))", "-(-(-(a)))", "!(!(a))", "(a)+(b)", "a.NAME+'x'", "A.name<>''",
            "a:NAME+b.(2)+C.QTY+items.QTY", "a.(x)+1", "a.=1", "a:=1", "MID(s,1,2)+t",
            "UPPER(a.NAME+'-'+STR(a.TOTAL*2))+LOWER(x)", "IIF(a>1,IIF(b,1,2),3)+1", " 7.5 % 2 ",
            "{2024-01-02}<{2025-01-02}", "TRUE && !FALSE", "true=False", "truex+1", "1e3+.5+2.5E+4-1e-3",
            "a.NAME +1", "a.NA ME+b . QTY", "a:(0)+ x .(1)", "ELSE+1", "1+ENDIF", "a=else.x", "scanentry*2",
            "UPPER(x'y)+1", "1+UPPER(x'y)", "NOSUCH(1)+1", "FCUR(a)+1", "a+", "(a+b", "a+b)", "(a)", "a 1+2",
            "*a", "-*a", "a&&-b", "--a", "a=>b", "a+*b", "a+)", "a<&&b", "!-a", "(*a)", "(a)(b)", "(a)!b",
            "a!b", "TRUENAME+1", "12abc+1", "(a)b", "a+&b", "a+#", "a:b:c+1", "a&b", "a|b", "a:b=1",
            "IsEmpty(a.NAME) || a.TOTAL*2>1", "" };
        // Twenty comparisons "1+1>0" through twenty-one ones grow the tree past the in-place room,
        // so both a fitting and a refused read are reached.
        std::string chain = "1";
        for (int i = 0; i < 20; ++i) {
            chain += "+1";
            e.push_back(chain + ">0");
        }
        return e;
    }();
    return expressions;
}

// The nodes as text: an operand's token as the compiler holds it, an operator's function and
// arguments.
std::string treeText(const TMgExprTree& tree)
{
    // The root index, then each node: an operator prints its function, argument count and both
    // argument slots, and an operand prints its token and kind. This is the shared text form the
    // in-place tree is compared in.
    std::string text = "root " + std::to_string(tree.Root) + ";";
    for (const TMgExprNode& n : tree.Nodes)
        text += n.Function ? std::string(n.Function) + " " + std::to_string(n.ArgCount) + " "
                + std::to_string(n.Args[0]) + " " + std::to_string(n.Args[1]) + ";"
                           : "[" + n.Token + "] " + std::to_string(static_cast<int>(n.Kind)) + ";";
    return text;
}

// The same text form for the in-place tree. Only the first Count nodes are in use, and an
// operand's token is rebuilt by ExprOperandToken rather than read from a stored string.
std::string treeText(const TMgExprViewTree& tree)
{
    std::string text = "root " + std::to_string(tree.Root) + ";";
    for (int i = 0; i < tree.Count; ++i) {
        const TMgExprViewNode& n = tree.Nodes[i];
        text += n.Function
            ? std::string(n.Function) + " " + std::to_string(n.ArgCount) + " " + std::to_string(n.Args[0])
                + " " + std::to_string(n.Args[1]) + ";"
            : "[" + ExprOperandToken(n) + "] " + std::to_string(static_cast<int>(n.Kind)) + ";";
    }
    return text;
}

// Read in place, an expression gives the tree the compiler gives, and nothing where the compiler
// raises an error; a text longer than its room is left to the compiler.
TEST(ExpressionCompiler, ReadsInPlaceAsTheCompilerReads)
{
    // Both dot settings, since dotAsColon changes the tokens the compiler stores for fields.
    for (const bool dotAsColon : { true, false }) {
        for (const std::string& expression : inPlaceExpressions()) {
            SCOPED_TRACE(expression + (dotAsColon ? " (dots as colons)" : ""));
            TMgExprTree tree;
            bool refused = false;
            try {
                // ParseExpression throws EMgError on any expression it refuses; that is recorded
                // rather than failing the test.
                ParseExpression(expression, dotAsColon, tree);
            } catch (const EMgError&) {
                refused = true;
            }
            TMgExprViewTree inPlace;
            const bool read = ReadExpressionInPlace(expression, dotAsColon, inPlace);
            if (refused) {
                // Whatever the compiler refuses, the in-place reader must refuse too.
                EXPECT_FALSE(read);
                continue;
            }
            // The in-place reader must read exactly when the compiler's tree has fewer nodes than
            // kRoom, so room is its only extra reason to refuse.
            const bool fits = tree.Nodes.size() < static_cast<size_t>(TMgExprViewTree::kRoom);
            ASSERT_EQ(read, fits);
            if (read) {
                EXPECT_EQ(treeText(inPlace), treeText(tree));
            }
        }
    }
    // The table reaches both sides of the room.
    TMgExprViewTree inPlace;
    // Fifteen ones give fifteen number operands, fourteen additions, the 0 and the comparison,
    // which fits. Seventeen ones do not.
    EXPECT_TRUE(ReadExpressionInPlace("1+1+1+1+1+1+1+1+1+1+1+1+1+1+1>0", true, inPlace));
    EXPECT_FALSE(ReadExpressionInPlace("1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1>0", true, inPlace));
}

// The same step text as compiled() writes, without the next IIF number.
std::string stepsText(const TMgCompiledCall& call)
{
    std::string text = "outer " + std::to_string(static_cast<int>(call.FunctionId)) + ";";
    for (const TMgCallStep& s : call.Steps) {
        if (s.StepKind == TMgCallStep::Kind::Call)
            text += "call " + std::to_string(static_cast<int>(s.FunctionId)) + " "
                + std::to_string(s.ArgCount) + " " + std::to_string(s.IifId) + " "
                + std::to_string(s.ArgIndex) + " " + std::to_string(static_cast<int>(s.ParentId)) + ";";
        else
            text += "operand " + std::to_string(static_cast<int>(s.OperandKind)) + " [" + s.Alias + "] ["
                + s.Name + "];";
    }
    return text;
}

// A condition's argument compiles where it stands to the steps the call text of its expression
// gives, with the same errors; the same holds for an expression inside a call's arguments.
TEST(ExpressionCompiler, CompilesAnArgumentInPlaceToTheStepsOfItsCallText)
{
    mgtest::TestContext ctx;
    // The reference: the expression is compiled to call text, placed after head, closed with ")"
    // and compiled as one call, with any error or unknown name turned into text as in compiled().
    auto byCallText = [&](const std::string& head, const std::string& expression) {
        ctx.ResetIifCounter();
        try {
            TMgCompiledCall call;
            if (!CompileCall(ctx, head + CompileExpression(expression, ctx.DotAsColon()) + ")", call))
                return std::string("unknown");
            return stepsText(call);
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
    };
    // Without program functions, with some, and with one named as an operator's function (whose
    // expressions the call text decides).
    for (const bool operatorNamed : { false, true }) {
        TMgUDFList udfs;
        udfs.AddFunction("IsEmpty", 1, 1, TMgUDFResultType::udfrTMgReportVariable, nullptr);
        if (operatorNamed)
            udfs.AddFunction(" sys_Mult ", 1, 3, TMgUDFResultType::udfrNil, nullptr);
        ctx.udfs = &udfs;
        for (const bool dotAsColon : { true, false }) {
            // The flag DotAsColon() reports is changed, so the call text and the in-place compile
            // read fields the same way.
            ctx.dotAsColon = dotAsColon;
            for (const std::string& expression : inPlaceExpressions()) {
                SCOPED_TRACE(expression + (dotAsColon ? " (dots as colons)" : "")
                    + (operatorNamed ? " with SYS_MULT a program function" : ""));
                ctx.ResetIifCounter();
                std::string inPlace;
                try {
                    TMgCompiledCall call;
                    // The expression is compiled as IF's only argument, in place, without writing
                    // call text first.
                    CompileSingleArgumentCall(ctx, TMgFunctionId::IF, expression, call);
                    inPlace = stepsText(call);
                } catch (const std::exception& e) {
                    inPlace = std::string("error: ") + e.what();
                }
                // Where the call text compiles, the steps are the same; where it does not, the argument
                // is refused too (its messages are those of the compiled-records table).
                const std::string reference = byCallText("IF(", expression);
                // rfind at position 0 tests for the "error: " prefix. On a refused reference only
                // a refusal is required, since the messages differ.
                if (reference.rfind("error: ", 0) == 0)
                    EXPECT_EQ(inPlace.rfind("error: ", 0), 0u) << inPlace;
                else
                    EXPECT_EQ(inPlace, reference);
                // As the second argument of a call of two.
                ctx.ResetIifCounter();
                std::string inCall;
                try {
                    TMgCompiledCall call;
                    // The raw expression is spliced in as POS's second argument, so the call
                    // parser meets it as written. It must agree with the call text built from its
                    // compiled form, or both must fail.
                    inCall
                        = CompileCall(ctx, "POS('x'," + expression + ")", call) ? stepsText(call) : "unknown";
                } catch (const std::exception& e) {
                    inCall = std::string("error: ") + e.what();
                }
                const std::string split = byCallText("POS('x',", expression);
                if (split.rfind("error: ", 0) == 0)
                    EXPECT_EQ(inCall.rfind("error: ", 0), 0u) << inCall;
                else
                    EXPECT_EQ(inCall, split);
            }
        }
        ctx.udfs = nullptr;
    }
    // A field read with dots as colons keeps its colon; a command word is refused under its own name.
    ctx.dotAsColon = true;
    TMgCompiledCall call;
    // Steps list operands before the call that takes them, right operand first: TRUE, then the
    // field a:NAME with its colon kept, then the two-argument comparison whose parent is IF, then
    // IF itself with one argument.
    CompileSingleArgumentCall(ctx, TMgFunctionId::IF, "a.NAME<>TRUE", call);
    EXPECT_EQ(stepsText(call),
        "outer -20;operand 4 [] [TRUE];operand -2 [a] [NAME];call -9 2 0 0 -20;call -20 1 0 0 0;");
    try {
        // The command word else is refused as a field alias, and the message names it in colon
        // form, since dots are read as colons here.
        CompileSingleArgumentCall(ctx, TMgFunctionId::IF, "a=else.x", call);
        ADD_FAILURE() << "compiled";
    } catch (const EIllegalFunctionUse& e) {
        EXPECT_STREQ(e.what(), "Cannot use else:x as argument for another expression");
    }
}

} // namespace
