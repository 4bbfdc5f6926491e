// The compiled form of a template is read by every later run of it, kept for the process: the
// record stream and its string table must come out byte for byte as they always have, for every
// way a word processor writes tags, quotes, delimiters and blocks. Each case holds the digest of
// what the compiler made of it (records, strings, merged letter), or the error it raised.

#include "MergeTestSupport.h"
#include "ProgramFields.h"

#include "merge/mgmemdataset.h"
#include "merge/scan/mgtags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

using namespace mg;
using namespace mgtest;

namespace
{

// Folds bytes into the running 64-bit hash h with the FNV-1a step and returns the new value.
// Because the state is only h, calls chain: fnv(fnv(h, "ab"), "c") equals fnv(h, "abc"), which
// lets digest() and programDigest() hash several pieces as one stream. An empty view returns h
// unchanged.
uint64_t fnv(uint64_t h, std::string_view bytes)
{
    // Every byte goes through the same xor-then-multiply step, in order, so two inputs that differ
    // only in byte order hash differently.
    for (const char c : bytes) {
        // The cast to unsigned char keeps bytes at or above 0x80, such as the high bytes in
        // several templates, in the range 128..255. Where char is signed they would otherwise
        // sign-extend and xor a value with the upper 56 bits set.
        h ^= static_cast<unsigned char>(c);
        // Unsigned multiplication wraps modulo 2^64 by the language rules, so an overflow here is
        // expected and well defined. It is not an error.
        h *= 1099511628211ULL;
    }
    // Callers pass this value back in as h to continue the same stream. They start a fresh one
    // from the offset basis instead.
    return h;
}

// Renders a hash as exactly sixteen lower-case hex digits with leading zeros, so every digest part
// has a fixed width; 255 comes out as "00000000000000ff".
std::string hex(uint64_t v)
{
    // Sixteen digits plus the terminating NUL that snprintf always writes.
    char text[17];
    // %llx needs an unsigned long long, and uint64_t is not that type on every platform, so the
    // value is cast first. The sizeof bound keeps the write inside the buffer.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    // Converts the NUL-terminated buffer into a std::string.
    return text;
}

// Records, then every string with its length, then the letter.
std::string digest(const TMgRTF::CompiledTemplate& compiled, const std::string& merged)
{
    // The record bytes are hashed first, from the 64-bit FNV offset basis, so any change in a
    // single record byte changes the first digest part.
    uint64_t h = fnv(14695981039346656037ULL, compiled.Records);
    // Each string is hashed as its decimal length, a colon, then its bytes. The strings "ab","c"
    // give "2:ab1:c" and "a","bc" give "1:a2:bc", so they differ, where plain concatenation would
    // give "abc" for both. An empty string still adds "0:", so adding or dropping one changes the
    // hash.
    for (const std::string_view s : *compiled.Strings)
        h = fnv(fnv(h, std::to_string(s.size()) + ":"), s);
    // The digest reads hash/record bytes/string count/letter hash. For "fields and text" the
    // expected "…/258/12/…" means 258 record bytes and 12 strings. The merged letter is hashed
    // separately from a fresh offset basis, so a letter change and a records change show up in
    // different parts.
    return hex(h) + "/" + std::to_string(compiled.Records.size()) + "/"
        + std::to_string(compiled.Strings->size()) + "/" + hex(fnv(14695981039346656037ULL, merged));
}

// Every field of the decoded program a run reads: instructions, their links, the kept calls' steps
// and the numbers of the lookups tags and steps share. How text runs are joined into stretches
// is the run's own choice, and the typed-run tables compare its output with the records'.
std::string programDigest(const TMgProgram& program, const TMgStringTable& strings)
{
    // Collects each field of the program as decimal text followed by a comma. Each instruction
    // ends with ";", and the whole string is hashed once at the end.
    std::string b;
    // The comma after each number keeps neighbours apart: fields 1 and 23 give "1,23," and 12 and
    // 3 give "12,3,".
    auto put = [&b](int64_t v) { b += std::to_string(v) + ","; };
    // Text fields are pointers into the string table, so they are written as their index (t -
    // strings.data()) rather than an address that changes from run to run. The kNoText sentinel
    // becomes -1. Every other pointer must point into this same table for the subtraction to be
    // meaningful.
    auto text = [&](const std::string_view* t) { put(t == &TMgInstruction::kNoText ? -1 : t - strings.data()); };
    // Instructions are visited in program order. Each one contributes the same 21 numeric fields
    // in a fixed order, then its two text indices, so moving, adding or reordering a field changes
    // every digest in programDigests().
    for (const TMgInstruction& in : program.Code) {
        // Every field is widened to int64_t first, so enums, flags and narrower integers all print
        // as plain signed numbers through the one put lambda.
        for (const int64_t v : { int64_t(in.Code), int64_t(in.Kind), int64_t(in.Record),
                 int64_t(in.TemplatePos), int64_t(in.Text), int64_t(in.Alias), int64_t(in.Name),
                 int64_t(in.Codes), int64_t(in.Slot), int64_t(in.FieldRef), int64_t(in.Format.FormatId),
                 int64_t(in.Format.Width), int64_t(in.Format.Decimals), int64_t(in.Trail), int64_t(in.Close),
                 int64_t(in.BlockIndex), int64_t(in.ElseBranch), int64_t(in.Nested), int64_t(in.Output),
                 int64_t(in.Condition), int64_t(in.Block) })
            put(v);
        // Index of the instruction's codes text, or -1 when it has none.
        text(in.CodesText);
        // Index of the trailing text, or -1; written after CodesText, so swapping the two would
        // change the digest.
        text(in.TrailText);
        // Ends the instruction, so the fields of two neighbours cannot be read as one longer or
        // shorter list.
        b += ";";
    }
    // Program-wide slot and reference counts and the HasTexts flag follow all instructions, once
    // per program.
    for (const int64_t v : { int64_t(program.FieldSlots), int64_t(program.CallSlots),
             int64_t(program.FieldRefs), int64_t(program.CallFieldRefs), int64_t(program.HasTexts) })
        put(v);
    // Each kept call is appended in the program's order through the shared appendKeptCall helper,
    // so this digest and the other tests that use it write calls the same way.
    for (const TMgKeptCall& call : program.Calls)
        mgtest::appendKeptCall(b, call);
    // The result is hash/instruction count. For "fields and text" the expected
    // "b5ffb656392162c7/9" means nine instructions, so a failure shows at once whether the count
    // itself moved.
    return hex(fnv(14695981039346656037ULL, b)) + "/" + std::to_string(program.Code.size());
}

// Builds the one-row dataset named CONSUMER with a string, a float and a boolean column. The
// templates read it through tags such as a.NAME, a.TOTAL, a.FLAG and consumer.TOTAL.
std::unique_ptr<TMgMemDataSet> consumer()
{
    // The column names and types fixed here are the ones the templates name, and the error cases
    // depend on them: NOFIELD, MISSING and TOTAL1 fail because only NAME, TOTAL and FLAG exist.
    auto data = std::make_unique<TMgMemDataSet>("CONSUMER",
        std::vector<TMgMemDataSet::Column> { { "NAME", TMgFieldType::ftString },
            { "TOTAL", TMgFieldType::ftFloat }, { "FLAG", TMgFieldType::ftBoolean } });
    // The single row holds "Ann", 1234.5 and true. Conditions such as a.NAME='Ann', a.TOTAL>1 and
    // IsEmpty(a.NAME) are written against these values, and the merged letter's hash depends on
    // them.
    data->AppendRow({ std::string("Ann"), 1234.5, true });
    // Positions the cursor on the first row before the dataset is handed to a merge.
    data->First();
    // Ownership passes to the caller. Each test builds its own pair of datasets once and reuses
    // them for every case.
    return data;
}

// Builds the three-row dataset named ITEMS with an integer QTY and a string ITEM column, for the
// scans and the b.* tags.
std::unique_ptr<TMgMemDataSet> items()
{
    // ITEMS is the name that tags such as items.ITEM and items.QTY use.
    auto data = std::make_unique<TMgMemDataSet>("ITEMS",
        std::vector<TMgMemDataSet::Column> {
            { "QTY", TMgFieldType::ftInteger }, { "ITEM", TMgFieldType::ftString } });
    // Row r holds QTY r+1 and ITEM "item"+r, so the rows are (1,"item0"), (2,"item1") and
    // (3,"item2"). Cases such as while(b.QTY<3) or b.ITEM='item0' pick out rows from these values.
    for (int r = 0; r < 3; ++r)
        data->AppendRow({ int64_t { r + 1 }, "item" + std::to_string(r) });
    // Rewinds to the first row after the appends, so the dataset starts a merge from its first
    // row.
    data->First();
    // Ownership passes to the caller, as for consumer().
    return data;
}

// One row of the table that all four tests read. The first three tests walk the same cases with
// the same datasets and differ only in what they compare.
struct Case {
    // Used as the SCOPED_TRACE label and as the key into programDigests(), so it must match that
    // table's key exactly. Two cases with the same name would share one expected program digest.
    const char* Name;
    // A body is wrapped as "{\rtf1 " + body + "}" by the tests, so most cases write only the part
    // between the braces.
    std::string Template; // a whole template when it starts with "{\rtf", else a body
    // For an error the expected text is "error: " followed by the exception's what() text exactly,
    // so any rewording of a compiler message changes the expectation.
    std::string Expected; // the digest, or "error: " and the message
    // When set, the tests install the list from programFunctions() on the TMgRTF before merging;
    // otherwise they install a null list.
    bool ProgramFunctions = false; // the program's functions, one of them named as an operator's
    // When set, the tests clear eoDotAsColon from the TMgRTF's options before merging.
    bool DotsAsDots = false; // "alias.field" compiled as written, not as "alias:field"
};

// Functions a program may add; the first takes the name of the function "+" is read as.
std::shared_ptr<TMgUDFList> programFunctions()
{
    // Each call builds a new list, so no case sees functions registered by another.
    auto udfs = std::make_shared<TMgUDFList>();
    // Registered with a minimum and maximum of two arguments and a report-variable result. The
    // result text counts the arguments passed.
    udfs->AddFunction("Sys_Add", 2, 2, TMgUDFResultType::udfrTMgReportVariable,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            // With the 2,2 bounds the text is "added 2", which is what the case "a program
            // function as a whole condition" compares Sys_Add(1,2) against.
            result.Variable->SetAsString("added " + std::to_string(args.size()));
        });
    // Takes exactly one argument and yields a boolean.
    udfs->AddFunction("IsEmpty", 1, 1, TMgUDFResultType::udfrTMgReportVariable,
        [](TMgEvalContext&, const TMgUDFArgs& args, int, TMgArg& result) {
            // An argument arrives either as a field or as a variable, so the text is read from
            // whichever is set.
            const std::string text
                = args[0].IsField() ? args[0].Field->AsString() : args[0].Variable->GetAsString();
            // True only when the text is empty after TrimText. For the consumer row's NAME, "Ann",
            // it is false, so IsEmpty(a.NAME) is false and !IsEmpty(a.NAME) is true.
            result.Variable->SetAsBoolean(TrimText(text).empty());
        });
    // Returned as a shared_ptr because SetUDFList takes one.
    return udfs;
}

// A complete document head with font, color, stylesheet and info tables, then a paragraph reset.
// The "document tables" case prefixes it to its body; since the text then starts with "{\rtf", the
// tests use it as written and do not wrap it again.
const std::string kHead = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times;}{\\f1 Arial;}}"
                          "{\\colortbl ;\\red0\\green0\\blue128;}{\\stylesheet{\\s0 Normal;}}"
                          "{\\info{\\title T}}\\pard\\f0\\fs24\r\n";

// Field tags longer than a block of sixteen bytes, each with one byte that is not plain name text
// just before, at or after the edges of the blocks the scanner tests at once.
std::string longTagsAtBlockEdges()
{
    // Builds 130 field tags, one for each of the 13 special strings at each of the 10 offsets.
    // Each tag's name is cut by one byte, or one escape or group, that is not plain name text.
    std::string body;
    // The specials cover a blank, a tab, a line break, brackets, a caret, a closing brace, a
    // control byte, a high byte, a hex escape, an empty group, a control symbol and an underscore.
    for (const char* special :
        { " ", "\t", "\r\n", "[", "]", "^", "}", "\x7f", "\xE9", "\\'41", "{\\b}", "\\~", "_" }) {
        // Offsets count from the first byte after the opening delimiter: "a." plus at-2 letters N
        // puts the special at that offset, so at=16 places it at 16 and at=13 at 13. The smallest
        // at is 13, so at-2 never wraps below zero as a size_t, and "AME" finishes the name after
        // the special.
        for (const size_t at : { 13, 14, 15, 16, 17, 29, 30, 31, 32, 33 })
            body += "\\\\a." + std::string(at - 2, 'N') + special + "AME\\\\ ";
    }
    // Returned as one body. The case that uses it is wrapped like any other body before it is
    // compiled.
    return body;
}

