// The expression compiler: infix text into call text of the function table. Binary operators
// take their right operand first (a-b becomes SYS_SUB(b,a)), which the evaluator undoes.

#include "merge/scan/mgarguments.h"
#include "merge/expr/mgexpr.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace mg
{

namespace
{

// One row of the operator table. Text is the spelling the readers answer, with "u-" and "u+" for
// the signs; Function is the call name written out; Priority orders operators in the postfix step;
// Operands is how many values the call takes off the stack; SignFollows sets whether the next "+"
// or "-" is read as a sign.
struct OperatorInfo {
    const char* Text;
    const char* Function;
    int Priority;
    int Operands;
    bool SignFollows; // a "+" or "-" after it is a sign
    TMgFunctionId Id;
};

using F = TMgFunctionId;

// The row order is fixed: the Op enum further down names each row by its index, and kOperators[op]
// is read by that index. A row added or moved here must be matched there. Priorities run from ":="
// lowest (2) to the prefix operators highest (8), with "&&" and "||" sharing one level.
const OperatorInfo kOperators[] = {
    { "(", "", 0, 0, true, F::BRACKETS },
    { ")", "", 1, 0, false, F::BRACKETS },
    { ":=", "SYS_LET", 2, 2, true, F::SYS_LET },
    { "&&", "SYS_AND", 3, 2, false, F::SYS_AND },
    { "||", "SYS_OR", 3, 2, false, F::SYS_OR },
    { "=", "SYS_EQ", 4, 2, true, F::SYS_EQ },
    { "<>", "SYS_NOTEQ", 4, 2, true, F::SYS_NOTEQ },
    { "!=", "SYS_NOTEQ", 4, 2, true, F::SYS_NOTEQ },
    { "<", "SYS_LT", 5, 2, true, F::SYS_LT },
    { ">", "SYS_GT", 5, 2, true, F::SYS_GT },
    { "<=", "SYS_LTEQ", 5, 2, true, F::SYS_LTEQ },
    { ">=", "SYS_GTEQ", 5, 2, true, F::SYS_GTEQ },
    { "+", "SYS_ADD", 6, 2, true, F::SYS_ADD },
    { "-", "SYS_SUB", 6, 2, true, F::SYS_SUB },
    { "*", "SYS_MULT", 7, 2, true, F::SYS_MULT },
    { "/", "SYS_DIV", 7, 2, true, F::SYS_DIV },
    { "%", "SYS_PERCENT", 7, 2, true, F::SYS_PERCENT },
    { "u-", "SYS_UMINUS", 8, 1, false, F::SYS_UMINUS },
    { "u+", "SYS_UPLUS", 8, 1, false, F::SYS_UPLUS },
    { "!", "SYS_NOT", 8, 1, false, F::SYS_NOT },
};

// The first character rules out nearly every text before a whole comparison is needed.
bool same(const std::string& op, const char* text)
{
    // The texts in the table are never empty, so text[0] can always be read.
    return !op.empty() && op[0] == text[0] && op == text;
}

// Matches the first two characters. For a one-character operator, second is '\0' and meets the
// table's terminator, so "<" finds only the "<" row and never "<=", and "!" never matches "!=".
const OperatorInfo& info(const std::string& op)
{
    // Every operator is one or two characters: compared as such, without a length search.
    if (op.size() == 1 || op.size() == 2) {
        const char second = op.size() == 2 ? op[1] : '\0';
        for (const OperatorInfo& o : kOperators)
            if (o.Text[0] == op[0] && o.Text[1] == second)
                return o;
    }
    // Empty texts and texts of three or more characters also end here.
    throw EIllegalFunctionUse("Unknown operator " + op); // the readers give no other texts
}

// Prefix operators go onto the stack without popping anything in toPostfix, and they take one
// operand.
bool isPrefix(const std::string& op)
{
    return op == "u-" || op == "u+" || op == "!";
}

bool in(const std::string& op, std::initializer_list<const char*> set)
{
    for (const char* s : set)
        if (same(op, s))
            return true;
    return false;
}

// Whether operator o may follow operator q directly (q is " " at the start).
bool mayFollow(const std::string& q, const std::string& o)
{
    // Called only when the previous token was an operator. After arithmetic, a comparison or ":=",
    // only "(" or a sign may come. After "&&" or "||", only "!" or "(" may come, so "a && -b" is
    // refused. A sign may be followed only by "(", so "--a" is refused.
    if (in(q, { "*", "/", "%", "+", "-" }))
        return in(o, { "(", "u+", "u-" });
    if (in(q, { "&&", "||" }))
        return in(o, { "!", "(" });
    if (in(q, { "<", ">", "=", "<=", ">=", "<>", "!=", ":=" }))
        return in(o, { "(", "u+", "u-" });
    if (in(q, { "u+", "u-" }))
        return o == "(";
    if (q == "!")
        return in(o, { "!", "(" });
    if (q == "(")
        return in(o, { "u+", "u-", "!", "(" });
    // After ")" only a binary operator or another ")" is accepted.
    if (q == ")")
        return !in(o, { "u+", "u-", "!", "(" });
    // Reached with the " " start marker, so any first operator passes here. tokenise has already
    // limited the first token.
    return true;
}

// One token of the expression in reading order. Operators keep their table text, such as "u-", and
// keep Kind None.
struct Element {
    std::string Text;
    bool IsOperand;
    TMgOperandKind Kind = TMgOperandKind::None; // an operand's, as it was read
};

// Holds the reading state for one expression. tokenise appends to m_infix and never resets the
// state, so each instance serves a single compile call. m_text is held by reference, so the text
// must outlive the instance.
class Compiler
{
public:
    Compiler(const std::string& text, bool dotAsColon)
        : m_text(text)
        , m_dotAsColon(dotAsColon)
    {
    }

    // Example "a-b*c": the postfix is a b c * -. "*" pops c and then b, giving SYS_MULT(c,b). "-"
    // then pops that call and then a, giving SYS_SUB(SYS_MULT(c,b),a).
    std::string compile()
    {
        m_infix.reserve(16);
        tokenise();
        return buildCalls(toPostfix());
    }

    void compile(TMgExprTree& tree)
    {
        m_infix.reserve(16);
        tokenise();
        buildTree(toPostfix(), tree);
    }

private:
    // The texts of the messages are made only when one is raised.
    std::string expr() const { return std::string(TrimView(m_text)); }
    // Only operand texts are joined, with no operators or spaces, so messages show "ab" for "a +
    // b".
    std::string read() const
    {
        std::string operands;
        for (const Element& e : m_infix)
            if (e.IsOperand)
                operands += e.Text;
        return operands;
    }
    std::string prefix() const { return "Cannot process an expression: " + expr(); }
    [[noreturn]] void fail(const std::string& tail) const { throw EIllegalFunctionUse(prefix() + tail); }

    // m_signAllowed starts true, so a leading "-" is read as "u-". A text that starts with an
    // operator may start only with a sign, "!" or "(".
    void tokenise()
    {
        // Read in place: each token is taken off the front of a view of the text.
        std::string_view work = TrimView(m_text);
        std::string token;
        size_t consumed = 0;
        TMgOperandKind kind = ReadOperand(work, token, m_dotAsColon, consumed);
        bool isOperator = false;
        if (kind == TMgOperandKind::None)
            fail("");
        if (kind == TMgOperandKind::OperatorFirst) {
            if (!ReadOperator(work, token, m_signAllowed, consumed) || !in(token, { "u+", "u-", "!", "(" }))
                fail("");
            isOperator = true;
        }
        for (;;) {
            if (isOperator)
                addOperator(token);
            else
                addOperand(token, kind);
            // consumed is the length of the token just read, so the view moves past it and the
            // spaces before the next token.
            work = TrimView(work.substr(consumed));
            if (work.empty())
                break;
            // These characters start an operator. Every other character hands the text to
            // ReadOperand.
            if (std::strchr("!%&()*+-/:<=>|", work[0])) {
                if (!ReadOperator(work, token, m_signAllowed, consumed))
                    fail(" error after " + read());
                isOperator = true;
            } else {
                kind = ReadOperand(work, token, m_dotAsColon, consumed);
                if (kind == TMgOperandKind::None)
                    fail(" error after " + read());
                isOperator = false;
            }
        }
        if (m_depth > 0)
            fail(" \")\" expected");
        // The last token must be an operand or ")", so "a+" and "!" fail here.
        if (!m_lastWasOperand && m_lastOperator != ")")
            throw EIllegalFunctionUse("Unexpected end of expression: " + expr());
    }

    void addOperand(const std::string& token, TMgOperandKind kind)
    {
        // Refuses two operands in a row, as in "a b", and an operand straight after ")", as in
        // "(a)b".
        if (m_lastWasOperand || m_lastOperator == ")")
            fail(" error after " + read() + " operation expected");
        m_infix.push_back({ token, true, kind });
        m_signAllowed = false;
        m_lastWasOperand = true;
    }

    void addOperator(const std::string& op)
    {
        // After an operand, only "!" and "(" are refused. A name cannot be followed by "(", so no
        // call syntax is read here.
        const bool refused = m_lastWasOperand ? in(op, { "!", "(" }) : !mayFollow(m_lastOperator, op);
        if (refused)
            fail(" error after " + read() + " \"" + op + "\" not expected");
        if (op == "(")
            ++m_depth;
        // The count is lowered before the test, so "a)" fails at once instead of at the end of the
        // text.
        if (op == ")" && --m_depth < 0)
            fail(" - number of \")\" is more than number of \"(\" brackets");
        m_infix.push_back({ op, false });
        // Example "a*-b": the "*" row sets SignFollows, so ReadOperator reads the "-" as "u-".
        // After ")" it is cleared, so "(a)-b" subtracts.
        m_signAllowed = info(op).SignFollows;
        m_lastOperator = op;
        m_lastWasOperand = false;
    }

    // Takes the operands over from the infix list, which is not read again.
    std::vector<Element> toPostfix()
    {
        std::vector<Element> output;
        std::vector<std::string> stack;
        output.reserve(m_infix.size());
        stack.reserve(m_infix.size());
        for (Element& e : m_infix) {
            if (e.IsOperand) {
                output.push_back(std::move(e));
            } else if (e.Text == "(" || isPrefix(e.Text)) {
                stack.push_back(e.Text);
            } else if (e.Text == ")") {
                while (!stack.empty() && stack.back() != "(") {
                    output.push_back({ stack.back(), false });
                    stack.pop_back();
                }
                // Drops the matching "(". Brackets are never written to the output, so the
                // BRACKETS row is never emitted.
                if (!stack.empty())
                    stack.pop_back();
            } else {
                const int priority = info(e.Text).Priority;
                while (!stack.empty() && stack.back() != "(" && info(stack.back()).Priority >= priority) {
                    output.push_back({ stack.back(), false });
                    stack.pop_back();
                }
                stack.push_back(e.Text);
            }
        }
        while (!stack.empty()) {
            output.push_back({ stack.back(), false });
            stack.pop_back();
        }
        // Postfix ends in an operand only when the expression has no operator at all. A lone
        // operand such as "a" or "(a)" is therefore refused here.
        if (!output.empty() && output.back().IsOperand)
            throw EIllegalFunctionUse("Operation or function name missed in expression: " + expr()
                + ", operand: " + output.back().Text);
        return output;
    }

    // Each operator takes its operands off the top of the stack, so the right operand is written
    // first. "-a" becomes SYS_UMINUS(a).
    std::string buildCalls(const std::vector<Element>& postfix) const
    {
        std::vector<std::string> stack;
        stack.reserve(postfix.size());
        for (const Element& e : postfix) {
            if (e.IsOperand) {
                stack.push_back(e.Text);
                continue;
            }
            const OperatorInfo& op = info(e.Text);
            std::string call(op.Function);
            call.push_back('(');
            for (int i = 0; i < op.Operands; ++i) {
                if (stack.empty())
                    throw EMgError("TMgOperationStack GetOperation -1 - invalid index of operation");
                if (i)
                    call.push_back(',');
                call.append(stack.back());
                stack.pop_back();
            }
            call.push_back(')');
            stack.push_back(std::move(call));
        }
        // An empty postfix gives an empty text.
        return stack.empty() ? std::string() : std::move(stack.back());
    }

    // As buildCalls, with nodes in place of the call texts.
    static void buildTree(std::vector<Element>&& postfix, TMgExprTree& tree)
    {
        tree.Nodes.clear();
        tree.Nodes.reserve(postfix.size());
        std::vector<int> stack;
        stack.reserve(postfix.size());
        for (Element& e : postfix) {
            TMgExprNode node;
            if (e.IsOperand) {
                node.Token = std::move(e.Text);
                node.Kind = e.Kind;
            } else {
                const OperatorInfo& op = info(e.Text);
                node.Function = op.Function;
                node.Id = op.Id;
                node.ArgCount = op.Operands;
                for (int i = 0; i < op.Operands; ++i) {
                    if (stack.empty())
                        throw EMgError("TMgOperationStack GetOperation -1 - invalid index of operation");
                    node.Args[i] = stack.back();
                    stack.pop_back();
                }
            }
            // The index is taken before the node is appended, so it equals the node's position.
            stack.push_back(static_cast<int>(tree.Nodes.size()));
            tree.Nodes.push_back(std::move(node));
        }
        tree.Root = stack.empty() ? -1 : stack.back();
    }

    const std::string& m_text;
    bool m_dotAsColon;
    // The " " marker is matched by no case in mayFollow, so the first operator falls to its
    // default.
    std::string m_lastOperator = " ";
    bool m_lastWasOperand = false;
    bool m_signAllowed = true;
    int m_depth = 0;
    std::vector<Element> m_infix;
};

} // namespace

std::string CompileExpression(const std::string& text, bool dotAsColon)
{
    return Compiler(text, dotAsColon).compile();
}

void ParseExpression(const std::string& text, bool dotAsColon, TMgExprTree& tree)
{
    Compiler(text, dotAsColon).compile(tree);
}

namespace
{

// Rows of kOperators, in its order.
enum Op : int {
    kOpen,
    kClose,
    kLet,
    kAnd,
    kOr,
    kEq,
    kNotEqual,
    kNotEqual2,
    kLess,
    kGreater,
    kLessEq,
    kGreaterEq,
    kAdd,
    kSub,
    kMult,
    kDiv,
    kPercent,
    kMinus,
    kPlus,
    kNot,
    kNoOperator = -1,
};

// ReadOperator answering the operator's row, or kNoOperator.
int readOperatorRow(std::string_view text, bool signAllowed, size_t& consumed)
{
    if (text.empty())
        return kNoOperator;
    const char c = text[0];
    const char next = text.size() >= 2 ? text[1] : '\0';
    consumed = 2;
    switch (c) {
    case ':':
        return next == '=' ? kLet : kNoOperator;
    case '&':
        return next == '&' ? kAnd : kNoOperator;
    case '|':
        return next == '|' ? kOr : kNoOperator;
    case '<':
        if (next == '=')
            return kLessEq;
        if (next == '>')
            return kNotEqual;
        break;
    case '>':
        if (next == '=')
            return kGreaterEq;
        break;
    case '!':
        if (next == '=')
            return kNotEqual2;
        break;
    default:
        break;
    }
    consumed = 1;
    switch (c) {
    case '!':
        return kNot;
    case '%':
        return kPercent;
    case '(':
        return kOpen;
    case ')':
        return kClose;
    case '*':
        return kMult;
    case '+':
        // Under signAllowed, "+" and "-" answer the sign rows, as ReadOperator does through
        // SignFollows.
        return signAllowed ? kPlus : kAdd;
    case '-':
        return signAllowed ? kMinus : kSub;
    case '/':
        return kDiv;
    case '<':
        return kLess;
    case '=':
        return kEq;
    case '>':
        return kGreater;
    default:
        return kNoOperator;
    }
}

bool isSignOrOpen(int op)
{
    return op == kPlus || op == kMinus || op == kOpen;
}
bool isPrefixRow(int op)
{
    return op == kMinus || op == kPlus || op == kNot;
}

// mayFollow over rows; q is kNoOperator at the start.
bool rowMayFollow(int q, int o)
{
    switch (q) {
    case kMult:
    case kDiv:
    case kPercent:
    case kAdd:
    case kSub:
    case kLess:
    case kGreater:
    case kEq:
    case kLessEq:
    case kGreaterEq:
    case kNotEqual:
    case kNotEqual2:
    case kLet:
        return isSignOrOpen(o);
    case kAnd:
    case kOr:
    case kNot:
        return o == kNot || o == kOpen;
    case kPlus:
    case kMinus:
        return o == kOpen;
    case kOpen:
        return isSignOrOpen(o) || o == kNot;
    case kClose:
        return !(isSignOrOpen(o) || o == kNot);
    default:
        return true;
    }
}

} // namespace

// Holds the same characters that tokenise tests with strchr.
constexpr TMgCharSet kOperatorChars("!%&()*+-/:<=>|");

// The compiler's reading step by step, each rule the same, with rows for operator texts and views
// for operands. Wherever the compiler raises an error this answers false.
bool ReadExpressionInPlace(std::string_view text, bool dotAsColon, TMgExprViewTree& tree)
{
    // Left unset until filled: the room costs nothing to set up.
    struct Item {
        const char* Start;
        size_t Length;
        TMgOperandKind Kind;
        int Op; // kNoOperator for an operand
    };
    constexpr int kRoom = TMgExprViewTree::kRoom;
    Item infix[kRoom];
    int count = 0;
    int lastOperator = kNoOperator;
    bool lastWasOperand = false;
    bool signAllowed = true;
    int depth = 0;

    std::string_view work = TrimView(text);
    size_t consumed = 0;
    TMgOperandKind kind = ReadOperandInPlace(work, dotAsColon, consumed);
    int op = kNoOperator;
    if (kind == TMgOperandKind::None)
        return false;
    if (kind == TMgOperandKind::OperatorFirst) {
        // kNoOperator is neither a prefix row nor kOpen, so an unreadable first operator also
        // fails here.
        op = readOperatorRow(work, signAllowed, consumed);
        if (!(isPrefixRow(op) || op == kOpen))
            return false;
    }
    for (;;) {
        // Checked before every append. Brackets are dropped in the postfix step, so the postfix
        // and the stack never need more than count entries and fit in the same room.
        if (count == kRoom)
            return false;
        if (op != kNoOperator) {
            const bool refused
                = lastWasOperand ? (op == kNot || op == kOpen) : !rowMayFollow(lastOperator, op);
            if (refused)
                return false;
            if (op == kOpen)
                ++depth;
            if (op == kClose && --depth < 0)
                return false;
            infix[count++] = { nullptr, 0, TMgOperandKind::None, op };
            // op is a row index, so SignFollows is read straight from the table.
            signAllowed = kOperators[op].SignFollows;
            lastOperator = op;
            lastWasOperand = false;
        } else {
            if (lastWasOperand || lastOperator == kClose)
                return false;
            // The item records where the operand starts in the trimmed view and consumed as its
            // length.
            infix[count++] = { work.data(), consumed, kind, kNoOperator };
            signAllowed = false;
            lastWasOperand = true;
        }
        work = TrimView(work.substr(consumed));
        if (work.empty())
            break;
        if (kOperatorChars(work[0])) {
            op = readOperatorRow(work, signAllowed, consumed);
            if (op == kNoOperator)
                return false;
        } else {
            kind = ReadOperandInPlace(work, dotAsColon, consumed);
            // What reads as no operand, or as an operator no operator branch took, ends in an error.
            if (kind == TMgOperandKind::None || kind == TMgOperandKind::OperatorFirst)
                return false;
            op = kNoOperator;
        }
    }
    if (depth > 0)
        return false;
    if (!lastWasOperand && lastOperator != kClose)
        return false;

    // To postfix.
    Item postfix[kRoom];
    int out = 0;
    int stack[kRoom];
    int top = 0;
    for (int i = 0; i < count; ++i) {
        const Item& e = infix[i];
        if (e.Op == kNoOperator) {
            postfix[out++] = e;
        } else if (e.Op == kOpen || isPrefixRow(e.Op)) {
            stack[top++] = e.Op;
        } else if (e.Op == kClose) {
            while (top > 0 && stack[top - 1] != kOpen)
                postfix[out++] = { nullptr, 0, TMgOperandKind::None, stack[--top] };
            if (top > 0)
                --top;
        } else {
            const int priority = kOperators[e.Op].Priority;
            while (top > 0 && stack[top - 1] != kOpen && kOperators[stack[top - 1]].Priority >= priority)
                postfix[out++] = { nullptr, 0, TMgOperandKind::None, stack[--top] };
            stack[top++] = e.Op;
        }
    }
    while (top > 0)
        postfix[out++] = { nullptr, 0, TMgOperandKind::None, stack[--top] };
    // The same refusal of an operand-only expression as in toPostfix.
    if (out > 0 && postfix[out - 1].Op == kNoOperator)
        return false;

    // To the tree.
    tree.Count = 0;
    top = 0;
    for (int i = 0; i < out; ++i) {
        const Item& e = postfix[i];
        TMgExprViewNode& node = tree.Nodes[tree.Count];
        // Each node starts with the item's text view and kind, no function, no arguments and both
        // argument slots at -1. An operand node keeps exactly that.
        node = { e.Start, e.Length, e.Kind, nullptr, {}, 0, { -1, -1 } };
        if (e.Op != kNoOperator) {
            const OperatorInfo& row = kOperators[e.Op];
            node.Function = row.Function;
            node.Id = row.Id;
            node.ArgCount = row.Operands;
            for (int a = 0; a < row.Operands; ++a) {
                if (top == 0)
                    return false;
                // The first value popped is the right operand, so it goes into Args[0], as in
                // buildTree.
                node.Args[a] = stack[--top];
            }
        }
        // The stack now holds node indices. Each node's index is its position, since Count rises
        // by one per node.
        stack[top++] = tree.Count++;
    }
    tree.Root = top == 0 ? -1 : stack[top - 1];
    return true;
}

// Builds an owned string from a view node's text, shaped by the node's kind through
// OperandTokenInto.
std::string ExprOperandToken(const TMgExprViewNode& node)
{
    std::string token;
    OperandTokenInto(node.Kind, node.token(), token);
    return token;
}

// Appends to args without clearing them first. Text of spaces only adds nothing and answers true.
// Otherwise the answer is false when a bracket is left open or an extra one closes; the text read
// so far is still kept as the last argument.
bool SplitArguments(std::string_view text, std::vector<std::string>& args)
{
    if (TrimView(text).empty())
        return true;
    // Room for a few arguments at once instead of growing one by one.
    if (args.capacity() < args.size() + 4)
        args.reserve(args.size() + 4);
    // Each argument is copied once, whole, from where it starts to the comma that ends it.
    size_t start = 0;
    // The callback runs for each comma the walk reports and takes the text between the previous
    // one and it. Returning true lets the walk go on.
    const TMgArgumentWalk walk = WalkArguments(text, [&](size_t comma) {
        args.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
        return true;
    });
    if (walk.StoppedBy == TMgArgumentWalk::Stop::ExtraBracket) {
        // The last argument stops at the position of the extra bracket.
        args.emplace_back(text.substr(start, walk.At - start));
        return false;
    }
    if (walk.QuoteOpen) {
        // An open quote swallowed the rest: keep that text as the last argument, not lost.
        args.emplace_back(text.substr(start));
        return walk.OpenBrackets == 0;
    }
    std::string& last = args.emplace_back(text.substr(start));
    if (walk.OpenBrackets > 0) {
        // With brackets still open, the last argument gets a comma put after it.
        last.push_back(',');
        return false;
    }
    return true;
}

TMgArgumentReading ReadAsArgument(std::string_view text)
{
    // The callback answers false, so the walk stops at the first comma it reports. Any stop other
    // than the end of the text means the text is not one argument.
    const TMgArgumentWalk walk = WalkArguments(text, [](size_t) { return false; });
    if (walk.StoppedBy != TMgArgumentWalk::Stop::End)
        return { false, false };
    // The first field, read as Single by IsSingleArgument, requires balanced brackets. The second
    // reports whether a quote was left open.
    return { walk.OpenBrackets == 0, walk.QuoteOpen };
}

bool IsSingleArgument(std::string_view text)
{
    // A quote left open keeps the rest as the last argument: here the whole text.
    return !TrimView(text).empty() && ReadAsArgument(text).Single;
}

} // namespace mg
