// The list of user-defined functions: name rules, argument counts, lookup and copies.

#include "merge/mgconsts.h"
#include "merge/expr/mgexpr.h"
#include "merge/mgfunc.h"

#include <gtest/gtest.h>

using namespace mg;

namespace
{

// Returns the message of the EIllegalFunctionUse that SetName throws, or an empty string when the
// name is accepted; any other exception passes through to the test.
std::string renameError(TMgUDF& f, const std::string& name)
{
    try {
        f.SetName(name);
    } catch (const EIllegalFunctionUse& e) {
        return e.what();
    }
    return "";
}

TEST(UserFunctionList, NamesAreTrimmedCheckedAndUnique)
{
    TMgUDFList list;
    // Add hands back a reference to the new entry in the list, and the name it is given keeps no
    // surrounding blanks.
    TMgUDF& isEmpty = list.Functions().Add();
    isEmpty.SetName("  IsEmpty ");
    EXPECT_EQ(isEmpty.Name(), "IsEmpty");
    TMgUDF& other = list.Functions().Add();

    // An empty expected message means the name must be accepted. A leading digit, a blank or a
    // hyphen makes a name illegal. A duplicate is found without regard to case and after trimming,
    // and the message shows the trimmed name: " isempty" reports "isempty".
    static const std::pair<const char*, const char*> cases[] = {
        { "_x", "" },
        { "a1", "" },
        { "", "" },
        { "1a", "Illegal function name 1a" },
        { "a b", "Illegal function name a b" },
        { "a-b", "Illegal function name a-b" },
        { "ISEMPTY", "User defined function with name ISEMPTY already exists" },
        { " isempty", "User defined function with name isempty already exists" },
    };
    for (const auto& [name, error] : cases) {
        SCOPED_TRACE(name);
        // Resetting to "Other" on every pass lets a rejected rename be checked to leave the
        // previous name in place.
        other.SetName("Other");
        EXPECT_EQ(renameError(other, name), error);
        // A rejected name leaves "Other"; an accepted one is stored trimmed, so "" stays "" and
        // "_x" stays "_x".
        EXPECT_EQ(other.Name(), *error ? std::string("Other") : TrimText(name));
    }
    // A function may change the spelling of its own name.
    EXPECT_EQ(renameError(isEmpty, "ISEMPTY"), "");
    EXPECT_EQ(isEmpty.Name(), "ISEMPTY");
}

TEST(UserFunctionList, ArgumentCountsFollowEachOther)
{
    TMgUDFList list;
    TMgUDF& f = list.Functions().Add();
    // Raising the minimum above the maximum drags the maximum up (1 becomes 3), and lowering the
    // maximum below the minimum drags the minimum down (3 becomes 2), so min never exceeds max.
    f.SetArgMaxCount(1);
    f.SetArgMinCount(3);
    EXPECT_EQ(f.ArgMinCount(), 3);
    EXPECT_EQ(f.ArgMaxCount(), 3);
    f.SetArgMaxCount(2);
    EXPECT_EQ(f.ArgMinCount(), 2);
    EXPECT_EQ(f.ArgMaxCount(), 2);
}

TEST(UserFunctionList, LookupIgnoresCaseAndBlanksAndHidesBuiltIns)
{
    TMgUDFList list;
    TMgFunctionId id;
    // With no user functions, the name resolves to the built-in id.
    ASSERT_TRUE(LookupFunction(&list, "TRIM", id));
    EXPECT_EQ(id, TMgFunctionId::TRIM);
    list.AddFunction("Score", 0, 2, TMgUDFResultType::udfrTMgReportVariable, nullptr);
    // The user function "Trim" shadows the built-in TRIM. The lookup of "trim" yields
    // UserFunctionId(1), its index in the list, and the argument limit comes from the user entry
    // (1), not the built-in.
    list.AddFunction("Trim", 1, 1, TMgUDFResultType::udfrTMgReportVariable, nullptr);
    EXPECT_EQ(list.Count(), 2);
    // FindFunction returns the list index, ignoring case and surrounding blanks, or -1 when no
    // entry matches.
    EXPECT_EQ(list.FindFunction(" score "), 0);
    EXPECT_EQ(list.FindFunction("nothing"), -1);
    ASSERT_TRUE(LookupFunction(&list, "trim", id));
    EXPECT_EQ(id, UserFunctionId(1));
    EXPECT_EQ(FunctionMaxArgs(&list, id), 1);
    ASSERT_TRUE(LookupFunction(&list, "UPPER", id));
    EXPECT_EQ(id, TMgFunctionId::UPPER);
    // A name that differs from "Score" only in case is a duplicate. The add throws before anything
    // is appended, so the count stays 2.
    EXPECT_THROW(list.AddFunction("SCORE", 0, 0, TMgUDFResultType::udfrNil, nullptr), EIllegalFunctionUse);
    EXPECT_EQ(list.Count(), 2);
}

TEST(UserFunctionList, CopiesAndDisplayNames)
{
    TMgUDFList source;
    int calls = 0;
    // The handler only counts calls and is never run here; the test checks that it survives the
    // copy.
    source.AddFunction("Pic", 1, 2, TMgUDFResultType::udfrTPicture,
        [&](TMgEvalContext&, const TMgUDFArgs&, int, TMgArg&) { ++calls; });
    source.Functions().Add();
    TMgUDFList copy;
    // SetFunctions copies each item's name, argument limits, result type and handler into the
    // other list.
    copy.SetFunctions(source.Functions());
    ASSERT_EQ(copy.Count(), 2);
    const TMgUDF& f = copy.Functions().Items(0);
    EXPECT_EQ(f.GetDisplayName(), "Pic");
    EXPECT_EQ(f.ArgMinCount(), 1);
    EXPECT_EQ(f.ArgMaxCount(), 2);
    EXPECT_EQ(f.ResultType, TMgUDFResultType::udfrTPicture);
    ASSERT_TRUE(f.OnCalculate);
    // An entry never given a name displays as "TMgUDF".
    EXPECT_EQ(copy.Functions().Items(1).GetDisplayName(), "TMgUDF");
    // Indexing past the last item throws std::out_of_range.
    EXPECT_THROW(copy.Functions().Items(2), std::out_of_range);
}

} // namespace