// The table is a function-local static: it is built once, on the first call, and all four tests
// then read the same vector. The lambdas inside run only at that first call.
const std::vector<Case>& cases()
{
    // Each expected digest reads hash/record bytes/string count/letter hash, as digest() writes
    // it. For example "…/188/8/…" for "line breaks inside words" is 188 record bytes and 8
    // strings. Cases that expect an error hold the full message, so they fix the compiler's
    // wording too.
    static const std::vector<Case> table = {
        { "fields and text", "Dear \\\\a.NAME\\\\, you owe \\\\FCUR(a.TOTAL)\\\\.\\par\r\nBye \\\\b.ITEM\\\\",
            "97f034a06ba972a4/258/12/147eedf8265aef7b" },
        { "document tables", kHead + "\\\\a.NAME\\\\\\par}", "90497df972831353/198/4/11993f71266af98d" },
        { "formatting inside a tag", "\\\\a.{\\b NA}ME\\\\ \\\\a.NA\\i ME\\i0\\\\ \\\\a.\\cf1 NAME\\\\",
            "26c6d97b0d4188c2/258/12/aadb51ec33f43f8b" },
        { "line breaks inside words", "\\\\a.NA\r\nME\\\\\\pa\r\nr x\\\\a\r\n.NAME\\\\\\li\r\nne y",
            "58d6d23a6926b3af/188/8/e75110b2772ccb7e" },
        { "hex delimiters", "\\'5ca.NAME\\'5c and \\'5Ca.TOTAL\\\\ and \\\\a.NAME\\'5c",
            "47da6fdd0ec0e681/258/12/27c788ca9bdae107" },
        { "hex escapes and specials in a tag",
            "\\\\a.N\\'41ME\\\\ \\\\'a\\{b\\}\\~c'\\\\ \\\\'\\'e9t\\'e9'\\\\",
            "13ba2221d73b8dc4/258/12/d4036e6acca1e007" },
        { "quote words",
            "\\\\IF(a.NAME=\\ldblquote Ann\\rdblquote )\\\\yes\\\\ENDIF\\\\"
            "\\\\IF(a.NAME=\\lquote Ann\\rquote )\\\\y2\\\\ENDIF\\\\"
            "\\\\UPPER(\\ldblquote a\\\\b\\rdblquote)\\\\ \\\\\\lquote x\\rquote\\\\",
            "d45c4007ea14755a/968/44/134a0d3ec6efd4df" },
        { "quote bytes",
            "\\\\UPPER(\x93x\\\\y\x94)\\\\ \\\\UPPER(\\'93p\\'94)\\\\ \\\\UPPER(\xABq\xBB)\\\\"
            " \\\\UPPER(\\'abr\\'BB)\\\\ \\\\UPPER(`s`)\\\\ \\\\UPPER(~t~)\\\\ \\\\UPPER(\"u\")\\\\",
            "7f6c716ed0798319/1350/56/549d1a73c93e70cc" },
        { "quote open at the end", "\\\\UPPER('abc)\\\\ more text \\par and more",
            "5e1b6038a00af4ad/48/0/aedf5643adad0feb" },
        { "square brackets", "\\\\[a.NAME]\\\\ \\\\UPPER(['a b'])\\\\ \\\\[ a.TOTAL ]\\\\",
            "40161891be80810c/374/16/df28a6fc77d5d60f" },
        { "literals",
            "\\\\12.5\\\\ \\\\'text'\\\\ \\\\TRUE\\\\ \\\\FALSE\\\\ \\\\{2024-01-02}\\\\ \\\\total\\\\",
            "1009f46b7520f661/728/36/d614e79aa81b7401" },
        { "expressions",
            "\\\\a.TOTAL*2+1\\\\ \\\\-a.TOTAL\\\\ \\\\(a.TOTAL+1)/2\\\\ \\\\!a.FLAG\\\\"
            " \\\\UPPER(a.NAME+' x')\\\\ \\\\IIF(a.TOTAL>1,'big','small')\\\\"
            " \\\\FCUR(a.TOTAL)\\\\ \\\\a:NAME\\\\ \\\\a.(0)\\\\",
            "f44f5b0428d856d3/2058/92/d01e3b8a6e68505c" },
        { "unknown function", "\\\\NOSUCH(1)\\\\ and \\\\nosuch\\\\ and \\\\a.MISSING\\\\",
            "fe5a7079e8a156b2/188/8/066c8a850d8016a9" },
        { "empty tags and lone delimiters", "\\\\\\\\ x \\\\  \\\\ y \\\\",
            "ccb6ebe5b9a718d1/48/0/162d949c36a85419" },
        { "unclosed and interrupted tags",
            "\\\\a.NA\\par ME\\\\ \\\\a.NAME{\\field{\\*\\fldinst x}}\\\\ "
            "\\\\a.NAME{\\pict abc}\\\\ \\\\a.NAME\\line x",
            "6c86ab3396d01b86/112/0/c077b357df37f213" },
        { "special groups",
            "{\\field{\\*\\fldinst HYPERLINK \"x\\\\\\\\y\"}{\\fldrslt \\\\a.NAME\\\\}} "
            "{\\pict\\bin3 }}}\\\\a.NAME\\\\} {\\object x}{\\shprslt y} \\\\a.NAME\\\\",
            "eb64a8f57ff2d236/230/4/9ee91c8bb2ba5ac4" },
        { "paragraph numbering in a tag",
            "\\\\a.{\\*\\pn \\pnlvlbody{\\pntxta .}}NAME\\\\ \\\\a.NAME{\\*\\pnx}\\\\",
            "9589d54d3f906904/188/8/3ce1630510e36df1" },
        { "destinations", "{\\*\\bkmkstart x}\\\\a.NAME\\\\{\\*\\bkmkend x} \\\\*x",
            "a66674e79dddec68/118/4/68d8446385ee6d1e" },
        { "conditions alone in paragraphs",
            "\\pard start\\par\r\n\\\\IF(a.TOTAL>1)\\\\\\par\r\nbig\\par\r\n\\\\ELSIF(a.TOTAL>0)\\\\ \\par "
            "some\\par\r\n{\\b \\\\ELSE\\\\}\\par\r\nnone\\par\r\n\\\\ENDIF\\\\\\par\r\nend\\par",
            "8d734b968b93844e/856/40/0a5d9de08fb983f9" },
        { "conditions inside text",
            "x \\\\IF(a.FLAG)\\\\ y \\\\ELSE\\\\ z \\\\ENDIF\\\\ w\\par "
            "\\\\IF(a.TOTAL>1)\\\\\\par text \\\\ENDIF\\\\ tail\\par",
            "3bff3f1f05cedf80/726/32/c68764097a515e9f" },
        { "first command without a paragraph before",
            "\\\\IF(a.FLAG)\\\\\\par a\\par\\\\ENDIF\\\\\\pard\\par",
            "6fa6fd05992bbfd2/306/12/85edcca336c183a9" },
        { "scans",
            "\\\\SCAN(b),SUM(b.QTY,total),VAR(n)\\\\\\par\r\n\\\\b.ITEM\\\\ \\\\SCANENTRY\\\\\\par "
            "\\\\b.QTY\\\\\\par\\\\SCANFOOTER,CTN(b.QTY,cnt)\\\\\\par\\\\total\\\\\\\\ENDSCAN\\\\\\par",
            "3d7e6dbd6a8bd961/1030/52/258c7d9b292883ee" },
        { "scan options",
            "\\\\SCAN(b),page,noeof\\\\\\\\b.ITEM\\\\\\\\ENDSCAN\\\\ "
            "\\\\SCAN(b),while(b.QTY<3)\\\\\\\\b.QTY\\\\\\\\ENDSCAN\\\\ "
            "\\\\SCAN(),while(FALSE)\\\\x\\\\ENDSCAN\\\\",
            "a8ebd1fc8d7e42e4/1290/60/704668ab80a3025a" },
        { "table rows",
            "\\par\\\\SCAN(b)\\\\\\par\r\n\\trowd\\trgaph108\\cellx2600\\cellx4600\r\n\\pard\\intbl "
            "\\\\b.ITEM\\\\\\cell \\\\IF(b.QTY>1)\\\\\\\\b.QTY\\\\\\\\ELSE\\\\one\\\\ENDIF\\\\\\cell"
            "\\row\r\n\\\\ENDSCAN\\\\\\pard\\par\\intbl x\\cell\\row\\pard\\par",
            "7ea34780e72be332/838/32/cc294b27606fafd2" },
        { "upper case words", "\\PAR\\\\a.NAME\\\\\\Par \\TROWD\\INTBL x\\CELL\\ROW\\PARD\\LINE\\PAGE\\SECT",
            "4b924531f1439466/214/4/9c449105c0ba9cdd" },
        { "control bytes at the end", "\\\\a.NAME\\\\\r\n\r\n", "de190a20974e8ee8/118/4/3257318925fbc3ff" },
        { "tabs and line feeds inside a tag",
            "\\\\a.NA\tME\\\\ \\\\UPPER('x\ny')\\\\ \\\\a.NAME\n\\\\ \\\\UPPER('p\tq')\\\\",
            "f6875d52cf74de2a/560/24/95bc3345f7a5f9c8" },
        { "a tag in runs split by control bytes",
            "\\\\UPPER('" + std::string(40, 'x') + "\r\n" + std::string(40, 'y') + "\r')\\\\",
            "5e01c38a3654581d/234/8/01fba068924f4d1c" },
        { "a tag just inside the size limit", "\\\\'" + std::string(9994, 'x') + "\r\n'\\\\ z",
            "901f0c6e4fd62213/118/4/78ace5f6b927ca7a" },
        { "a tag just past the size limit", "\\\\'" + std::string(9998, 'x') + "'\\\\ z",
            "ff2393829e715561/48/0/a87e4bee68f32ac6" },
        { "an else-if chain in a scan",
            "\\\\SCAN(b)\\\\\\\\IF(b.QTY=1)\\\\one\\\\ELSIF(b.QTY=2)\\\\two"
            "\\\\ELSIF(b.QTY=3)\\\\three\\\\ELSE\\\\many\\\\ENDIF\\\\;\\\\ENDSCAN\\\\",
            "2948913e8386641d/1330/64/279a7e8c8df1dbbb" },
        { "every operator",
            "\\\\IIF(a.TOTAL>=1 && a.TOTAL<=2 || !(a.TOTAL<>3),1,0)\\\\ \\\\a.TOTAL%2\\\\"
            " \\\\UPPER(a.NAME)=\"ANN\"\\\\ \\\\a.TOTAL!=1\\\\ \\\\-(a.TOTAL-+1)\\\\",
            "7af604a5f4ba49e8/2004/84/6702b4356dd7240a" },
        { "format calls", "\\\\FCUR(a.TOTAL*2)\\\\ \\\\fcur(a.TOTAL)\\\\",
            "e4c48b95d586f835/358/16/29f3b6a141612920" },
        { "conditions with nested brackets",
            "\\\\IF(((a.TOTAL+1)*(2-a.TOTAL))/((3)) > -(1))\\\\x\\\\ENDIF\\\\"
            " \\\\IF((a.FLAG)=TRUE)\\\\y\\\\ENDIF\\\\ \\\\IF(!(!(a.FLAG)))\\\\z\\\\ENDIF\\\\"
            " \\\\IF(((((a.TOTAL)))>1))\\\\w\\\\ELSIF((a.TOTAL<(1)))\\\\v\\\\ENDIF\\\\",
            "4f74167fbf5ebe9c/2206/96/3b2869bbb5e8f25a" },
        { "every operator in conditions",
            "\\\\IF(a.TOTAL>=1 && a.TOTAL<=2 || !(a.TOTAL<>3))\\\\a\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL%2=0.5)\\\\b\\\\ENDIF\\\\"
            "\\\\IF(a.NAME!='Bob' && a.NAME<'B' && a.NAME>'A')\\\\c\\\\ENDIF\\\\"
            "\\\\IF(-a.TOTAL<+1 || a.TOTAL--1>0)\\\\d\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL*2/4-1+3>=0)\\\\e\\\\ELSIF(a.TOTAL=1)\\\\f\\\\ENDIF\\\\"
            "\\\\IF(!a.FLAG || !!a.FLAG)\\\\g\\\\ENDIF\\\\",
            "c08401a4da26c7c0/4136/180/a06fd8fa27d8390f" },
        { "literals and spaces in conditions",
            "\\\\IF( a.TOTAL  >  1e3 )\\\\a\\\\ENDIF\\\\ \\\\IF(a.TOTAL>.5 && "
            "a.TOTAL<2.5E+4)\\\\b\\\\ENDIF\\\\"
            " \\\\IF({2024-01-02}<{2025-01-02})\\\\c\\\\ENDIF\\\\ \\\\IF(TRUE && !FALSE)\\\\d\\\\ENDIF\\\\"
            " \\\\IF(a.FLAG=TRUE)\\\\e\\\\ENDIF\\\\ \\\\IF(1+2*3-4/2=5)\\\\f\\\\ENDIF\\\\",
            "be0d37fd4e2f9299/3072/136/99edccd1194d1d27" },
        { "quotes in conditions",
            "\\\\IF(a.NAME='Ann')\\\\a\\\\ENDIF\\\\ \\\\IF(a.NAME=\"Ann\")\\\\b\\\\ENDIF\\\\"
            " \\\\IF(a.NAME=`Ann`)\\\\c\\\\ENDIF\\\\ \\\\IF(a.NAME=\x93"
            "Ann\x94)\\\\d\\\\ENDIF\\\\ \\\\IF('a,b)'<>a.NAME)\\\\e\\\\ENDIF\\\\"
            " \\\\IF(a.NAME<>'(')\\\\f\\\\ENDIF\\\\ \\\\IF(UPPER(a.NAME+'x,y')='ANNX,Y')\\\\g\\\\ENDIF\\\\"
            " \\\\IF(a.NAME=~Ann~ || a.NAME=\xAB"
            "Ann\xBB)\\\\h\\\\ENDIF\\\\",
            "7278ceb88fbe76a6/3138/140/3f388466a45b04f8" },
        { "field forms in expressions",
            "\\\\IF(a:TOTAL>1 && A.NAME='Ann' && a.(0)='Ann' && b:(1)<>'')\\\\a\\\\ENDIF\\\\"
            " \\\\IF(consumer.TOTAL>1 && CONSUMER:FLAG)\\\\b\\\\ENDIF\\\\ \\\\a.(1)*2\\\\"
            " \\\\UPPER(items.ITEM+a:NAME)\\\\ \\\\a.TOTAL+b.QTY\\\\",
            "82d3fbdde47b2730/2130/96/acd3fd4f9f3f5be8" },
        { "functions in conditions",
            "\\\\IF(UPPER(a.NAME)='ANN' && LOWER(a.NAME)<>'x')\\\\a\\\\ENDIF\\\\"
            " \\\\IF(IIF(a.FLAG,1,2)=1)\\\\b\\\\ENDIF\\\\ \\\\IF(POS('n',a.NAME)>0)\\\\c\\\\ENDIF\\\\"
            " \\\\IF(ROUND(a.TOTAL,1)+INT(a.TOTAL)>2)\\\\d\\\\ENDIF\\\\"
            " \\\\IF(STR(a.TOTAL,10,2)<>'' && MID(a.NAME,1,2)='An')\\\\e\\\\ENDIF\\\\"
            " \\\\IF(upper( a.NAME )='ANN')\\\\f\\\\ENDIF\\\\ "
            "\\\\IF(TRIM(UPPER(LOWER(a.NAME)))='ANN')\\\\g\\\\ENDIF\\\\",
            "024559e90611e76f/3906/164/3eb3090f5ee52e48" },
        { "expressions as arguments",
            "\\\\UPPER(a.NAME+'-'+STR(a.TOTAL*2))\\\\ \\\\IIF(a.TOTAL>1 && a.FLAG, a.TOTAL-1, -a.TOTAL)\\\\"
            " \\\\ROUND(a.TOTAL/3,2)\\\\ \\\\IIF(a.FLAG,IIF(a.TOTAL>1,'x','y'),'z')+'!'\\\\"
            " \\\\FCUR(a.TOTAL*(1+a.TOTAL))\\\\ \\\\STR(-(a.TOTAL),8,1)\\\\",
            "49943758a0b5b620/3072/128/d78daf4bf4d8275a" },
        { "conditions of a scan",
            "\\\\SCAN(b),while(b.QTY<3 && !FALSE),CTN(b.QTY,n)\\\\\\\\IF(b.QTY*2>2 || b.ITEM='item0')\\\\"
            "\\\\b.ITEM\\\\\\\\ELSIF(b.QTY=2)\\\\two\\\\ENDIF\\\\;\\\\ENDSCAN\\\\ \\\\n\\\\",
            "a0545b1289bbc279/2244/104/da8bb725253b5463" },
        { "a chain of operators just inside the nesting limit",
            "\\\\IF(" +
                [] {
                    // Builds "1" followed by 98 copies of "+1": 99 operands joined by 98 plus
                    // signs. Under IF and the ">" comparison, the case name places this just
                    // inside the 100-deep limit named in the next case's error.
                    std::string e = "1";
                    // Each pass adds one operator and one operand; the string grows by two bytes,
                    // to 197 bytes after the loop.
                    for (int i = 0; i < 98; ++i)
                        e += "+1";
                    // The lambda runs once, while the static table is built, and its result is
                    // spliced between "IF(" and ">0)".
                    return e;
                }()
                + ">0)\\\\x\\\\ENDIF\\\\",
            "b2e70c925b7c324d/9216/408/b662c1b9db7d9620" },
        { "a chain of operators past the nesting limit",
            "\\\\IF(" +
                [] {
                    // Same construction as the case above with 120 plus signs. That is past the
                    // limit, so the compile must raise the nesting error.
                    std::string e = "1";
                    // 120 passes give 121 operands and a 241-byte expression.
                    for (int i = 0; i < 120; ++i)
                        e += "+1";
                    // Returned into the IF tag in the same way as the passing case, so the only
                    // difference between the two cases is the length of the chain.
                    return e;
                }()
                + ">0)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: calls and operators nest more than 100 deep" },
        { "operators and calls nested just inside the limit",
            "\\\\" +
                [] {
                    // Wraps a.NAME in 49 layers of UPPER('x'+…). Two passes give
                    // UPPER('x'+UPPER('x'+a.NAME)). Each layer adds one call and one "+", so
                    // nesting mixes calls and operators. The 100 negations appended after it test
                    // the same limit with one operator repeated.
                    std::string e = "a.NAME";
                    // Rebuilds e from the inside out, so the first pass is the innermost call.
                    for (int i = 0; i < 49; ++i)
                        e = "UPPER('x'+" + e + ")";
                    // The result fills one field tag. The IF with 100 "!" follows in the same
                    // template.
                    return e;
                }()
                + "\\\\ \\\\IF(" + std::string(100, '!') + "a.FLAG)\\\\x\\\\ENDIF\\\\",
            "f3cbba03a33e80fd/10230/216/85fc7b91ca26aa5d" },
        { "operators and calls nested past the limit",
            "\\\\" +
                [] {
                    // Same wrapping with 51 layers, two more than the passing case, which must
                    // raise the nesting error.
                    std::string e = "a.NAME";
                    // Each of the 51 passes adds one UPPER call around the previous expression.
                    for (int i = 0; i < 51; ++i)
                        e = "UPPER('x'+" + e + ")";
                    // Only this one tag is in the template, so the error can come from nothing
                    // else.
                    return e;
                }()
                + "\\\\",
            "error: Illegal function use: calls and operators nest more than 100 deep" },
        { "negations nested past the limit", "\\\\IF(" + std::string(101, '!') + "a.FLAG)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: calls and operators nest more than 100 deep" },
        { "assignments in a scan", "\\\\SCAN(b),VAR(x)\\\\\\\\x:=b.QTY*2+1\\\\\\\\x\\\\;\\\\ENDSCAN\\\\",
            "02e47ebb943c2a8f/778/36/f4584d1a8f445a20" },
        { "doubled quotes in a condition", "\\\\IF('it''s'<>a.NAME)\\\\i\\\\ENDIF\\\\",
            "error: Cannot process an expression: 'it''s'<>a.NAME error after 'it' operation expected" },
        { "a quote open in a call inside an expression", "\\\\a.TOTAL+UPPER(x'y)\\\\",
            "10df9a71f58015f9/48/0/e34193dc4e7df53f" },
        { "a quote open in a call inside a condition", "\\\\IF(a.TOTAL+UPPER(x'y)>1)\\\\z\\\\ENDIF\\\\",
            "ccd7cca97a6252c2/118/4/14ad6bdfb937f56c" },
        { "program functions named as operators",
            "\\\\a.NAME+'x'\\\\ \\\\IF(IsEmpty(a.NAME) || a.TOTAL>1)\\\\y\\\\ENDIF\\\\ \\\\-a.TOTAL\\\\",
            "9e7ecb69ceabb9a9/948/40/7a866a1c8b7f2c25", true },
        { "a program function in conditions",
            "\\\\IF(IsEmpty(a.NAME) || a.TOTAL>1)\\\\y\\\\ENDIF\\\\ "
            "\\\\IF(!IsEmpty(a.NAME+'x'))\\\\z\\\\ENDIF\\\\",
            "4a684fa77d4e1f4f/942/36/1dccd75573a03103", true },
        { "unknown function in a condition", "\\\\IF(NOSUCH(1)>0)\\\\x\\\\ENDIF\\\\",
            "error: Function not found: NOSUCH(1)" },
        { "format function in a condition", "\\\\IF(FCUR(a.TOTAL)>0)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: expression FCUR(a.TOTAL) has format function FCUR, which is not "
            "allowed within another expression" },
        { "format around an expression of no value", "\\\\FIMG(a.TOTAL+1)\\\\",
            "1851c762f423c106/288/12/5ec05ba643f8b4a6" },
        { "format around an assignment", "\\\\FCUR(x:=1)\\\\",
            "error: Format function FCUR doesn't conform to it's expression: SYS_LET(1,x)" },
        { "format refusing a call of one argument", "\\\\FNUM(NEXT(b))\\\\",
            "error: Format function FNUM doesn't conform to it's expression: NEXT(b)" },
        { "a bad argument under a refusing format", "\\\\FNUM(NEXT(IF(1)))\\\\",
            "error: Cannot use IF(1) as argument for another expression" },
        { "operand after operand in a condition", "\\\\IF(a.TOTAL 1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(a.TOTAL1) - dataset field TOTAL1 not found" },
        { "operator after operator in a condition", "\\\\IF(a.TOTAL>*1)\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL>*1 error after a:TOTAL \"*\" not expected" },
        { "empty brackets in a condition", "\\\\IF(a.TOTAL>())\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL>() error after a:TOTAL \")\" not expected" },
        { "condition cut short", "\\\\IF(a.TOTAL>)\\\\x\\\\ENDIF\\\\",
            "error: Unexpected end of expression: a.TOTAL>" },
        { "a closing bracket too many", "\\\\IF((a.TOTAL>1)))\\\\x\\\\ENDIF\\\\",
            "78969d5aac4b3a98/396/16/b662c1b9db7d9620" },
        { "brackets open in a condition", "\\\\IF((a.TOTAL>1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" keyword: IF((a.TOTAL>1)," },
        { "a bracket open inside an expression", "\\\\IF(a.TOTAL>(1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" keyword: IF(a.TOTAL>(1)," },
        { "a block command in an expression", "\\\\IF(a.TOTAL+IF(1)>1)\\\\x\\\\ENDIF\\\\",
            "error: Cannot use IF(1) as argument for another expression" },
        { "a quote open in a condition", "\\\\IF(a.NAME='Ann)\\\\x\\\\ENDIF\\\\",
            "4bd6e436ebd3cc4c/118/4/b75a0889da99d2fb" },
        { "an unknown field in a condition", "\\\\IF(a.NOFIELD>1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(a.NOFIELD>1) - dataset field NOFIELD not found" },
        { "too few arguments in a condition", "\\\\IF(MID(a.NAME)='A')\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: MID(a.NAME) - number of arguments is less than minimum required" },
        { "a scan condition cut short", "\\\\SCAN(b),while(b.QTY<)\\\\x\\\\ENDSCAN\\\\",
            "error: Unexpected end of expression: b.QTY<" },
        { "endif without if", "\\\\ENDIF\\\\", "error: Error: \"endif\" must be after \"if\": ENDIF" },
        { "if without endif", "\\\\IF(a.FLAG)\\\\ x", "error: Endif expected, but end of document found" },
        { "if with two items", "\\\\IF(a.FLAG),x\\\\ \\\\ENDIF\\\\",
            "error: Illegal using of \"if\" command: IF(a.FLAG),x" },
        { "else without if", "\\\\ELSE\\\\", "error: Error: \"else\" must be after \"if\": ELSE" },
        { "unknown scan alias", "\\\\SCAN(zz)\\\\\\\\ENDSCAN\\\\", "error: Scan Alias not found: zz" },
        { "format in a scan command", "\\\\SCAN(b),FCUR(b.QTY)\\\\\\\\ENDSCAN\\\\",
            "error: Cannot process expression FCUR(b.QTY) in scan command SCAN(b),FCUR(b.QTY)" },
        { "expression cut short", "\\\\a.TOTAL+\\\\", "error: Unexpected end of expression: a.TOTAL+" },
        { "brackets open", "\\\\(a.TOTAL+1\\\\",
            "error: Cannot process an expression: (a.TOTAL+1 \")\" expected" },
        { "too many arguments", "\\\\UPPER(a.NAME,1,2,3)\\\\",
            "error: Illegal function use: UPPER(a.NAME,1,2,3) - number of arguments is more than maximum "
            "allowed" },
        { "delimiters beside control bytes and stars",
            "\\\r\n\\a.NAME\\\\ \\\\\ta.NAME\\\\ \\\\a.NAME\\\r\n\\ \\\\*x\\\\ \\\\a.NAME\\\\*y\\\\ "
            "\\\\'a\\\\b'\\\\ \\\\\\\\ \\\\a.NAME\\\\\\\\a.NAME\\\\ \\\\a.NAME\\\\\r\n end\\\\",
            "0771b54a381d1cdc/328/16/05e0e184ad1723bd" },
        { "paragraph marks before and after blocks",
            "x\\par\r\n\\\\IF(a.FLAG)\\\\\\par\r\ny\\Par \\\\ENDIF\\\\\\parx z\\par\\\\IF(a.TOTAL>1)\\\\ "
            "w\\par"
            " \\\\ENDIF\\\\\\PAR\\trowd\\cellx100\\intbl a\\cell\\row\\intbl b\\cell\\par\r\nd\\intbl c\\cell"
            "\\par\td\\pard\\par\\\\a.NAME\\\\\\par",
            "f04d6483f1c7a636/948/32/d466770fc215b18d" },
        { "table words beside tags",
            "\\intbl \\\\a.NAME\\\\\\cell\\pard x\\\\a.NAME\\\\\\rowd y\\roww \\tro\r\nwd\\intblx "
            "\\\\b.ITEM\\\\\\cell\\row\\pardplain z\\in\ntbl \\\\a.NAME\\\\\\cell\\ro\r\nw\\pard\\pa\r\nrd w",
            "8eb30fe98535f018/552/16/eb136118b7420101" },
        { "braces of skipped blocks",
            "\\\\IF(a.NAME='x')\\\\{\\b a\\{ \\\\a.NAME\\\\}{\\i "
            "\\\\UPPER('}')\\\\\\}\\\\ELSE\\\\z\\\\ENDIF\\\\"
            "{\\\\IF(a.FLAG)\\\\y\\\\ELSE\\\\{{\\\\a.NAME\\\\}\\}\\\\ENDIF\\\\}"
            "\\\\SCAN(b),while(b.QTY>5)\\\\{\\b \\\\b.ITEM\\\\}{\\\\ENDSCAN\\\\}"
            "{\\\\IF(a.TOTAL<0)\\\\\\\\\\par\r\n{x\\\\ENDIF\\\\\\par\r\n}",
            "2758415be4906386/2164/100/724e74e877c24622" },
        { "nested blocks with paragraphs",
            "\\\\SCAN(b)\\\\\\par\r\n\\\\IF(b.QTY>1)\\\\\\par\r\n\\\\IF(b.QTY>2)\\\\ big\\par\r\n"
            "\\\\ELSE\\\\\\par\r\nmid\\par\r\n\\\\ENDIF\\\\\\par\r\n\\\\ELSIF(b.QTY=1)\\\\{\\b one}\\par\r\n"
            "\\\\ENDIF\\\\ \\par \\\\SCANENTRY\\\\\\par\r\n\\\\b.ITEM\\\\\\par\r\n\\\\SCANFOOTER\\\\\\par\r\n"
            "end\\par\r\n\\\\ENDSCAN\\\\\\par\r\n",
            "c18733b40fb5c148/1444/68/fd5b4ec584f38437" },
        { "spacing and signs in expressions",
            "\\\\ a.TOTAL * - 2 + ( 3 ) \\\\ \\\\-a.TOTAL\\\\ \\\\!a.FLAG\\\\ \\\\1e3+.5\\\\ "
            "\\\\2E-2*a.TOTAL\\\\"
            " \\\\a:NAME+'x'\\\\ \\\\ {2024-01-31} \\\\ \\\\TRUE\\\\ \\\\false\\\\ \\\\'a'+\"b\"+`c`+~d~\\\\",
            "26c7cc6d60498dba/2396/112/8895daaa2293a446" },
        { "conditions over every operand form",
            "\\\\IF( a.TOTAL > 1e2 )\\\\a\\\\ENDIF\\\\\\\\IF(a:NAME = \\ldblquote "
            "Ann\\rdblquote)\\\\b\\\\ENDIF\\\\"
            "\\\\IF(TRUE)\\\\c\\\\ENDIF\\\\\\\\IF({2024-01-31}<{2025-01-01})\\\\d\\\\ENDIF\\\\"
            "\\\\IF(UPPER(MID(a.NAME,1,2))='AN' && (a.TOTAL>(1+(2*3))))\\\\e\\\\ENDIF\\\\"
            "\\\\IF(a.{\\b NA}ME\\~='Ann')\\\\f\\\\ENDIF\\\\\\\\IF(a.NAME<>\xAB"
            "Ann\xBB)\\\\g\\\\ENDIF\\\\",
            "d7593967f4d7d6a3/3198/148/8907442ffa213e03" },
        { "format tables",
            "\\\\FNUM(a.TOTAL,10:2)\\\\ \\\\FBOOL(a.FLAG)\\\\ \\\\FFIXR(a.TOTAL,8:2)\\\\ "
            "\\\\FEXP(a.TOTAL)\\\\ \\\\fnum(a.TOTAL)\\\\ \\\\FCUR(UPPER(a.NAME))\\\\ "
            "\\\\FNUMR(a.TOTAL)\\\\ \\\\FLNK(a.NAME)\\\\",
            "cc9a5cf1856f67b8/724/36/fd4188e8581e9d04" },
        { "a format with a specification it cannot read", "\\\\FNUM(a.TOTAL,x)\\\\",
            "error: Illegal use of format function FNUM(a.TOTAL,x) - cannot understand argument x" },
        { "a format with too many arguments", "\\\\FCUR(a.TOTAL,1:2,3)\\\\",
            "error: Illegal format function use: FCUR(a.TOTAL,1:2,3) - number of arguments is more than "
            "maximum allowed" },
        { "a format of a name with too few arguments", "\\\\FDTM(total)\\\\",
            "error: Illegal format function use: FDTM(total) - number of arguments is less than minimum required" },
        { "a format of a number with a literal it cannot read", "\\\\FNUM(42,'x')\\\\",
            "error: Illegal use of format function FNUM(42,'x') - cannot understand argument 'x'" },
        { "an operand right after a word", "\\\\TRUEX\\\\",
            "error: Cannot process an expression: TRUEX error after TRUE operation expected" },
        { "an operator where an operand belongs", "\\\\IF(a.TOTAL>*1)\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL>*1 error after a:TOTAL \"*\" not expected" },
        { "format around the wrong value", "\\\\FDTM(UPPER(a.NAME),'x')\\\\",
            "error: 'ANN' is not a valid date and time" },
        { "conditions of a single operand",
            "\\\\IF(a.FLAG)\\\\a\\\\ENDIF\\\\\\\\IF( TRUE )\\\\b\\\\ENDIF\\\\\\\\IF(false)\\\\c\\\\ENDIF\\\\"
            "\\\\IF('x')\\\\e\\\\ENDIF\\\\\\\\IF(12.5)\\\\f\\\\ENDIF\\\\"
            "\\\\IF({2024-01-02})\\\\g\\\\ENDIF\\\\\\\\IF(a:FLAG)\\\\h\\\\ENDIF\\\\\\\\IF(a.(2))"
            "\\\\i\\\\ENDIF\\\\"
            "\\\\IF(UPPER(a.NAME))\\\\j\\\\ENDIF\\\\",
            "76c7a5e922cbd99e/2458/116/808ea2ee73d9cb8e" },
        { "conditions written other ways",
            "\\\\if(a.TOTAL>1)\\\\a\\\\elsif(a.TOTAL>0)\\\\b\\\\endif\\\\\\\\IF (a.TOTAL>1)\\\\c\\\\ENDIF\\\\"
            "\\\\If(a.TOTAL>1 )\\\\d\\\\ElsIf( a.FLAG )\\\\e\\\\Else\\\\f\\\\EndIf\\\\"
            "\\\\IF(a.NAME='a(b' || a.NAME=\"c)d\" || a.NAME='e,f')\\\\g\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL<>-1 || a . TOTAL>1)\\\\h\\\\ENDIF\\\\",
            "fb336f649de41c1f/3058/144/dd10a9a97f65890e" },
        { "every operator in else-if and while conditions",
            "\\\\IF(a.FLAG)\\\\a\\\\ELSIF(a.TOTAL>=1 && a.TOTAL<=2 || !(a.TOTAL<>3) || a.TOTAL!=4)\\\\b"
            "\\\\ELSIF(a.TOTAL*2/4-1+3%2>=0 && (-a.TOTAL<+1) && a.NAME>'A' && a.NAME<'B' && a.NAME='C')\\\\c"
            "\\\\ENDIF\\\\ \\\\SCAN(b),while(b.QTY<3 && (b.QTY>=0 || !(b.ITEM<>'x')) && (-b.QTY<>+1))\\\\"
            "\\\\b.ITEM\\\\\\\\ENDSCAN\\\\",
            "a4a79997ff75ad8b/4856/208/103d3505c59da380" },
        { "functions in conditions of every kind",
            "\\\\IF(IIF(a.TOTAL>1,IIF(a.FLAG,1,2),3)=1 && POS(',',a.NAME+',')>0)\\\\y\\\\ENDIF\\\\"
            "\\\\IF(SUBSTR(UPPER(a.NAME),1,1)='A' && a.TOTAL>ROUND(a.TOTAL/2,0))\\\\z\\\\ENDIF\\\\",
            "0bec304b742fed9d/2222/92/5ca662cfefb8fad7" },
        { "a program function as a whole condition",
            "\\\\IF(IsEmpty(a.NAME))\\\\y\\\\ELSIF(!IsEmpty(a.NAME) && Sys_Add(1,2)='added "
            "2')\\\\z\\\\ENDIF\\\\",
            "5eb7668d92e9e533/982/40/b65bc5b9db777e3e", true },
        { "a single operand in brackets as a condition", "\\\\IF((a.FLAG))\\\\x\\\\ENDIF\\\\",
            "error: Operation or function name missed in expression: (a.FLAG), operand: a:FLAG" },
        { "names in conditions",
            "\\\\SCAN(b),VAR(v),VAR(my var)\\\\\\\\IF(v)\\\\x\\\\ENDIF\\\\\\\\IF(V=my var)\\\\y\\\\ENDIF\\\\"
            "\\\\ENDSCAN\\\\",
            "f7acc8d2a4044495/1048/48/40fa0854656eeab7" },
        { "a name with a blank in a condition", "\\\\IF(my var>1)\\\\x\\\\ENDIF\\\\",
            "error: Get variable: report variable not found: myvar" },
        { "an assignment in a condition", "\\\\IF((x:=a.TOTAL*2)>2)\\\\\\\\x\\\\\\\\ENDIF\\\\",
            "error: Set variable: report variable not found: x" },
        { "an empty condition", "\\\\IF()\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF() - number of arguments is less than minimum required" },
        { "a blank condition", "\\\\IF( )\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF() - number of arguments is less than minimum required" },
        { "a condition of two arguments", "\\\\IF(a.FLAG,1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(a.FLAG,1) - number of arguments is more than maximum allowed" },
        { "a block command as a condition", "\\\\IF(ENDIF)\\\\x\\\\ENDIF\\\\",
            "error: Cannot use ENDIF as argument for another expression" },
        { "a sign alone as a condition", "\\\\IF(-)\\\\x\\\\ENDIF\\\\",
            "error: Unexpected end of expression: -" },
        { "an operator first in a condition", "\\\\IF(*a.TOTAL)\\\\x\\\\ENDIF\\\\",
            "error: Cannot use *a.TOTAL as argument for another expression" },
        { "text after a condition", "\\\\IF(a.FLAG)x\\\\x\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" keyword: IF(a.FLAG)x" },
        { "a format function as a condition", "\\\\IF(FBOOL(a.FLAG))\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: expression FBOOL(a.FLAG) has format function FBOOL, which is not "
            "allowed within another expression" },
        { "a format name after a blank", "\\\\IF( FBOOL(a.FLAG))\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: expression FBOOL(a.FLAG) has format function FBOOL, which is not "
            "allowed within another expression" },
        { "an unknown function as a condition", "\\\\IF(NOSUCH(a.FLAG))\\\\x\\\\ENDIF\\\\",
            "error: Function not found: NOSUCH(a.FLAG)" },
        { "a closing bracket too many in a call", "\\\\IF(UPPER(a.NAME))='A')\\\\x\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" keyword: IF(UPPER(a.NAME))='A'" },
        { "operands run together in an else-if",
            "\\\\IF(a.FLAG)\\\\x\\\\ELSIF(a.TOTAL 'y')\\\\y\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL'y' error after a:TOTAL operation expected" },
        { "a scan condition with an operator missing", "\\\\SCAN(b),while(b.QTY 3)\\\\x\\\\ENDSCAN\\\\",
            "error: Illegal function use: while(b.QTY3) - dataset field QTY3 not found" },
        { "a scan condition of an unknown field", "\\\\SCAN(b),while(b.NONE<3)\\\\x\\\\ENDSCAN\\\\",
            "error: Illegal function use: while(b.NONE<3) - dataset field NONE not found" },
        { "an else-if cut short", "\\\\IF(a.FLAG)\\\\x\\\\ELSIF(a.TOTAL>1 &&)\\\\y\\\\ENDIF\\\\",
            "error: Unexpected end of expression: a.TOTAL>1&&" },
        { "a condition of an open bracket", "\\\\IF(a.TOTAL>(1+2)\\\\x\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" keyword: IF(a.TOTAL>(1+2)," },
        { "plain field tags",
            "\\\\a.NAME\\\\ \\\\A.name\\\\ \\\\consumer.TOTAL\\\\ \\\\a:NAME\\\\ \\\\_x.Y\\\\ \\\\a.NAME2\\\\"
            " \\\\a.\xC9t\xE9\\\\ \\\\t.NAME\\\\ \\\\f.FLAG\\\\ \\\\tru.x\\\\ \\\\a.1\\\\ \\\\a..NAME\\\\ "
            "\\\\a.\\\\"
            " \\\\ab\\\\ \\\\1.5\\\\ \\\\a_b.c_d\\\\ \\\\items.ITEM\\\\ \\\\z.NAME\\\\ \\\\b:QTY\\\\ "
            "\\\\a.(0)\\\\",
            "542d2fe8ec34a177/1308/72/23e99e771344cfb1" },
        { "plain field tags with dots as dots",
            "\\\\a.NAME\\\\ \\\\a:NAME\\\\ \\\\A.name\\\\ \\\\IF(a.TOTAL>1 && a:FLAG)\\\\x\\\\ENDIF\\\\"
            " \\\\UPPER(a.NAME+b.ITEM)\\\\ \\\\a.TOTAL*2\\\\ \\\\items.ITEM\\\\ "
            "\\\\IF(a.FLAG=TRUE)\\\\y\\\\ENDIF\\\\",
            "47fe1f4748bc3f58/1630/76/f7a09479ab5c7ee0", false, true },
        { "a field named as a command", "\\\\elsewhere.NAME\\\\",
            "error: Error: \"else\" must be after \"if\": elsewhere.NAME" },
        { "a field after a second dot", "\\\\a.NAME.x\\\\",
            "error: Cannot process an expression: a.NAME.x error after a:NAME" },
        { "a field named from TRUE", "\\\\truename.x\\\\",
            "error: Cannot process an expression: truename.x error after TRUE operation expected" },
        { "format arguments",
            "\\\\FCUR(a.TOTAL,2)\\\\ \\\\FNUM(a.TOTAL,10:2)\\\\ \\\\FDTM(STOD('20240102'),'mm, dd')\\\\"
            " \\\\fnum(a.TOTAL,3)\\\\ \\\\FFIX(a.TOTAL*2,1)\\\\ \\\\FBOOL(a.FLAG)\\\\ "
            "\\\\FCUR(a.TOTAL+(1),1)\\\\"
            " \\\\FEXP(a.TOTAL,1:2)\\\\ \\\\FCUR()\\\\ \\\\FDTM(STOD('20240102'),'x)\\\\ "
            "\\\\FIMG(a.NAME,2)\\\\"
            " \\\\FDTM(STOD('20240102'),'a,b(c')\\\\ \\\\FCUR(IIF(a.FLAG,1,2),2)\\\\",
            "461fe14a1d587dc4/1064/53/f9583c6ef2288085" },
        { "a format call of too many arguments", "\\\\FCUR(a.TOTAL,2,3)\\\\",
            "error: Illegal format function use: FCUR(a.TOTAL,2,3) - number of arguments is more than "
            "maximum allowed" },
        { "a format call of many arguments", "\\\\FCUR(1,2,3,4,5,6)\\\\",
            "error: Illegal format function use: FCUR(1,2,3,4,5,6) - number of arguments is more than "
            "maximum allowed" },
        { "a format call of many arguments left open", "\\\\FCUR(1,2,3,4,(5)\\\\",
            "error: Brackets balance violation in format function FCUR(1,2,3,4,(5)" },
        { "a format call of too few arguments", "\\\\FDTM(a.TOTAL)\\\\",
            "error: Illegal format function use: FDTM(a.TOTAL) - number of arguments is less than minimum "
            "required" },
        { "a format call of a bracket too many", "\\\\FCUR(a.TOTAL))\\\\",
            "error: Brackets balance violation in format function FCUR(a.TOTAL))" },
        { "a format width in brackets", "\\\\FCUR(a.TOTAL,(1))\\\\",
            "error: Illegal use of format function FCUR(a.TOTAL,(1)) - cannot understand argument (1)" },
        { "a format width of a name", "\\\\FNUM(a.TOTAL,x)\\\\",
            "error: Illegal use of format function FNUM(a.TOTAL,x) - cannot understand argument x" },
        { "conditions of up to twenty operators",
            [] {
                // Builds twenty IF tags whose conditions grow cumulatively, because e is never
                // reset. Even i appends "*a.TOTAL" and odd i appends "+1", so after i=0 the
                // condition is a.TOTAL*a.TOTAL>0, and after i=1 it is a.TOTAL*a.TOTAL+1>0.
                std::string t, e = "a.TOTAL";
                // Pass i leaves i+1 operators in e, so the last tag holds twenty of them.
                for (int i = 0; i < 20; ++i) {
                    // Alternating "*" and "+" mixes the two operator precedences along the chain.
                    e += i % 2 ? "+1" : "*a.TOTAL";
                    // Every pass emits its own complete IF…ENDIF, so the template holds all twenty
                    // conditions, from one operator up to twenty.
                    t += "\\\\IF(" + e + ">0)\\\\x\\\\ENDIF\\\\";
                }
                // The twenty tags run together with no text between them.
                return t;
            }(),
            "37017553ebb22f07/25604/1160/c93b525515238bee" },
        { "a command word in a condition", "\\\\IF(a.NAME=else.x)\\\\x\\\\ENDIF\\\\",
            "error: Cannot use else:x as argument for another expression" },
        { "a command word in a condition with dots as dots", "\\\\IF(a.NAME=else.x)\\\\x\\\\ENDIF\\\\",
            "error: Cannot use else.x as argument for another expression", false, true },
        { "tags at every offset of a 16-byte block",
            [] {
                // Emits 34 tags, the k-th after k letters x for k = 0..33, so each tag starts one
                // byte further along than the last. In all, 561 letters x fall between the tags.
                std::string t;
                // k runs past 32, so the starts cross two 16-byte blocks' worth of offsets.
                for (int k = 0; k < 34; ++k)
                    t += std::string(static_cast<size_t>(k), 'x') + "\\\\a.NAME\\\\";
                // Returned as one body, wrapped like the others.
                return t;
            }(),
            "90d88d9213b278e1/2428/136/33053b7f8b7ff766" },
        { "words and braces at every offset of a 16-byte block",
            [] {
                // For k = 0..17 each line puts k letters y before a bold group and a paragraph
                // mark, k letters x before a call, and k blanks before the call's closing bracket.
                // Groups, words and blanks therefore land at shifting offsets.
                std::string t;
                // The three runs share the same k, so each line is 3k bytes longer than the one
                // with k zero.
                for (int k = 0; k < 18; ++k)
                    t += std::string(static_cast<size_t>(k), 'y') + "{\\b z}\\par "
                        + std::string(static_cast<size_t>(k), 'x') + "\\\\UPPER(a.NAME"
                        + std::string(static_cast<size_t>(k), ' ') + ")\\\\\r\n";
                // Each line ends in a line break, so line breaks too land at shifting offsets.
                return t;
            }(),
            "8a4c01538d4b3663/3396/144/db63bf021441850b" },
        { "delimiters split by line breaks",
            "\\\\a.NAME\\\r\n\\ \\'5\r\nca.NAME\\'5c \\\\a.NAME\\'\r\n5c \\\r\n\\\r\n \\\\a.N\r\nAME\\\\",
            "b9a82675c3aeb130/258/12/277d85e4f75c571c" },
        { "escaped braces and backslashes around tags",
            "a\\{b\\}c \\\\a.NAME\\\\\\{ \\}\\\\a.NAME\\\\ {\\\\UPPER('\\{\\}')\\\\}\\{\\\\a.NAME\\\\\\}",
            "282d6c7a66be6c6f/444/20/9274495185a2979d" },
        { "hex escapes in text and tags",
            "caf\\'e9 \\'5c\\'5C \\\\a.NAME\\\\ na\\'efve \\\\UPPER('\\'e9\\'E9')\\\\ \\'5c a.NAME\\'5C \\'4",
            "db883bcbed39f431/374/16/75900476c320e73c" },
        { "unicode characters in text and tags",
            "\\u322\\'3f \\uc1\\u-3913?x \\\\a.NAME\\\\\\u26446? \\\\UPPER('\\u322?')\\\\ "
            "{\\uc2\\u1055\\'3f\\'3f}\\\\UPPER(a.NAME+'\\u322?')\\\\",
            "c4b2432ad6439382/580/24/6dd9717360c3e58a" },
        { "document tables of every form",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil{\\*\\panose 020b}\\fcharset2 Sym\\{bol\\};}\r\n"
            "{\\f1\\fswiss\\fchar\r\nset0 Ar\r\nial;}\\f2 Bare\\;x;}"
            "{\\colortbl;\\red300\\green-0\\blue007 ;\\RED5\\green99999999999999999999;\\'41\\blue4;\r\n"
            "\\red1{\\*\\x 2}\\green2;}"
            "{\\stylesheet{\\s0 Normal \\{x\\};}\\x{\\*\\cs1\\b{\\*\\y z} B;}\r\n{\\s2\r\n H;}}"
            "{\\info{\\title T\\}x}{\\author\r\n A}}\\pard\\f1 \\\\a.NAME\\\\ {\\cf2 x}\\par}",
            "282147aff09c2906/198/4/ca0b6e9fe32fc44b" },
        { "tags plain and not beside each other",
            "\\\\a.NAME\\\\\\\\a.NAME \\\\ \\\\ a.NAME\\\\\\\\[a.NAME]\\\\\\\\a.\tNAME\\\\"
            "\\\\a.NA\\'41ME\\\\\\\\a.N\xC9\\\\\\\\b.QTY*2+1\\\\\\\\b.QTY*[2]\\\\"
            "\\\\UPPER(a.NAME+'x')\\\\\\\\UPPER(a.NAME+\"x\")\\\\\\\\a.NAME\\\\",
            "3ec3cdc715c12cfc/1570/84/288b73afa9d6a046" },
        { "block commands with codes and blanks about them",
            "A\\par {\\b } [\\\\IF(a.FLAG)\\\\ ]\\plain \\par x\\par \\\\ENDIF\\\\\t\\tab{\\i}\\par "
            "\\\\IF(a.FLAG)\\\\\\lquote\\par y\\\\ELSE\\\\\\{\\par z\\\\ENDIF\\\\ \\par "
            "Hello\\b \\\\SCAN(b)\\\\\\par \\\\b.ITEM\\\\\\par \\\\ENDSCAN\\\\\\'41\\par B",
            "a4d71ad32cbe6758/792/36/12c5da4081a031a3" },
        { "format names in any case",
            "\\\\fnumr(a.TOTAL)\\\\ \\\\FCur(a.TOTAL)\\\\ \\\\fNUM(a.TOTAL,8:1)\\\\ "
            "\\\\ffixr(a.TOTAL)\\\\ \\\\FBool(a.FLAG)\\\\ \\\\NOFORMAT(a.NAME)\\\\ "
            "\\\\FDT(a.NAME)\\\\ \\\\FCURS(a.TOTAL)\\\\ \\\\Fexp(a.TOTAL)\\\\",
            "65208b4ae85241a4/468/24/77c35f00d18cea05" },
        { "unicode groups",
            "{\\upr{\\f1 Pawel}{\\*\\ud{\\f1 Pawe\\u322?}}} \\\\a.NAME\\\\ "
            "{\\upr{x\\\\a.NAME\\\\}{\\*\\ud{\\u322?\\\\a.NAME\\\\}}}",
            "66fe29c8dad36d78/258/12/b14486be036ed361" },
        { "binary data",
            "{\\pict\\bin6 \\\\}{\\\\}\\\\a.NAME\\\\ {\\object\\bin2 {}}\\\\a.NAME\\\\ x\\bin3 \\\\a\\\\ "
            "{\\pict\\bin99999999 \\\\a.NAME\\\\}",
            "7908207274d19c72/322/12/218ca57f548b4361" },
        { "tags broken by groups",
            "\\\\a.{\\b NAME}\\\\ {\\\\a.NAME}\\\\ \\\\a.NAME{\\\\} {\\i \\\\a.}NAME\\\\ "
            "\\\\UPPER({'x'})\\\\ \\\\a.N{}AME\\\\ {{\\\\}}a.NAME\\\\",
            "0182c24c9294acba/654/32/d25a49f5264025a9" },
        { "a template of plain text longer than a block",
            std::string(100, 'x') + "\r\n" + std::string(33, 'y'), "9aaad4f62ead606d/48/0/2aa8be950b0f94c6" },
        { "long tags with a byte of every kind at the edges of a block", longTagsAtBlockEdges(),
            "1a146aa080f2aad1/9148/520/e07b9e3ed9a01b22" },
        { "field tags that begin like words",
            "\\\\iffy.NAME\\\\ \\\\end.NAME\\\\ \\\\sca.NAME\\\\ \\\\T.NAME\\\\ \\\\fals.x\\\\ \\\\tr.x\\\\ "
            "\\\\a.NAME_\\\\ \\\\a.\xC0\xFF\\\\ \\\\\xC0.x\\\\ \\\\a.N\xBF\\\\ \\\\a.N\xBF\xC0\\\\ "
            "\\\\_.NAME\\\\ "
            "\\\\a._\\\\ \\\\a .NAME\\\\ \\\\a.NAME \\\\ \\\\[a].NAME\\\\ \\\\a.\\'41\\\\",
            "5c6f99c46ebced99/1098/60/95adf6a620b8a7eb" },
        { "function names in any case",
            "\\\\upper(a.NAME)\\\\ \\\\Lower(a.NAME)\\\\ \\\\tRIM(a.NAME)\\\\ \\\\copy(a.NAME,1,2)\\\\ "
            "\\\\Mid(a.NAME,2)\\\\ \\\\substr(a.NAME,1,1)\\\\ \\\\str(1)\\\\ \\\\val('1')\\\\ "
            "\\\\int(1.5)\\\\ \\\\Frac(1.5)\\\\ \\\\round(1.5)\\\\ \\\\dtos(stod('20240102'))\\\\ "
            "\\\\year(StoD('20240102'))\\\\ \\\\sday(stod('20240102'))\\\\ \\\\power(2,3)\\\\ "
            "\\\\IntPower(2,3)\\\\ \\\\pos('n',a.NAME)\\\\ \\\\iif(a.FLAG,1,2)\\\\ "
            "\\\\FormatFloat('0.0',1)\\\\ \\\\UPPE(a.NAME)\\\\ \\\\UPPERX(a.NAME)\\\\ \\\\SYS(1)\\\\ "
            "\\\\_X(1)\\\\ \\\\S(1)\\\\ \\\\IF(upper(a.NAME)='ANN' && Trim(a.NAME)<>'')\\\\x\\\\ENDIF\\\\",
            "58836f891ad465ac/4992/220/965484ae649965db" },
        { "format names of every length",
            "\\\\ffixr(a.TOTAL)\\\\ \\\\FnumR(a.TOTAL,2)\\\\ \\\\fBool(a.FLAG)\\\\ \\\\Flnk(a.NAME)\\\\ "
            "\\\\FCU(a.TOTAL)\\\\ \\\\FCURR(a.TOTAL)\\\\ \\\\F(a.TOTAL)\\\\ \\\\FFIXRR(a.TOTAL)\\\\ "
            "\\\\FD(a.TOTAL)\\\\ \\\\FBOO(a.FLAG)\\\\ \\\\fexp(a.TOTAL,1)\\\\",
            "2747e2b39708fb5a/398/20/5f68df2d428d44c0" },
        // A condition of one operand, or of two joined by one comparison, is written without the
        // general call compiler; these hold it to what that compiler writes, and the shapes beside
        // it to the general way.
        { "conditions of a field and a literal",
            "\\\\IF(a.NAME<>'')\\\\a\\\\ENDIF\\\\\\\\IF(a.TOTAL>3)\\\\b\\\\ELSE\\\\c\\\\ENDIF\\\\"
            "\\\\IF(a.FLAG)\\\\d\\\\ENDIF\\\\\\\\IF(a:TOTAL>=1000)\\\\e\\\\ENDIF\\\\\\\\IF(a.TOTAL<=0)\\\\f"
            "\\\\ELSIF(a.TOTAL<3)\\\\g\\\\ELSIF(a.NAME='Ann')\\\\h\\\\ELSIF(a.TOTAL!=3)\\\\i\\\\ENDIF\\\\"
            "\\\\if(a.NAME<>'x y')\\\\j\\\\endif\\\\\\\\IF(a.TOTAL=a.TOTAL)\\\\k\\\\ENDIF\\\\"
            "\\\\IF(CONSUMER.NAME<>'')\\\\l\\\\ENDIF\\\\\\\\IF(consumer.total>1)\\\\m\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL<b.QTY)\\\\n\\\\ENDIF\\\\\\\\IF(a.NAME>'0')\\\\o\\\\ENDIF\\\\"
            "\\\\SCAN(b),while(b.QTY<3),VAR(v),SUM(b.QTY,total)\\\\\\\\IF(b.QTY>1)\\\\p\\\\ENDIF\\\\"
            "\\\\IF(v)\\\\q\\\\ENDIF\\\\\\\\IF(total>1)\\\\r\\\\ENDIF\\\\\\\\IF(b.ITEM<>v)\\\\s\\\\ENDIF\\\\"
            "\\\\ENDSCAN\\\\",
            "7a889cc214fcd2ca/7084/344/1689cc5096655e21" },
        { "conditions of a field and a literal with dots as dots",
            "\\\\IF(a.NAME<>'')\\\\a\\\\ENDIF\\\\\\\\IF(a:TOTAL>3)\\\\b\\\\ENDIF\\\\\\\\IF(a.FLAG)\\\\c"
            "\\\\ELSIF(a:TOTAL=b.QTY)\\\\d\\\\ENDIF\\\\\\\\SCAN(b),while(b.QTY<3)\\\\\\\\b.ITEM\\\\"
            "\\\\ENDSCAN\\\\",
            "30c7873aaab101a1/2002/96/269919bd2ffe593d", false, true },
        { "conditions beside the short shapes",
            "\\\\IF(a.TOTAL > "
            "3)\\\\a\\\\ENDIF\\\\\\\\IF(a.TOTAL>-3)\\\\b\\\\ENDIF\\\\\\\\IF(a.TOTAL>3.5)\\\\c"
            "\\\\ENDIF\\\\\\\\IF(a.NAME<>\"x\")\\\\d\\\\ENDIF\\\\\\\\IF(a.NAME<>'a,b')\\\\e\\\\ENDIF\\\\"
            "\\\\IF(a.NAME<>'(x)')\\\\f\\\\ENDIF\\\\\\\\IF(a.TOTAL>3e2)\\\\g\\\\ENDIF\\\\"
            "\\\\IF(3<a.TOTAL)\\\\h\\\\ENDIF\\\\\\\\IF(a.FLAG=TRUE)\\\\i\\\\ENDIF\\\\\\\\IF(a.FLAG=true)\\\\j"
            "\\\\ENDIF\\\\\\\\IF( a.FLAG )\\\\k\\\\ENDIF\\\\\\\\IF(a.TOTAL>=1&&a.FLAG)\\\\l\\\\ENDIF\\\\"
            "\\\\IF(a.NAME<>'\\'e9')\\\\n\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL<>(3))\\\\o\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL>3 )\\\\r\\\\ENDIF\\\\"
            "\\\\IF(a.TOTAL>03)\\\\t\\\\ENDIF\\\\",
            "a049b25db5c66ec9/5412/256/b987670a5191e0a5" },
        { "IF tags with blanks around them and before their bracket",
            "\\\\ IF(a.NAME<>'') \\\\a\\\\ENDIF\\\\\\\\IF (a.TOTAL>3)\\\\b\\\\ENDIF\\\\"
            "\\\\If(a.FLAG)\\\\c\\\\ENDIF\\\\\\\\IF(a.NAME=a.NAME)\\\\d\\\\ ELSE \\\\e\\\\ENDIF \\\\",
            "89d354b5e6da2be7/1374/64/5f976aa25ef522ee" },
        { "a short condition followed by a second item", "\\\\IF(a.NAME<>''),x\\\\a\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" command: IF(a.NAME<>''),x" },
        { "an ELSE with a second item", "\\\\IF(a.FLAG)\\\\a\\\\ELSE,x\\\\b\\\\ENDIF\\\\",
            "error: Illegal using of \"Else\" command: ELSE,x" },
        { "an ENDIF with a second item", "\\\\IF(a.FLAG)\\\\a\\\\ENDIF ,x\\\\",
            "error: Illegal using of \"endif\" command: ENDIF,x" },
        { "a short condition with a bracket too many", "\\\\IF(a.NAME<>''))\\\\a\\\\ENDIF\\\\",
            "44382e6579e0eeb3/396/16/b67ac5b9db922ecd" },
        { "short conditions beside the program's functions",
            "\\\\IF(a.TOTAL>3)\\\\a\\\\ENDIF\\\\\\\\IF(a.FLAG)\\\\b\\\\ENDIF\\\\\\\\IF(a.NAME<>'')"
            "\\\\c\\\\ENDIF\\\\",
            "dcad7f4b1ecf9f09/970/44/616eb59a8fd023ac", true },
        { "a short condition naming a command", "\\\\IF(a.TOTAL>scan)\\\\x\\\\ENDIF\\\\",
            "error: Get variable: report variable not found: scan" },
        { "a short condition of a field never given", "\\\\IF(a.MISSING<>'')\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(a.MISSING<>'') - dataset field MISSING not found" },
        { "a short condition of an unknown alias", "\\\\IF(zz.NAME>1)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(zz.NAME>1) - dataset field NAME not found" },
        { "a condition of an unknown function", "\\\\IF(NOT(a.FLAG))\\\\x\\\\ENDIF\\\\",
            "error: Function not found: NOT(a.FLAG)" },
        { "a condition of two operators", "\\\\IF(a.TOTAL><3)\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL><3 error after a:TOTAL \"<\" not expected" },
        { "a condition of a doubled operator", "\\\\IF(a.TOTAL==3)\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.TOTAL==3 error after a:TOTAL \"=\" not expected" },
        { "a condition of a doubled quote", "\\\\IF(a.NAME<>'it''s')\\\\x\\\\ENDIF\\\\",
            "error: Cannot process an expression: a.NAME<>'it''s' error after a:NAME'it' operation "
            "expected" },
        { "a short condition of a field of a name with a digit", "\\\\IF(a.TOTAL<a_1.X)\\\\x\\\\ENDIF\\\\",
            "error: Illegal function use: IF(a.TOTAL<a_1.X) - dataset field X not found" },
        { "a short condition of a name never declared", "\\\\IF(nothing>1)\\\\x\\\\ENDIF\\\\",
            "error: Get variable: report variable not found: nothing" },
        { "a short else-if without its if", "\\\\ELSIF(a.TOTAL>1)\\\\x\\\\ENDIF\\\\",
            "error: Error: \"elseif\" must be after \"if\": ELSIF(a.TOTAL>1)" },
        { "a short condition left open", "\\\\IF(a.TOTAL>1)\\\\x",
            "error: Endif expected, but end of document found" },
        { "totals and counts in scan commands",
            "\\\\SCAN(b),SUM(b.QTY,total),ctn(b.QTY,n),Cts(b:QTY,m),sum(items.QTY,t4),SUM(total,t5)\\\\"
            "\\\\SCANENTRY,CTN(b.QTY,c2)\\\\\\\\b.ITEM\\\\ \\\\SCANFOOTER,SUM(b.QTY,s3)\\\\f"
            "\\\\ENDSCAN,CTS(b.QTY,c4)\\\\ \\\\total\\\\ \\\\n\\\\ \\\\m\\\\ \\\\t4\\\\ \\\\t5\\\\ "
            "\\\\c2\\\\ "
            "\\\\s3\\\\ \\\\c4\\\\",
            "01c8ac8bf1bf2c8a/2624/140/da70844703b8d38a" },
        { "totals and counts beside the short shapes",
            "\\\\SCAN(b),SUM( b.QTY,t1),SUM(b.QTY ,t2),SUM(b.QTY,t3 ),SUM(b.QTY,t4,NORESET),"
            "SUM(b.(0),t7),CTN(b.QTY,_x9),SUM(a.TOTAL,T8)\\\\.\\\\ENDSCAN\\\\"
            "\\\\t1\\\\\\\\t2\\\\\\\\t3\\\\\\\\t4\\\\\\\\t7\\\\\\\\_x9\\\\\\\\T8\\\\",
            "ed80385172f08fd9/2150/120/4a34f93d7a372159" },
        { "a total of an expression", "\\\\SCAN(b),SUM(b.QTY+1,t)\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: b.QTY+1 - datafield, variable or UDF expected as first argument in "
            "expression SUM(b.QTY+1,t)" },
        { "a total of a number", "\\\\SCAN(b),SUM(1,t)\\\\.\\\\ENDSCAN\\\\\\\\t\\\\",
            "error: Illegal function use: 1 - datafield, variable or UDF expected as first argument in "
            "expression SUM(1,t)" },
        { "a total into a quoted text", "\\\\SCAN(b),SUM(b.QTY,'x')\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: 'x' - report variable expected as second argument in expression "
            "SUM(b.QTY,'x')" },
        { "a total into a command word", "\\\\SCAN(b),SUM(b.QTY,ENDIF)\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: ENDIF - report variable expected as second argument in expression "
            "SUM(b.QTY,ENDIF)" },
        { "a total of a command word", "\\\\SCAN(b),SUM(ENDSCAN,t)\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: ENDSCAN - datafield, variable or UDF expected as first argument in "
            "expression SUM(ENDSCAN,t)" },
        { "a total into a truth", "\\\\SCAN(b),SUM(b.QTY,TRUE)\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: TRUE - report variable expected as second argument in expression "
            "SUM(b.QTY,TRUE)" },
        { "a total of a field never there", "\\\\SCAN(b),SUM(b.NOTHERE,t)\\\\.\\\\ENDSCAN\\\\\\\\t\\\\",
            "error: Illegal function use: SUM(b.NOTHERE,t) - dataset field NOTHERE not found" },
        { "a total of one argument", "\\\\SCAN(b),SUM(b.QTY)\\\\.\\\\ENDSCAN\\\\",
            "error: Illegal function use: SUM(b.QTY) - number of arguments is less than minimum required" },
        { "a word like a total", "\\\\SCAN(b),SUMS(b.QTY,t)\\\\.\\\\ENDSCAN\\\\",
            "error: Function not found: SUMS(b.QTY,t)" },
        { "totals with dots as dots",
            "\\\\SCAN(b),SUM(b.QTY,total),ctn(items.QTY,n),CTS(b:QTY,m)\\\\.\\\\ENDSCAN\\\\\\\\total\\\\ "
            "\\\\n\\\\ \\\\m\\\\",
            "df1ca8560c842681/1016/52/ec07a0408f8e5cc2", false, true },
        { "totals beside the program's functions",
            "\\\\SCAN(b),SUM(b.QTY,total),CTN(b.QTY,n)\\\\.\\\\ENDSCAN\\\\\\\\total\\\\ \\\\n\\\\",
            "955b1d4594578a69/722/36/21843a2193caf155", true },
        { "a scan of a short condition left open", "\\\\SCAN(b),while(b.QTY<2)\\\\x",
            "error: Nesting error - endscan expected, but end of document found" },
        { "quoted tags of every quote form",
            "\\\\UPPER(a.NAME+' '+a.NAME)\\\\ \\\\UPPER(a.NAME+\"x\")\\\\ \\\\UPPER(a.NAME+`q`)\\\\ "
            "\\\\UPPER(a.NAME+~t~)\\\\ \\\\UPPER(a.NAME+\x93"
            "a\x94)\\\\ \\\\UPPER(a.NAME+\x94"
            "b\x94)\\\\ "
            "\\\\UPPER(a.NAME+\xAB"
            "c\xBB)\\\\ \\\\UPPER(a.NAME+\xBB"
            "d\xBB)\\\\ \\\\UPPER(a.NAME+'it\"s')\\\\ "
            "\\\\UPPER(a.NAME+\"it's\")\\\\ \\\\UPPER(a.NAME+\x93"
            "e\x93"
            "f\x94)\\\\ "
            "\\\\UPPER(a.NAME+'x\\\\y')\\\\ \\\\UPPER(a.NAME+'g\\\\')\\\\ \\\\UPPER(a.NAME+\xAB"
            "h\x94"
            "i\xBB)\\\\ "
            "\\\\UPPER('a\tb')\\\\ \\\\UPPER('a\nb')\\\\ \\\\UPPER('a\r\nb')\\\\ \\\\UPPER('{\\b x}')\\\\ "
            "\\\\UPPER('\\'41')\\\\ \\\\UPPER('a')\r\n\\\\ \\\\UPPER('a')\\\\\\*x \\\\UPPER('mm/dd/yyyy')\\\\"
            "\\\\IF(a.NAME<>'')\\\\y\\\\ENDIF\\\\\\\\'a\\\\ \\\\\"b\"\\\\\\\\`c`\\\\\\\\~d~\\\\\\\\\x93"
            "e\x94\\\\",
            "dfa6e6202bea7f0b/5822/252/df0b5ef63a32b7ad" },
        { "a quote left open to the end", "\\\\UPPER(a.NAME+'x)\\\\ tail \\\\a.NAME\\\\",
            "9ea73608bcf54196/118/4/9d93f0e03e120c93" },
        { "a quote left open at a code", "\\\\UPPER(a.NAME+'x)\\\\\\par \\\\a.NAME\\\\",
            "d51a1096f8bee004/118/4/5261da403d44b7d3" },
        { "a typographic quote left open", "\\\\UPPER(a.NAME+\x93x)\\\\ \\\\a.NAME\\\\ \x94 z",
            "941670f56cdcddad/48/0/9f6505b7efdeba9b" },
        { "a quoted tag at the end of the text", "{\\rtf1 \\\\UPPER('a')\\\\",
            "fda7ea8e50dfeea1/218/8/e394c6c9bab146c0" },
        { "a quoted tag and its closing cut off", "{\\rtf1 \\\\UPPER('a')\\",
            "65526a2b033e4dfd/48/0/113f61d50ceb6d3d" },
        { "control words between tags",
            "\\pard\\plain\\paperw100\\paperh200 \\\\a.NAME\\\\\\cellx20\\cellx40 \\rowd\\trowdx\\rtlch "
            "\\linex\\line\\pagebb\\page\\sectd\\sect\\par\\parx\\PAR\\Par1 \\\\a.NAME\\\\\\Pard\\PARD z"
            "\\trowd\\trgaph108\\cellx100\\cellx200\\pard\\intbl \\\\a.NAME\\\\\\cell \\\\a.TOTAL\\\\\\cell"
            "\\row\r\n\\pard\\parx\\pardx\\pard\\par x\\trowd\\cellx1\\pard\\intblx \\\\a.NAME\\\\\\cell\\row"
            "\\pardeftab\\pa\r\nrd\\li\r\nne\\ce\nll\\se\nct\\pl\nain\\trow\nd\\cellx\r\n1\\row\r\nx\\ROW\\Ro"
            "w1"
            "{\\f0 a}{\\F0 b}{\\fonttblx c}{\\colortblx d}{\\i \\\\a.NAME\\\\}{\\s1 e}{\\infox f}{\\o "
            "g}{\\pictx h}"
            "{\\fieldx i}{\\objectx j}{\\shprsltx k}{\\c l}{\\p m}{\\ n}{\\\r\nf o}{\\f\r\nonttbl p}"
            "{\\pict\\wmetafile8 0102}{\\info{\\title t}}{\\fonttbl{\\f0 A;}}{\\colortbl;\\red1;}"
            "{\\stylesheet{\\s0 N;}}{\\fonttbl{\\f1 B;}}\\\\a.NAME\\\\\\pard",
            "a07bab944e76b32d/970/28/8cb28504dee5f9be" },
        { "control words in a table's last paragraph",
            "\\trowd\\cellx100\\pard\\intbl \\\\a.NAME\\\\\\cell\\row\\pard\r\nd\\pardx\\par\r\nd\\pa\nrd"
            "\\trowd\\cellx100\\intbl x\\cell\\row\\Pard\\intbl y\\cell\\row\\pard\\p\\pa\\pardd\\par",
            "9906fcbe728d04d0/374/4/7aaf3713931f3955" },
        { "format calls of one field",
            "\\\\IF(a.TOTAL<0)\\\\\\\\FCUR(a.TOTAL)\\\\ \\\\fcur(a:TOTAL)\\\\ \\\\FNUM(a.TOTAL,12:2)\\\\ "
            "\\\\FFIX(a.TOTAL,3)\\\\"
            " \\\\FDTM(a.NAME,'mm/dd/yyyy')\\\\ \\\\FDTM(a.NAME,\"d, m\")\\\\ \\\\FDTM(a.NAME,\x93mm\x94)\\\\"
            " \\\\FDTM(a.NAME,\xABm\xBB)\\\\ \\\\FDTM(b.ITEM,`m`)\\\\ \\\\FDTM(a.NAME,~m~)\\\\"
            " \\\\FDTM(a.NAME,'')\\\\ \\\\FDTM(b:ITEM,'m [d]')\\\\ \\\\FCUR(a.TOTAL )\\\\ \\\\FCUR( "
            "a.TOTAL)\\\\"
            " \\\\FCUR([a.TOTAL])\\\\ \\\\FCUR(a.{\\b TOT}AL)\\\\ \\\\FCUR(a.TO\\'54AL)\\\\ "
            "\\\\FCUR(_x.\xC9T9)\\\\"
            " \\\\FDTM(a.NAME,'m'\\\\ \\\\ENDIF\\\\",
            "284013b97bc4e5a0/1640/96/df30053ab077b89e" },
        { "format calls of one field with dots as dots",
            "\\\\IF(a.TOTAL<0)\\\\\\\\FCUR(a.TOTAL)\\\\ \\\\FCUR(a:TOTAL)\\\\ \\\\FDTM(a.NAME,'m')\\\\ "
            "\\\\FDTM(b:ITEM,'m')\\\\\\\\ENDIF\\\\",
            "96ac68e8f4c83367/644/34/df30053ab077b89e", false, true },
        { "format calls beside the short shapes",
            "\\\\IF(a.TOTAL<0)\\\\\\\\FCUR(total)\\\\ \\\\FCUR(a.TOTAL*2)\\\\ \\\\FCUR(tx.X)\\\\ "
            "\\\\FCUR(fa:X)\\\\ \\\\FCUR(a.)\\\\"
            " \\\\FCUR(.X)\\\\ \\\\FCUR(a.(1))\\\\"
            " \\\\FDTM(a.NAME,x)\\\\ "
            "\\\\FDTM(a.NAME,'m'x)\\\\"
            " \\\\FDTM(a.NAME,\x94m\x94)\\\\ \\\\FDTM(a.NAME,\xBBm\xBB)\\\\"
            " \\\\FDTM(a.NAME,'m\"')\\\\ \\\\NOSUCH(a.NAME)\\\\ \\\\UPPER(a.NAME)\\\\ \\\\F2(a.NAME)\\\\ "
            "\\\\FCUR()\\\\"
            "\\\\ENDIF\\\\",
            "00f5e6c1c6f285bf/1436/77/df30053ab077b89e" },
        { "format calls beside the program's functions",
            "\\\\IF(a.TOTAL<0)\\\\\\\\FCUR(a.TOTAL)\\\\ \\\\FDTM(a.NAME,'m')\\\\\\\\ENDIF\\\\",
            "6a3419aa52bbc41c/504/25/df30053ab077b89e", true },
        { "a format call with a quoted number format", "\\\\FCUR(a.TOTAL,'2')\\\\",
            "error: Illegal use of format function FCUR(a.TOTAL,'2') - cannot understand argument '2'" },
        { "a format call with too many arguments", "\\\\FDTM(a.NAME,'m','d')\\\\",
            "error: Illegal format function use: FDTM(a.NAME,'m','d') - number of arguments is more than "
            "maximum allowed" },
        { "a format call with too few arguments", "\\\\FCUR( )\\\\",
            "7d4ad47ce3d0999d/48/0/376bb8eac59515a5" },
        { "quoted tags that are their own clean tags",
            "\\\\IF(a.NAME<>'')\\\\x\\\\ENDIF\\\\ \\\\UPPER(a.NAME+' '+b.ITEM)\\\\ \\\\'a [b] c'\\\\"
            " \\\\UPPER(\"x\\\\'y\")\\\\ \\\\'\t'\\\\ \\\\' x ' \\\\ \\\\ 'x'\\\\ \\\\['x']\\\\"
            " \\\\\x93 a \x94\\\\ \\\\\xAB [b] \xBB\\\\ \\\\'a\x93"
            "b'\\\\ \\\\'a\xE9"
            "b'\\\\"
            " \\\\'a}b'\\\\ \\\\'a\\{b'\\\\ \\\\UPPER('x\\\\y')\\\\",
            "59f7045a5c19565d/1904/92/e12043379f279319" },
        { "block command words in any case and cut short",
            "\\\\sCAN(b)\\\\r\\\\ScanEntry\\\\e\\\\scanfooterX\\\\f\\\\Endscan\\\\ \\\\iF(a.FLAG)\\\\y"
            "\\\\elsif(a.FLAG)\\\\z\\\\Else2\\\\w\\\\endif2\\\\ \\\\SCANENTR\\\\ \\\\SCANFOOTE\\\\ "
            "\\\\ENDSCA\\\\"
            " \\\\ENDI\\\\ \\\\ELS\\\\ \\\\I\\\\ \\\\E\\\\ \\\\S\\\\ \\\\SCANENTRX\\\\ \\\\\xC5NDIF\\\\",
            "bed502f3d449f951/1562/80/5b951e1226d548b7" },
        { "tags at the template's start and end", "{\\rtf1\\\\a.NAME\\\\\\\\b.ITEM\\\\",
            "2d416684a3c48411/156/8/a36cef09b8a4a70f" },
        { "a tag closing the template", "{\\rtf1 \\\\a.NAME\\\\", "77526a3844cc6e30/102/4/62df9a3ca56cc80c" },
        { "a tag closing the template before one byte", "{\\rtf1 \\\\a.NAME\\\\}",
            "a3d85adb318470e0/118/4/6ebb860d17d89803" },
        { "a long tag closing the template", "{\\rtf1 \\\\a.NAMENAMENAMENAMENAME\\\\}",
            "b1a410c810a5555b/118/4/fcf66bfe0d4b3056" },
        { "document tables with nested groups and escapes",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman\\fcharset0{\\*\\panose 02020603050405020304}Times;}"
            "{\\f1\\fnil\\fcharset2 Sym\\{b\\}ol\\'e9\\u8364?;}\\f2\\fswiss Bare;{\\f3 Last;}}"
            "{\\colortbl;\\red10\\green20\\blue30;{\\*\\x y}\\red1;;}"
            "{\\stylesheet{\\s0 Normal{\\*\\nested x};}{\\*\\cs1 \\{Char\\};}}"
            "{\\info{\\title T\\'e9{\\*\\x}}{\\author A}}\\pard \\\\a.NAME\\\\\\par}",
            "476b5157965a502f/198/4/3577d9686e385bfa" },
        { "paragraph marks before line breaks, tags, groups and text",
            "a\\par\r\n\\\\a.NAME\\\\\\par\r\n\r\n{\\b x}\\par\n\\par\r\\par\r\n\r\nb\\par\r\n"
            "\\PAR\r\n\\par\x01\r\nc\\par\r\n\\\\a.NAME\\\\\\par1\r\nd\\par\t\\pard\\par\r\n",
            "8aa239a69e60fc79/188/8/c08bd8abe9b9d17a" },
        { "a paragraph mark and line breaks closing the template", "{\\rtf1 x\\par\r\n\r\n",
            "eace6ce4a1a295dd/48/0/b95fa94ad3080c52" },
        { "a paragraph mark closing the template", "{\\rtf1 x\\par",
            "f8c029ab28f346cd/48/0/d0541a9299c78eae" },
        { "paragraph marks before line breaks in a table",
            "\\trowd\\cellx100\\intbl a\\cell\\row\\intbl b\\cell\\par\r\nd\\intbl c\\cell\\par\r\n\\pard "
            "x\\par\r\n\\pard\\par\r\n\\intbl \\\\a.NAME\\\\\\cell\\par\r\n\r\n\\pard\\par",
            "3958d3d9d07cf556/406/4/4ec75332f282cd79" },
        { "long plain stretches before tags and groups",
            std::string(63, 'x') + "\\\\a.NAME\\\\" + std::string(64, 'y') + "{\\i z}" + std::string(65, 'w')
                + "\\par\r\n" + std::string(127, 'v') + "\\\\a.NAME\\\\" + std::string(129, 'u') + "\\par"
                + std::string(200, 't'),
            "9c8709430540048d/188/8/06961176e2bcf1e0" },
        // Block commands in the shapes their compiler writes straight and in those it leaves to
        // the general way.
        { "short conditions of every shape",
            "\\\\SCAN(a),VAR(x)\\\\\\\\x:=2\\\\\\\\IF(a.FLAG)\\\\1\\\\ENDIF\\\\ "
            "\\\\if(a.NAME='Ann')\\\\2\\\\endif\\\\ \\\\If(a:NAME<>'')\\\\3\\\\EndIf\\\\ "
            "\\\\IF(b.QTY!=2)\\\\4\\\\ENDIF\\\\ \\\\IF(a.TOTAL<=1)\\\\5\\\\ENDIF\\\\ "
            "\\\\IF(a.TOTAL>=1)\\\\6\\\\ENDIF\\\\ "
            "\\\\IF(x<3)\\\\7\\\\ENDIF\\\\ \\\\IF(a.TOTAL>x)\\\\8\\\\ENDIF\\\\ "
            "\\\\IF(a.NAME=b.ITEM)\\\\9\\\\ENDIF\\\\ "
            "\\\\IF(x)\\\\10\\\\ENDIF\\\\ "
            "\\\\IF(a.TOTAL=1234)\\\\11\\\\ELSE\\\\12\\\\ENDIF\\\\\\\\ENDSCAN\\\\",
            "b8e788ea90a1bc34/4232/196/a433997eefeaecd2" },
        { "short conditions with blanks and codes",
            "\\\\ IF(a.FLAG) \\\\1\\\\ ENDIF \\\\ \\\\IF (a.FLAG)\\\\2\\\\ENDIF\\\\ \\\\IF( "
            "a.FLAG)\\\\3\\\\ENDIF\\\\ "
            "\\\\IF(a.TOTAL > 1)\\\\4\\\\ ELSE \\\\5\\\\ENDIF\\\\ \\\\IF(a.{\\b FLAG})\\\\6\\\\EN{\\i "
            "DIF}\\\\ "
            "\\\\{\\b IF(a.NAME='A B')}\\\\7\\\\{\\b ELSE}\\\\8\\\\{ENDIF}\\\\ "
            "\\\\IF(a.TOTAL>-1)\\\\9\\\\ENDIF\\\\",
            "ee52ba071ee86a18/2304/104/d3c4387a95197da8" },
        { "second items on block commands", "\\\\IF(a.FLAG),x\\\\1\\\\ENDIF\\\\",
            "error: Illegal using of \"if\" command: IF(a.FLAG),x" },
        { "a second item on else", "\\\\IF(a.FLAG)\\\\1\\\\ELSE,x\\\\2\\\\ENDIF\\\\",
            "error: Illegal using of \"Else\" command: ELSE,x" },
        { "a second item on endif", "\\\\IF(a.FLAG)\\\\1\\\\ENDIF,x\\\\",
            "error: Illegal using of \"endif\" command: ENDIF,x" },
        { "commas that make no second item",
            "\\\\IF(a.NAME=',')\\\\1\\\\ELSE\\\\2\\\\ENDIF\\\\ \\\\IF(MID(a.NAME,1,1)='A')\\\\3\\\\ENDIF\\\\ "
            "\\\\SCAN(b),SUM(b.QTY,t)\\\\\\\\b.QTY\\\\\\\\ENDSCAN,CTN(b.QTY,n)\\\\\\\\t\\\\/\\\\n\\\\",
            "b46d0a182a261846/1672/84/511f012889e60543" },
        { "a bracket too many on a short condition", "\\\\IF(a.FLAG))\\\\1\\\\ENDIF\\\\",
            "32b72b66c14ea64b/306/12/b56ac5b9daaafb9d" },
        { "a bracket too many on an else-if", "\\\\IF(a.FLAG)\\\\1\\\\ELSIF(a.TOTAL>1))\\\\2\\\\ENDIF\\\\",
            "02ae2707be797687/694/32/b56ac5b9daaafb9d" },
        { "a condition without its bracket", "\\\\IF(a.FLAG\\\\1\\\\ENDIF\\\\",
            "error: Error: \"endif\" must be after \"if\": ENDIF" },
        { "blocks nested deep",
            [] {
                // Opens 40 nested blocks: indexes divisible by 3 open a scan, and the rest open
                // IF(b.QTY>i). Of i = 0..39 that gives 14 scans (0, 3, …, 39) and 26 conditions.
                std::string body;
                // i%3==0 picks the scan, so the outermost block is a scan and scans recur every
                // third level.
                for (int i = 0; i < 40; ++i)
                    body += i % 3 == 0 ? "\\\\SCAN(b)\\\\\\par\r\n"
                                       : "\\\\IF(b.QTY>" + std::to_string(i) + ")\\\\";
                // Closes in reverse index order, so each closer matches its own opener: the
                // innermost, i=39, closes first, and i=39 is divisible by 3, so it is an ENDSCAN.
                for (int i = 39; i >= 0; --i)
                    body += i % 3 == 0 ? "\\\\ENDSCAN\\\\\\par\r\n" : "\\\\ELSE\\\\-\\\\ENDIF\\\\";
                // The openers and their closers are returned as one body of 80 tags.
                return body;
            }(),
            "121a2afceab1b493/11564/576/d4c02a5d22b0ede4" },
        { "else-if chains of short conditions",
            "\\\\SCAN(a),VAR(x)\\\\\\\\x:=1\\\\\\\\IF(a.TOTAL<1)\\\\1\\\\ELSIF(a.TOTAL<10)"
            "\\\\\\par\r\n2\\\\ELSIF(a.NAME='Ann')\\\\3\\\\ELSIF(x)\\\\4"
            "\\\\ELSE\\\\\\par\r\n5\\\\ENDIF\\\\\\par\r\n\\\\IF(a.FLAG)\\\\\\\\IF(b.QTY=1)\\\\a\\\\ELSIF(b."
            "QTY=2)\\\\b"
            "\\\\ENDIF\\\\\\\\ELSIF(a.TOTAL>0)\\\\c\\\\ENDIF\\\\\\\\ENDSCAN\\\\",
            "b078cf0b1b48bfdf/3356/168/31d1f1c5e1056d3a" },
        { "block commands out of place", "\\\\SCAN(b)\\\\x\\\\ENDIF\\\\\\\\ENDSCAN\\\\",
            "error: Error: \"endif\" is not expected: ENDIF" },
        { "else after else", "\\\\IF(a.FLAG)\\\\1\\\\ELSE\\\\2\\\\ELSE\\\\3\\\\ENDIF\\\\",
            "error: Error: \"else\" is not expected: ELSE" },
        { "endscan closing an if", "\\\\IF(a.FLAG)\\\\1\\\\ENDSCAN\\\\",
            "error: Error: Endscan is not expected: ENDSCAN" },
        // Enough conditions for the records to outgrow their first room between two of them.
        { "many short conditions in a row",
            [] {
                // One scan declares x and sets it to 0, then holds 60 IF pairs: an outer
                // IF(a.TOTAL>i) for i = 0..59, each around an inner IF(x). The records grow past
                // their first room somewhere along this run.
                std::string body = "\\\\SCAN(a),VAR(x)\\\\\\\\x:=0\\\\";
                // i is written in decimal, so the conditions run from a.TOTAL>0 to a.TOTAL>59.
                // One- and two-digit literals both occur.
                for (int i = 0; i < 60; ++i)
                    body += "\\\\IF(a.TOTAL>" + std::to_string(i)
                        + ")\\\\\\\\IF(x)\\\\y\\\\ENDIF\\\\\\\\ENDIF\\\\";
                // The scan is closed last, after all 60 pairs.
                return body + "\\\\ENDSCAN\\\\";
            }(),
            "1dfecd352d817bba/34008/1704/df30053ab077b89e" },
        { "block paragraphs with text around",
            "a\\par\\\\IF(a.FLAG)\\\\\\par\r\nb\\par\\\\ELSE\\\\ \\par c\\\\ENDIF\\\\ d\\par\r\n"
            "\\par\\\\SCAN(b)\\\\{\\b }\\par\\\\b.ITEM\\\\\\par\\\\ENDSCAN\\\\\\pard\\par "
            "x\\\\IF(a.FLAG)\\\\\\parx\\\\ENDIF\\\\",
            "1eee2a83716bc98f/792/36/338464657be455e2" },
    };
    // A reference to the static is returned, so callers never copy the table.
    return table;
}

// Expected program digests, keyed by case name and written as hash/instruction count. A case
// absent from this map is one the compiler refuses; the decode test requires that absence to match
// the compile failing.
const std::map<std::string, std::string>& programDigests()
{
    // A std::map needs unique keys, so each case name appears here at most once.
    static const std::map<std::string, std::string> table = {
        { "fields and text", "b5ffb656392162c7/9" },
        { "document tables", "02c936b933c50ec7/10" },
        { "formatting inside a tag", "9a575b1ddef1b37c/9" },
        { "line breaks inside words", "f92999969d37220b/7" },
        { "hex delimiters", "24c8487a900dffad/9" },
        { "hex escapes and specials in a tag", "c4beb4c8a4e552ed/9" },
        { "quote words", "36bd664ed22a73ec/28" },
        { "quote bytes", "afc42c2f92ad6c0c/38" },
        { "quote open at the end", "66730573ca87fd34/3" },
        { "square brackets", "535685d324a9e08d/12" },
        { "literals", "80ca80f52b0f4026/21" },
        { "expressions", "69099420ac49d8ae/54" },
        { "unknown function", "44a252313b12e899/7" },
        { "empty tags and lone delimiters", "a867c382ed222104/3" },
        { "unclosed and interrupted tags", "b58e932e35696e91/7" },
        { "special groups", "24a7e56dabbc473d/12" },
        { "paragraph numbering in a tag", "81f66a8affcd72dc/7" },
        { "destinations", "fda96b1f84d19100/5" },
        { "conditions alone in paragraphs", "386d5221c1e357c3/27" },
        { "conditions inside text", "6ba29ba97f201a4a/24" },
        { "first command without a paragraph before", "aa18e333a6a661b3/11" },
        { "scans", "886c996eb81ffb40/30" },
        { "scan options", "d73a5c7fcd302f62/38" },
        { "table rows", "865c6335990fba73/33" },
        { "upper case words", "23fffbc3010d068b/11" },
        { "control bytes at the end", "70a7146891456a5e/5" },
        { "tabs and line feeds inside a tag", "52b452b0aab24a15/17" },
        { "a tag in runs split by control bytes", "8bbf959d06ff1fbb/8" },
        { "a tag just inside the size limit", "86dba3ad10a9bf0b/5" },
        { "a tag just past the size limit", "081094439a15902a/3" },
        { "an else-if chain in a scan", "c165782d6287128c/42" },
        { "every operator", "21daa5cd494d4b0b/51" },
        { "format calls", "c509fa80d5f191bc/11" },
        { "conditions with nested brackets", "84a0ed6b9d60cf3c/63" },
        { "every operator in conditions", "b60ac3384a5eb4cc/108" },
        { "literals and spaces in conditions", "0e9b7c4d4a6c9034/84" },
        { "quotes in conditions", "60b5def6595630cc/90" },
        { "field forms in expressions", "33daa8260a3a4673/56" },
        { "functions in conditions", "9bcb4fb2c6485135/106" },
        { "expressions as arguments", "f2fe43f6dc0bf9e0/76" },
        { "conditions of a scan", "554fc6aaefa4311f/59" },
        { "a chain of operators just inside the nesting limit", "9d9a96e7792c0f49/209" },
        { "operators and calls nested just inside the limit", "efc6afb16d4efa19/262" },
        { "assignments in a scan", "d832bb54d3c5556b/22" },
        { "a quote open in a call inside an expression", "665fd5ef65583d94/3" },
        { "a quote open in a call inside a condition", "e8c431766a9f246d/5" },
        { "format around an expression of no value", "035041b5b9bc5f41/9" },
        { "a closing bracket too many", "c767b8e3156adfcb/13" },
        { "a quote open in a condition", "86b5eab0a6e732b2/5" },
        { "delimiters beside control bytes and stars", "58137885c5e1acc9/11" },
        { "paragraph marks before and after blocks", "e3d41343cfe7e6dd/37" },
        { "table words beside tags", "f5812e1f9c231b8b/25" },
        { "braces of skipped blocks", "e6e1d6f17b427af8/65" },
        { "nested blocks with paragraphs", "e88c7f99751d7a09/47" },
        { "spacing and signs in expressions", "e8d644320c43a8b9/62" },
        { "conditions over every operand form", "754f537709bb35aa/85" },
        { "format tables", "30edfb51783f57b6/22" },
        { "conditions of a single operand", "517833d831ce1d93/72" },
        { "conditions written other ways", "e4b879b0a3fbcfc9/85" },
        { "every operator in else-if and while conditions", "8deadfb19cf9fbd1/121" },
        { "functions in conditions of every kind", "90de4e9898064589/56" },
        { "names in conditions", "218934bfeef247a7/31" },
        { "plain field tags", "8852b50f8c0679a7/39" },
        { "plain field tags with dots as dots", "4c6efc59c90cec56/46" },
        { "format arguments", "55b9341c79a94630/30" },
        { "conditions of up to twenty operators", "40690aa8b2457854/604" },
        { "tags at every offset of a 16-byte block", "d0f65279246e7651/71" },
        { "words and braces at every offset of a 16-byte block", "c580085ad88be9bf/93" },
        { "delimiters split by line breaks", "a7be604f1a3da81c/9" },
        { "escaped braces and backslashes around tags", "3e84cc0d4195375a/14" },
        { "hex escapes in text and tags", "aabfe5c14098779c/12" },
        { "unicode characters in text and tags", "e3a20f7c8824e291/17" },
        { "document tables of every form", "1eb046dd5777c910/10" },
        { "tags plain and not beside each other", "e3c0972c3cd006d3/37" },
        { "block commands with codes and blanks about them", "70f38614cc17c0ec/28" },
        { "format names in any case", "869fd269ae36da93/15" },
        { "unicode groups", "95b1a23d4d5d2a3f/9" },
        { "binary data", "912045349427f8df/13" },
        { "tags broken by groups", "5bab88b51c928e79/20" },
        { "a template of plain text longer than a block", "9b01bcf15914de9e/3" },
        { "long tags with a byte of every kind at the edges of a block", "b07cc1038d228f8f/263" },
        { "field tags that begin like words", "7bb12b3daa1ea17c/33" },
        { "function names in any case", "e24e27d173c56d33/131" },
        { "format names of every length", "f32d6e5a4154c157/13" },
        { "conditions of a field and a literal", "83a886f19e2cd6d0/195" },
        { "conditions of a field and a literal with dots as dots", "fdbaffa255f38173/56" },
        { "conditions beside the short shapes", "fe67eed11e2244c1/149" },
        { "short conditions beside the program's functions", "2dda1327fabd156b/29" },
        { "IF tags with blanks around them and before their bracket", "6ef0f28f2a8f589d/41" },
        { "a short condition with a bracket too many", "1612103909b4b83a/13" },
        { "totals and counts in scan commands", "579aabad62d0f5b0/68" },
        { "totals and counts beside the short shapes", "f004de562adaf232/51" },
        { "totals with dots as dots", "5155b727ae13bf43/28" },
        { "totals beside the program's functions", "314770e1d41675eb/21" },
        { "quoted tags of every quote form", "a1fb25c75d375a5e/152" },
        { "a quote left open to the end", "c2fec51c8c969bbf/5" },
        { "a quote left open at a code", "1ed64de96550d1fc/5" },
        { "a typographic quote left open", "ede456fd6b318d9c/3" },
        { "a quoted tag at the end of the text", "466493a6b4ff0da6/7" },
        { "a quoted tag and its closing cut off", "087464a6a62eb2bc/3" },
        { "control words between tags", "d56dc64d295645eb/44" },
        { "control words in a table's last paragraph", "21d65b037eb44ef3/21" },
        { "format calls beside the short shapes", "8f2c2fdec5e61d70/41" },
        { "format calls of one field", "75886da7e0a648d9/48" },
        { "format calls of one field with dots as dots", "251ce207c3881c2c/19" },
        { "format calls beside the program's functions", "232b503cb9b8a6e1/15" },
        { "a format call with too few arguments", "beac6087cdc03c3c/3" },
        { "quoted tags that are their own clean tags", "c64fd9150df0005b/54" },
        { "block command words in any case and cut short", "ce9fc3ae9a2477f6/52" },
        { "tags at the template's start and end", "d3c6b6538943d79e/5" },
        { "a tag closing the template", "54601a55a2ad5b41/4" },
        { "a tag closing the template before one byte", "34c049ae050be3c0/5" },
        { "a long tag closing the template", "3b0a580ca6dbc0fe/5" },
        { "document tables with nested groups and escapes", "baba976239d094c0/10" },
        { "paragraph marks before line breaks, tags, groups and text", "78dca869e1659197/7" },
        { "a paragraph mark and line breaks closing the template", "0003ea56b6a64cd4/3" },
        { "a paragraph mark closing the template", "f57aeac9a46ae2dc/3" },
        { "paragraph marks before line breaks in a table", "14e57e5dda3bd5b2/23" },
        { "long plain stretches before tags and groups", "a0ed8db438cac28d/7" },
        { "short conditions of every shape", "474b7e11fa5a6c7d/124" },
        { "short conditions with blanks and codes", "7372dad7708e7f17/72" },
        { "commas that make no second item", "59df36fb4815ddf1/47" },
        { "a bracket too many on a short condition", "f1dbaf9aec3f304f/11" },
        { "a bracket too many on an else-if", "0c1f77fc4f5c8bdf/22" },
        { "blocks nested deep", "d7eb493d10187ee4/359" },
        { "else-if chains of short conditions", "102e0c3049bb4ac7/97" },
        { "many short conditions in a row", "d36e6106389dbf90/916" },
        { "block paragraphs with text around", "3052421618185cd2/28" },
    };
    // A reference to the static map, built once on first use.
    return table;
}

} // namespace

// Compiles and merges every case and compares the digest of its records, strings and letter, or
// its error text, with the table.
TEST(CompiledRecords, everyTemplateCompilesToTheSameRecordsAndStrings)
{
    // A scratch directory that every mergeText call here receives.
    TempDir dir;
    // Both datasets are built once and shared by all cases; each case rewinds them afterwards.
    auto a = consumer();
    auto b = items();
    // Cases run in table order. Each gets its own TMgRTF, and the rewinds after each case make the
    // datasets the same at the start of every one.
    for (const Case& c : cases()) {
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.Name);
        // Drops the compiled forms kept for the process, so this case's form comes from compiling
        // its own text rather than from an earlier case.
        TMgRTF::ForgetCompiledTemplates();
        // A new TMgRTF per case, so options and functions set for one case do not carry over to
        // the next.
        TMgRTF rtf;
        // Cases without program functions get a null list, not an empty one.
        const std::shared_ptr<TMgUDFList> udfs = c.ProgramFunctions ? programFunctions() : nullptr;
        rtf.SetUDFList(udfs);
        // Removes eoDotAsColon from the current options, leaving every other option as it was.
        if (c.DotsAsDots)
            rtf.SetOptions(rtf.Options().exclude(TMgRTFOption::eoDotAsColon));
        // rfind(prefix, 0) == 0 is a starts-with test. A body such as a.NAME in delimiters becomes
        // "{\rtf1 " + body + "}", while a whole template is used as written.
        const std::string text
            = c.Template.rfind("{\\rtf", 0) == 0 ? c.Template : "{\\rtf1 " + c.Template + "}";
        std::string got;
        // Both compile and merge errors land here. The exception's text becomes the result, so the
        // expectation checks the exact message.
        try {
            // The datasets are passed as raw pointers; the unique_ptrs keep ownership.
            const std::string merged = mergeText(rtf, dir, text, { a.get(), b.get() });
            // Without a compiled form the result is "no compiled form", a text no case expects, so
            // it fails the comparison.
            got = rtf.CompiledForm() ? digest(*rtf.CompiledForm(), merged) : "no compiled form";
        } catch (const std::exception& e) {
            // what() is appended after "error: ", the same prefix the expectations use.
            got = std::string("error: ") + e.what();
        }
        // Rewinds both datasets whether the case merged or threw, because a merge moves their
        // cursors and the next case must start from the first row.
        a->First();
        b->First();
        // EXPECT rather than ASSERT, so one failing case does not stop the rest from being
        // checked.
        EXPECT_EQ(got, c.Expected);
    }
}

// The decoded program of every template above: each run of a kept template reads it, so it must
// come out the same however the records are decoded.
TEST(CompiledRecords, everyTemplateDecodesToTheSameProgram)
{
    // The same datasets and scratch directory as the first test, built once for all cases.
    TempDir dir;
    auto a = consumer();
    auto b = items();
    // The expected digests, taken once before the loop.
    const auto& expected = programDigests();
    for (const Case& c : cases()) {
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.Name);
        // Clears the kept forms so that each case's program comes from its own compile.
        TMgRTF::ForgetCompiledTemplates();
        // A fresh object per case, as in the first test.
        TMgRTF rtf;
        // Only the UDF list is set before the merge here; no options are changed.
        rtf.SetUDFList(c.ProgramFunctions ? programFunctions() : nullptr);
        // Wraps a body the same way as the first test, so both tests compile the same text.
        const std::string text
            = c.Template.rfind("{\\rtf", 0) == 0 ? c.Template : "{\\rtf1 " + c.Template + "}";
        // Stays "no program" when a merge succeeds but leaves no compiled form or no program. That
        // value matches no table entry.
        std::string got = "no program";
        try {
            // The letter is not used; only the compiled form is examined.
            mergeText(rtf, dir, text, { a.get(), b.get() });
            const auto compiled = rtf.CompiledForm();
            // The program is digested against the form's own string table, since its text pointers
            // index that table.
            if (compiled && compiled->Program)
                got = programDigest(*compiled->Program, *compiled->Strings);
        } catch (const std::exception&) {
            // The message is dropped: the first test already checks the exact text, and this test
            // only needs to know that the compile failed.
            got = "error";
        }
        a->First();
        b->First();
        // Looks the case up by name; a missing entry means the case is expected to fail.
        const auto it = expected.find(c.Name);
        // A template the compiler refuses has no program.
        EXPECT_EQ(it == expected.end(), got == "error");
        // The digest is compared only for cases that have an entry.
        if (it != expected.end()) {
            // A mismatch shows both hash/count texts, so a change in instruction count alone is
            // visible at once.
            EXPECT_EQ(got, it->second);
        }
    }
}

// The program a compile makes while it writes the records is the one decoding those records
// makes, field for field: a kept form read back decodes, and the fuzzers run it that way.
TEST(CompiledRecords, theProgramMadeWhileWritingIsTheDecodedOne)
{
    // The same setup as the first test, including the dots-as-dots option, so the form checked
    // here is the same one whose records the first test digests.
    TempDir dir;
    auto a = consumer();
    auto b = items();
    for (const Case& c : cases()) {
        // Labels any failure below with the case name.
        SCOPED_TRACE(c.Name);
        // Clears the kept forms before each compile, as in the other tests.
        TMgRTF::ForgetCompiledTemplates();
        // A fresh object per case.
        TMgRTF rtf;
        // Installs the program functions only for the cases that ask for them.
        rtf.SetUDFList(c.ProgramFunctions ? programFunctions() : nullptr);
        // Applied here as in the first test, so cases that depend on the option compile the same
        // way as there.
        if (c.DotsAsDots)
            rtf.SetOptions(rtf.Options().exclude(TMgRTFOption::eoDotAsColon));
        // The same wrapping as the other tests.
        const std::string text
            = c.Template.rfind("{\\rtf", 0) == 0 ? c.Template : "{\\rtf1 " + c.Template + "}";
        // Errors are ignored: a case that throws may still leave a compiled form, and if it does,
        // that form is checked like the others.
        try {
            mergeText(rtf, dir, text, { a.get(), b.get() });
        } catch (const std::exception&) {
        }
        // Rewinds before any ASSERT below can end the test, so the datasets are rewound for every
        // case that reaches this point.
        a->First();
        b->First();
        // The form kept by this compile, or null when there is none.
        const auto compiled = rtf.CompiledForm();
        if (!compiled)
            continue; // refused before its records were kept
        // A kept form must carry the program built while writing. Without it this test stops,
        // since there is nothing to compare.
        ASSERT_TRUE(compiled->Program);
        // Decodes the records against the form's own string table, so decoded text pointers refer
        // to the same table as the built program's. That lets both be turned into indices with one
        // table.
        const auto decoded = TMgProgram::decode(compiled->Records, compiled->Strings.get());
        // A decode failure stops the test; the comparisons below need a program.
        ASSERT_TRUE(decoded);
        // The program built while the records were written, held by the form.
        const TMgProgram& built = *compiled->Program;
        // Compares the program-wide fields first, so a difference in counts or kept calls is
        // reported apart from the instructions.
        EXPECT_EQ(programFields(built), programFields(*decoded));
        // Equal length is asserted before the loop, so indexing decoded->Code[i] stays in range.
        ASSERT_EQ(built.Code.size(), decoded->Code.size());
        // Instructions are compared one at a time and the index is streamed into the message. The
        // ASSERT stops at the first mismatch, which points to the instruction where the two
        // programs part.
        for (size_t i = 0; i < built.Code.size(); ++i)
            ASSERT_EQ(instructionFields(built.Code[i], compiled->Strings.get()),
                instructionFields(decoded->Code[i], compiled->Strings.get()))
                << "instruction " << i;
    }
}

// A block command's paragraph is tested by a walk that stops at the first character of tag text;
// it must answer as cleaning the whole stretch would.
TEST(CompiledRecords, aStretchCleansToNothingExactlyWhenItsCleanTagIsEmpty)
{
    // The stretches mix blanks, paragraph marks, empty and numbering groups, brackets, hex
    // escapes, escaped braces and backslashes, quote words, control words with and without a
    // trailing blank, escapes cut off at the end, high bytes, and plain text.
    const char* const stretches[] = { "", " ", "\\par ", "\\par\r\n", "{\\b }", "[ ]", "[x]", "\\~", "\\'20",
        "\\'00", "\\'0a", "\\'41", "\\{", "\\}", "\\\\", "\\lquote ", "\\lquotex", "\\rdblquote", "^", "\t",
        "{\\*\\pn \\pnlvlbody{\\pntxta .}}", "{\\*\\pnx}", "\\", "\\'", "\\'4", " x", "\x93", "\xAB", "~",
        "\\cf1 \\b0 ", "a.NAME" };
    // Every stretch is asked both ways, one after the other.
    for (const char* s : stretches) {
        // Labels a failure with the stretch itself.
        SCOPED_TRACE(s);
        // The two answers must agree for each stretch, whether it cleans to nothing or not.
        EXPECT_EQ(CleansToNothing(s), CleanTag(s).Tag.empty());
    }
}
