// Compiled calls: compiling a call text into postfix steps, and running them on an operand
// stack. IIF runs only its chosen branch; the branch it passes over leaves a placeholder per
// value, so the stack below and around it stays as if the branch had been computed.

#include "merge/expr/mgexprrun.h"

#include "merge/expr/mgexprargs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>

namespace mg
{

namespace
{

using F = TMgFunctionId;

// An operand that is a value of its own, not a call or an expression.
bool isPlainOperandKind(TMgOperandKind kind)
{
    switch (kind) {
    case TMgOperandKind::Name:
    case TMgOperandKind::Number:
    case TMgOperandKind::String:
    case TMgOperandKind::Boolean:
    case TMgOperandKind::Date:
    case TMgOperandKind::FieldDot:
    case TMgOperandKind::FieldColon:
        return true;
    default:
        return false;
    }
}

// The alias and name of an operand token, as its step keeps them.
void addOperandToken(TMgStepSink& sink, TMgOperandKind kind, std::string_view token)
{
    if (kind == TMgOperandKind::String) {
        sink.AddOperand(kind, {}, token.substr(1, token.size() - 2));
    } else if (kind == TMgOperandKind::FieldDot || kind == TMgOperandKind::FieldColon) {
        const size_t sep = token.find(kind == TMgOperandKind::FieldColon ? ':' : '.');
        sink.AddOperand(kind, token.substr(0, sep), token.substr(sep + 1));
    } else {
        sink.AddOperand(kind, {}, token);
    }
}

// The steps kept in a call's list.
class KeptSteps final : public TMgStepSink
{
public:
    explicit KeptSteps(std::vector<TMgCallStep>& steps)
        : m_steps(steps)
    {
    }

    void AddOperand(TMgOperandKind kind, std::string_view alias, std::string_view name) override
    {
        TMgCallStep& step = m_steps.emplace_back();
        step.StepKind = TMgCallStep::Kind::Operand;
        step.OperandKind = kind;
        step.Alias.assign(alias);
        if (step.Alias.size() > 1)
            for (char& c : step.Alias)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
        step.Name.assign(name);
    }

    void AddCall(const TMgCallStep& step) override { m_steps.push_back(step); }

private:
    std::vector<TMgCallStep>& m_steps;
};

TMgCallStep callStep(TMgFunctionId id, int argCount, int iifId, int argIndex, TMgFunctionId parent)
{
    TMgCallStep step;
    step.StepKind = TMgCallStep::Kind::Call;
    step.FunctionId = id;
    step.ArgCount = argCount;
    step.IifId = iifId;
    step.ArgIndex = argIndex;
    step.ParentId = parent;
    return step;
}

class CallCompiler
{
public:
    CallCompiler(TMgEvalContext& ctx, TMgStepSink& steps)
        : m_ctx(ctx)
        , m_steps(steps)
    {
    }

    void compile(TMgFunctionId id, const std::vector<std::string>& args, int enclosingIif,
        TMgFunctionId parent, int argIndex)
    {
        const int iif = id == F::IIF ? m_ctx.NextIifNumber() : 0;
        for (size_t i = 0; i < args.size(); ++i) {
            argument(args[i], iif, id, static_cast<int>(i));
            if (id == F::IIF && i <= 2) {
                static const F markers[] = { F::SYS_IIF_TEST, F::SYS_IIF_TRUE, F::SYS_IIF_FALSE };
                m_steps.AddCall(callStep(markers[i], 1, iif, static_cast<int>(i), F::IIF));
            }
        }
        m_steps.AddCall(callStep(id, static_cast<int>(args.size()), enclosingIif, argIndex, parent));
    }

    // As compile, for a function of one argument that is no IIF.
    void compileSingle(TMgFunctionId id, std::string_view arg)
    {
        argument(arg, 0, id, 0);
        m_steps.AddCall(callStep(id, 1, 0, 0, static_cast<TMgFunctionId>(0)));
    }

private:
    void argument(std::string_view arg, int iif, TMgFunctionId parent, int index)
    {
        if (expressionInPlace(arg, iif, parent, index))
            return;
        std::string text(arg);
        TMgFormatSpec spec;
        // A block command is no value.
        const TMgOperandKind kind
            = classifyCommand(TrimView(arg)) ? TMgOperandKind::None : ClassifyExpression(m_ctx, text, spec);
        if (spec.FormatId > 0)
            throw EIllegalFunctionUse("Illegal function use: expression " + std::string(arg)
                + " has format function " + FormatRow(static_cast<TMgFormatId>(spec.FormatId)).Name
                + ", which is not allowed within another expression");
        if (isPlainOperandKind(kind)) {
            addOperandToken(m_steps, kind, text);
            return;
        }
        switch (kind) {
        case TMgOperandKind::Call:
            nested(text, arg, iif, parent, index);
            break;
        case TMgOperandKind::OperatorFirst:
            expression(text, iif, parent, index);
            break;
        default:
            throw EIllegalFunctionUse("Cannot use "
                + (TrimView(arg).empty() ? std::string("empty string") : std::string(arg))
                + " as argument for another expression");
        }
    }

    // An expression's operators become call steps straight from its tree, as the calls of its
    // call text would: each operator a nested call (so it counts towards the nesting limit), each
    // operand an argument read as the call text would hand it over.
    void expression(const std::string& text, int iif, TMgFunctionId parent, int index)
    {
        TMgExprTree tree;
        ParseExpression(text, m_ctx.DotAsColon(), tree);
        if (!direct(tree)) {
            // Rare: the call text is made the way it always was (without recursion however deep).
            const std::string compiled = CompileExpression(text, m_ctx.DotAsColon());
            nested(compiled, compiled, iif, parent, index);
            return;
        }
        node(tree, tree.Root, iif, parent, index);
    }

    void node(const TMgExprTree& tree, int at, int iif, TMgFunctionId parent, int index)
    {
        const TMgExprNode& n = tree.Nodes[static_cast<size_t>(at)];
        if (!n.Function) {
            if (!plainOperand(n))
                argument(n.Token, iif, parent, index);
            return;
        }
        checkDepth();
        const DepthGuard guard(m_depth);
        for (int i = 0; i < n.ArgCount; ++i)
            node(tree, n.Args[i], 0, n.Id, i);
        m_steps.AddCall(callStep(n.Id, n.ArgCount, iif, index, parent));
    }

    // An operand that is no call reads back from its own text as it was read: its step is made
    // from it without reading it again. A block command's word is still no value.
    bool plainOperand(const TMgExprNode& n)
    {
        if (!isPlainOperandKind(n.Kind))
            return false;
        const std::string_view token = TrimView(n.Token);
        if (token.empty() || classifyCommand(token))
            return false;
        addOperandToken(m_steps, n.Kind, token);
        return true;
    }

    // The usual reading of an argument that is a value or holds an operator, read once where it
    // stands: no copy of it, no second reading, no lists. It answers false before making any step
    // wherever the usual reading would take another way or raise an error, and the caller reads it
    // so.
    bool expressionInPlace(std::string_view arg, int iif, TMgFunctionId parent, int index)
    {
        const std::string_view text = TrimView(arg);
        if (text.empty() || classifyCommand(text))
            return false;
        // A format function around the argument is refused the usual way.
        size_t letters = 0;
        while (letters < arg.size()
            && ((arg[letters] >= 'A' && arg[letters] <= 'Z') || (arg[letters] >= 'a' && arg[letters] <= 'z')))
            ++letters;
        if (letters > 0 && letters < arg.size() && arg[letters] == '(' && arg.back() == ')')
            return false;
        // The first operand decides as it does for the usual reading: a value alone is its step,
        // a call alone is read the usual way, anything after it makes an expression.
        size_t consumed = 0;
        const TMgOperandKind first = ReadOperandInPlace(text, m_ctx.DotAsColon(), consumed);
        if (first == TMgOperandKind::None)
            return false;
        if (first != TMgOperandKind::OperatorFirst && TrimView(text.substr(consumed)).empty()) {
            if (!isPlainOperandKind(first))
                return false;
            operandStepInPlace(first, text.substr(0, consumed));
            return true;
        }
        TMgExprViewTree tree;
        if (!ReadExpressionInPlace(text, m_ctx.DotAsColon(), tree) || tree.Root < 0)
            return false;
        // A single operand is no expression; the tree of one that holds an operator is direct only
        // as the usual reading decides.
        if (tree.Nodes[tree.Root].Function == nullptr || operatorNamesTaken())
            return false;
        for (int i = 0; i < tree.Count; ++i)
            if (!tree.Nodes[i].Function && !wholeArgument(tree.Nodes[i].token()))
                return false;
        viewNode(tree, tree.Root, iif, parent, index);
        return true;
    }

    void viewNode(const TMgExprViewTree& tree, int at, int iif, TMgFunctionId parent, int index)
    {
        const TMgExprViewNode& n = tree.Nodes[at];
        if (!n.Function) {
            const std::string_view token = TrimView(n.token());
            if (isPlainOperandKind(n.Kind) && !token.empty() && !classifyCommand(token)) {
                operandStepInPlace(n.Kind, token);
                return;
            }
            argument(ExprOperandToken(n), iif, parent, index);
            return;
        }
        checkDepth();
        const DepthGuard guard(m_depth);
        for (int i = 0; i < n.ArgCount; ++i)
            viewNode(tree, n.Args[i], 0, n.Id, i);
        m_steps.AddCall(callStep(n.Id, n.ArgCount, iif, index, parent));
    }

    // The operand of the token as read, handed on as views of it.
    void operandStepInPlace(TMgOperandKind kind, std::string_view token)
    {
        switch (kind) {
        case TMgOperandKind::String:
            m_steps.AddOperand(kind, {}, token.substr(1, token.size() - 2));
            break;
        case TMgOperandKind::Boolean:
            m_steps.AddOperand(kind, {}, token.size() == 4 ? "TRUE" : "FALSE");
            break;
        case TMgOperandKind::FieldDot:
        case TMgOperandKind::FieldColon: {
            // The separator is the first dot or colon: a name holds neither.
            const size_t sep = token.find_first_of(".:");
            m_steps.AddOperand(kind, token.substr(0, sep), token.substr(sep + 1));
            break;
        }
        default:
            m_steps.AddOperand(kind, {}, token);
            break;
        }
    }

public:
    // An expression at the top of a tag: its outer operator is the call.
    bool topExpression(const std::string& text, TMgFunctionId& outer)
    {
        TMgExprTree tree;
        ParseExpression(text, m_ctx.DotAsColon(), tree);
        if (!direct(tree)) {
            std::vector<std::string> args;
            const std::string compiled = CompileExpression(text, m_ctx.DotAsColon());
            if (!ParseFunctionCall(m_ctx.UDFList(), compiled, args, outer))
                return false;
            compile(outer, args, 0, static_cast<TMgFunctionId>(0), 0);
            return true;
        }
        const TMgExprNode& n = tree.Nodes[static_cast<size_t>(tree.Root)];
        outer = n.Id;
        for (int i = 0; i < n.ArgCount; ++i)
            node(tree, n.Args[i], 0, n.Id, i);
        m_steps.AddCall(callStep(n.Id, n.ArgCount, 0, 0, static_cast<TMgFunctionId>(0)));
        return true;
    }

private:
    // Whether the tree compiles as its call text would: no function of the program takes an
    // operator's name, and every operand reads back from the call text as one whole argument.
    bool direct(const TMgExprTree& tree)
    {
        if (tree.Root < 0 || tree.Nodes[static_cast<size_t>(tree.Root)].Function == nullptr)
            return false;
        if (operatorNamesTaken())
            return false;
        for (const TMgExprNode& n : tree.Nodes)
            if (!n.Function && !wholeArgument(n.Token))
                return false;
        return true;
    }

    bool operatorNamesTaken()
    {
        if (m_namesTaken < 0) {
            m_namesTaken = 0;
            const TMgUDFList* udfs = m_ctx.UDFList();
            if (udfs && udfs->Count() > 0) {
                const TMgUDFCollection& functions = udfs->Functions();
                for (int i = 0; i < functions.Count() && !m_namesTaken; ++i)
                    m_namesTaken = TrimText(UpperText(functions.Items(i).Name())).rfind("SYS_", 0) == 0;
            }
        }
        return m_namesTaken > 0;
    }

    // As the argument splitter reads it: quotes closed, brackets balanced, no comma outside them.
    static bool wholeArgument(std::string_view token)
    {
        const TMgArgumentReading reading = ReadAsArgument(token);
        return reading.Single && !reading.QuoteOpen;
    }

    void checkDepth() const
    {
        if (m_depth >= kMaxNesting)
            throw EIllegalFunctionUse("Illegal function use: calls and operators nest more than "
                + std::to_string(kMaxNesting) + " deep");
    }

    void nested(const std::string& callText, std::string_view shown, int iif, TMgFunctionId parent, int index)
    {
        // Each level parses what it holds again, so depth costs its square: no letter nests this deep.
        checkDepth();
        const DepthGuard guard(m_depth);
        std::vector<std::string> args;
        TMgFunctionId id;
        if (!ParseFunctionCall(m_ctx.UDFList(), callText, args, id))
            throw EIllegalFunctionUse("Function not found: " + std::string(shown));
        compile(id, args, iif, parent, index);
    }

    static constexpr int kMaxNesting = 100;

    struct DepthGuard {
        explicit DepthGuard(int& depth)
            : m_depth(++depth)
        {
        }
        ~DepthGuard() { --m_depth; }
        int& m_depth;
    };

    TMgEvalContext& m_ctx;
    TMgStepSink& m_steps;
    int m_depth = 0;
    int m_namesTaken = -1; // unknown until an expression asks
};

class Runner
{
public:
    Runner(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
        : m_ctx(ctx)
        , m_call(call)
        , m_exprText(exprText)
        , m_room(roomOf(ctx, call))
    {
        // The room of the last run; a run inside another run of the same room starts with none.
        swapRoom();
        m_stack.clear();
        m_taken.clear();
        spareKept();
        // Made at the size the steps can take at most, once for the room: at the size of a usual
        // letter's largest call at once, so the room of a new engine does not grow call by call.
        const size_t steps = m_call.Steps.size();
        if (m_stack.capacity() < steps) {
            const size_t room = std::max<size_t>(steps, kUsualSteps);
            m_stack.reserve(room);
            m_kept.reserve(room);
            m_args.reserve(room);
            m_variables.reserve(room + 1);
        }
        if (m_spare.capacity() == 0)
            m_spare.reserve(steps + 1);
    }
    ~Runner()
    {
        m_stack.clear();
        spareKept();
        m_args.clear();
        swapRoom();
    }
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    TMgCallResult run()
    {
        TMgCallResult last;
        size_t i = 0;
        while (i < m_call.Steps.size()) {
            TMgCallStep& step = m_call.Steps[i++];
            if (step.StepKind == TMgCallStep::Kind::Operand) {
                m_stack.push_back(operand(step));
                continue;
            }
            TMgUDFArgs& args = takeArguments(step);
            last = makeResult(step.FunctionId);
            TMgArg result = asArg(last);
            CallFunction(m_ctx, step.FunctionId, args, m_exprText, result, step.ArgCount);
            pushResult(step, args, result);
            if (step.FunctionId == F::SYS_IIF_TEST) {
                if (result.Variable->GetAsBoolean())
                    m_taken.push_back(step.IifId);
                else
                    i = skip(i, F::SYS_IIF_TRUE, step.IifId);
            } else if (step.FunctionId == F::SYS_IIF_TRUE
                && std::find(m_taken.begin(), m_taken.end(), step.IifId) != m_taken.end()) {
                i = skip(i, F::SYS_IIF_FALSE, step.IifId);
            }
            keep(last);
        }
        return takeLast();
    }

    // Passes over steps from i until the marker of the IIF has been handled (or to the end when
    // marker is 0): nothing runs but the declarations and aggregate set-up.
    size_t skip(size_t i, TMgFunctionId marker, int iifId)
    {
        while (i < m_call.Steps.size()) {
            const TMgCallStep& step = m_call.Steps[i++];
            if (step.StepKind == TMgCallStep::Kind::Operand) {
                m_stack.push_back(skippedOperand(step));
                continue;
            }
            TMgUDFArgs& args = takeArguments(step);
            if (!IsUserFunction(step.FunctionId))
                PrepareFunctionVariables(m_ctx, step.FunctionId, args, m_exprText, step.ArgCount);
            if (isMarker(step.FunctionId))
                m_stack.push_back(args.empty() ? TMgArg() : args[0]);
            else if (FunctionResultKind(m_ctx.UDFList(), step.FunctionId) != TMgUDFResultType::udfrNil)
                m_stack.push_back(TMgArg()); // the value that was not computed
            if (step.FunctionId == marker && step.IifId == iifId)
                break;
        }
        return i;
    }

private:
    static constexpr size_t kUsualSteps = 16;

    static bool isMarker(TMgFunctionId id) { return id == F::SYS_IIF_TRUE || id == F::SYS_IIF_FALSE; }

    // The variables of earlier runs are taken again before new ones are made.
    TMgReportVariable* newVariable(bool local)
    {
        if (m_usedVariables < m_variables.size()) {
            TMgReportVariable* v = m_variables[m_usedVariables++].get();
            v->Reset(&m_ctx, local);
            return v;
        }
        m_variables.push_back(std::make_unique<TMgReportVariable>(&m_ctx));
        m_variables.back()->SetLocal(local);
        ++m_usedVariables;
        return m_variables.back().get();
    }

    TMgArg operand(TMgCallStep& step)
    {
        switch (step.OperandKind) {
        case TMgOperandKind::Name: {
            TMgReportVariable* v = newVariable(false);
            v->SetName(step.Name);
            return TMgArg::OfVariable(v);
        }
        case TMgOperandKind::FieldDot:
        case TMgOperandKind::FieldColon:
            return field(step);
        default:
            return TMgArg::OfVariable(literal(step));
        }
    }

    TMgReportVariable* literal(const TMgCallStep& step)
    {
        TMgReportVariable* v = newVariable(true);
        switch (step.OperandKind) {
        case TMgOperandKind::Date:
            v->SetAsDate(LiteralToDate(step.Name));
            break;
        case TMgOperandKind::Number:
            v->SetRaw(step.Name, TMgValueType::Number);
            break;
        case TMgOperandKind::Boolean:
            v->SetRaw(step.Name, TMgValueType::Boolean);
            break;
        default:
            v->SetRaw(step.Name, TMgValueType::String);
            break;
        }
        return v;
    }

    TMgArg field(TMgCallStep& step)
    {
        if (!step.Resolved) {
            int ds = -1, index = -1;
            if (!m_ctx.FindDataSetField(step.Alias, step.Name, ds, index))
                ds = index = -1;
            step.DataSetIndex = ds;
            step.FieldIndex = index;
            step.Resolved = true;
        }
        TMgDataSet* ds = step.FieldIndex >= 0 ? m_ctx.DataSet(step.DataSetIndex) : nullptr;
        TMgField* f = ds ? ds->Fields(step.FieldIndex) : nullptr;
        if (!f)
            throw EIllegalFunctionUse(
                "Illegal function use: " + std::string(m_exprText) + " - dataset field " + step.Name + " not found");
        return TMgArg::OfField(f, ds);
    }

    TMgArg skippedOperand(const TMgCallStep& step)
    {
        if (step.OperandKind == TMgOperandKind::Name) {
            TMgReportVariable* v = newVariable(false);
            v->SetName(step.Name);
            return TMgArg::OfVariable(v);
        }
        if (step.OperandKind == TMgOperandKind::FieldDot || step.OperandKind == TMgOperandKind::FieldColon)
            return TMgArg(); // not looked up while skipping
        return TMgArg::OfVariable(newVariable(true));
    }

    // The arguments of one call, valid until the next call takes its own.
    TMgUDFArgs& takeArguments(const TMgCallStep& step)
    {
        const size_t count = static_cast<size_t>(step.ArgCount);
        if (count > m_stack.size())
            throw EIOError("Undefined argument in UDF");
        TMgUDFArgs& args = m_args;
        args.assign(m_stack.end() - static_cast<std::ptrdiff_t>(count), m_stack.end());
        m_stack.resize(m_stack.size() - count);
        // NORESET as the third argument of an aggregate is a flag, not a variable.
        const bool aggregate
            = step.FunctionId == F::SUM || step.FunctionId == F::CTN || step.FunctionId == F::CTS;
        if (aggregate && count == 3 && args[2].IsVariable()
            && UpperText(TrimText(args[2].Variable->Name())) == "NORESET") {
            TMgReportVariable* flag = newVariable(true);
            flag->SetName(args[2].Variable->Name());
            flag->SetAsBoolean(false);
            args[2] = TMgArg::OfVariable(flag);
        }
        return args;
    }

    TMgCallResult makeResult(TMgFunctionId id)
    {
        TMgCallResult r;
        r.Kind = FunctionResultKind(m_ctx.UDFList(), id);
        switch (r.Kind) {
        case TMgUDFResultType::udfrNil:
            break;
        case TMgUDFResultType::udfrTMgReportVariable:
            if (!m_spare.empty()) {
                r.Value = std::move(m_spare.back());
                m_spare.pop_back();
                r.Value->Reset(&m_ctx, true);
                break;
            }
            r.Value = std::make_unique<TMgReportVariable>(&m_ctx);
            r.Value->SetLocal(true);
            break;
        case TMgUDFResultType::udfrTPicture:
            r.Picture = std::make_unique<TMgPicture>();
            break;
        case TMgUDFResultType::udfrTMemoryStream:
            r.Stream = std::make_unique<TMgMemoryStream>();
            break;
        default:
            throw EIllegalFunctionUse(
                "Result type defined in function" + FunctionName(m_ctx.UDFList(), id) + " is not supported");
        }
        return r;
    }

    static TMgArg asArg(const TMgCallResult& r)
    {
        TMgArg a;
        a.Variable = r.Value.get();
        a.Picture = r.Picture.get();
        a.Stream = r.Stream.get();
        return a;
    }

    void pushResult(const TMgCallStep& step, const TMgUDFArgs& args, const TMgArg& result)
    {
        if (isMarker(step.FunctionId))
            m_stack.push_back(args.empty() ? TMgArg() : args[0]);
        else if (!result.IsNone())
            m_stack.push_back(result);
    }

    // The result objects of inner calls live until the end of the run; the last one is handed out.
    void keep(TMgCallResult& r) { m_kept.push_back(std::move(r)); }

    // The engine's room when it shares one: the calls of an engine run one at a time, so each
    // call's first run need not make room of its own. The values handed out as results stay the
    // call's own (its short form and its callers give them back to it).
    static TMgCallRoom& roomOf(TMgEvalContext& ctx, TMgCompiledCall& call)
    {
        TMgCallRoom* shared = ctx.SharedCallRoom();
        return shared ? *shared : call.Room;
    }

    // Takes the room kept between runs, or gives it back.
    void swapRoom()
    {
        m_stack.swap(m_room.Stack);
        m_kept.swap(m_room.Kept);
        m_args.swap(m_room.Args);
        m_variables.swap(m_room.Variables);
        m_taken.swap(m_room.TakenIifs);
        m_spare.swap(m_call.Room.SpareValues);
    }

    // The values of inner results outlive no run: the next run takes them again.
    void spareKept()
    {
        for (TMgCallResult& r : m_kept)
            if (r.Value)
                m_spare.push_back(std::move(r.Value));
        m_kept.clear();
    }

    TMgCallResult takeLast()
    {
        if (m_kept.empty())
            return {};
        TMgCallResult r = std::move(m_kept.back());
        m_kept.pop_back();
        return r;
    }

    TMgEvalContext& m_ctx;
    TMgCompiledCall& m_call;
    std::string_view m_exprText;
    TMgCallRoom& m_room;
    std::vector<TMgArg> m_stack;
    std::vector<int> m_taken;
    std::vector<std::unique_ptr<TMgReportVariable>> m_variables;
    size_t m_usedVariables = 0;
    std::vector<TMgCallResult> m_kept;
    TMgUDFArgs m_args;
    std::vector<std::unique_ptr<TMgReportVariable>> m_spare;
};

} // namespace

bool CompileCall(TMgEvalContext& ctx, const std::string& callText, TMgCompiledCall& call)
{
    std::vector<std::string> args;
    TMgFunctionId id;
    if (!ParseFunctionCall(ctx.UDFList(), callText, args, id))
        return false;
    CompileParsedCall(ctx, id, args, call);
    return true;
}

void CompileParsedCall(
    TMgEvalContext& ctx, TMgFunctionId id, const std::vector<std::string>& args, TMgCompiledCall& call)
{
    call.FunctionId = id;
    call.Steps.clear();
    call.Steps.reserve(args.size() * 2 + 4); // room for a usual call's steps at once
    call.Fast.Built = TMgFastProgram::State::Unbuilt;
    call.Fast.Ops.clear();
    KeptSteps steps(call.Steps);
    CallCompiler(ctx, steps).compile(id, args, 0, static_cast<TMgFunctionId>(0), 0);
}

bool ReadSingleArgumentCall(
    const TMgUDFList* udfs, std::string_view text, TMgFunctionId& id, std::string_view& arg)
{
    // The brackets function and texts that are no call are left to the call parser.
    if (text.size() < 3 || text.front() == '(' || text.back() != ')')
        return false;
    const size_t open = text.find('(');
    if (open == std::string_view::npos || open + 1 >= text.size())
        return false;
    if (!LookupUpperFunction(udfs, TrimView(text.substr(0, open)), id) || id == F::IIF)
        return false;
    arg = text.substr(open + 1, text.size() - open - 2);
    return IsSingleArgument(arg) && FunctionMinArgs(udfs, id) <= 1 && FunctionMaxArgs(udfs, id) >= 1;
}

void CompileSingleArgumentCall(
    TMgEvalContext& ctx, TMgFunctionId id, std::string_view arg, TMgCompiledCall& call)
{
    call.FunctionId = id;
    call.Steps.clear();
    call.Steps.reserve(6);
    call.Fast.Built = TMgFastProgram::State::Unbuilt;
    call.Fast.Ops.clear();
    KeptSteps steps(call.Steps);
    CallCompiler(ctx, steps).compileSingle(id, arg);
}

void CompileSingleArgumentCall(TMgEvalContext& ctx, TMgFunctionId id, std::string_view arg, TMgStepSink& sink)
{
    CallCompiler(ctx, sink).compileSingle(id, arg);
}

bool CompileExpressionCall(TMgEvalContext& ctx, const std::string& expression, TMgCompiledCall& call)
{
    call.Steps.clear();
    call.Fast.Built = TMgFastProgram::State::Unbuilt;
    call.Fast.Ops.clear();
    TMgFunctionId outer {};
    KeptSteps steps(call.Steps);
    if (!CallCompiler(ctx, steps).topExpression(expression, outer))
        return false;
    call.FunctionId = outer;
    return true;
}

namespace
{

// The general way: the first run of a call, and every run its short form declines.
[[gnu::noinline]] void runGeneral(
    TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText, TMgCallResult& result)
{
    result = Runner(ctx, call, exprText).run();
    if (call.Fast.Built == TMgFastProgram::State::Unbuilt)
        call.Fast.Built = TMgFastProgram::State::RanOnce;
}

bool isFieldStep(const TMgCallStep& step)
{
    return step.StepKind == TMgCallStep::Kind::Operand
        && (step.OperandKind == TMgOperandKind::FieldDot || step.OperandKind == TMgOperandKind::FieldColon);
}

bool isTest(const TMgCallStep& step)
{
    return step.StepKind == TMgCallStep::Kind::Call && step.ArgCount == 1
        && (step.FunctionId == F::IF || step.FunctionId == F::ELSIF || step.FunctionId == F::WHILE);
}

bool isComparisonId(TMgFunctionId id)
{
    return id == F::SYS_EQ || id == F::SYS_NOTEQ || id == F::SYS_LT || id == F::SYS_GT || id == F::SYS_LTEQ
        || id == F::SYS_GTEQ;
}

bool isTextFunction(const TMgCallStep& step)
{
    if (step.StepKind != TMgCallStep::Kind::Call || step.IifId != 0)
        return false;
    if (step.FunctionId == F::SYS_ADD)
        return step.ArgCount == 2;
    return step.ArgCount == 1
        && (step.FunctionId == F::UPPER || step.FunctionId == F::LOWER || step.FunctionId == F::TRIM);
}

bool isTextOperand(const TMgCallStep& step)
{
    return (step.StepKind == TMgCallStep::Kind::Operand && step.OperandKind == TMgOperandKind::String)
        || isFieldStep(step);
}

bool isFieldConditionShape(std::span<const TMgCallStep> steps)
{
    return steps.size() == 2 && isFieldStep(steps[0]) && isTest(steps[1]);
}

bool isTextConditionShape(std::span<const TMgCallStep> steps)
{
    return steps.size() == 4 && steps[2].StepKind == TMgCallStep::Kind::Call && steps[2].ArgCount == 2
        && isComparisonId(steps[2].FunctionId) && isTest(steps[3]) && isTextOperand(steps[0])
        && isTextOperand(steps[1]);
}

constexpr size_t kTextRoom = 8;

bool isTextCallShape(std::span<const TMgCallStep> steps)
{
    if (steps.size() < 2 || steps.size() > 2 * kTextRoom || steps.back().StepKind != TMgCallStep::Kind::Call)
        return false;
    size_t depth = 0;
    for (const TMgCallStep& step : steps) {
        if (step.StepKind == TMgCallStep::Kind::Operand) {
            if (!isTextOperand(step) || ++depth > kTextRoom)
                return false;
            continue;
        }
        if (!isTextFunction(step) || depth < static_cast<size_t>(step.ArgCount))
            return false;
        depth -= static_cast<size_t>(step.ArgCount) - 1;
    }
    return depth == 1;
}

// IF, ELSIF or WHILE of one field, found: the truth the general way reads, without running it
// (its result passes through a variable of the report, so a false reads as the report's texts
// say). False, having done nothing, for any other call, which the general way runs and reports.
template <class FieldOf>
bool fieldCondition(TMgEvalContext& ctx, std::span<const TMgCallStep> steps, FieldOf&& fieldOf, bool& truth)
{
    if (!isFieldConditionShape(steps))
        return false;
    const TMgStepField found = fieldOf(0);
    if (!found.Field)
        return false;
    truth = BooleanReadBack(ctx, !found.DataSet->Eof() && found.Field->AsBoolean());
    return true;
}

// A text operand of a comparison where the general runner would read it as a text: a quoted text
// as written, or a text field found. False for anything else, which the general runner reads (and
// whose errors it reports).
template <class FieldOf>
bool textOperand(std::span<const TMgCallStep> steps, size_t at, FieldOf&& fieldOf, std::string_view& text,
    std::string& buffer)
{
    const TMgCallStep& step = steps[at];
    if (step.OperandKind == TMgOperandKind::String) {
        text = step.Name;
        return true;
    }
    const TMgStepField found = fieldOf(at);
    if (!found.Field || FieldValueType(found.Field->DataType()) != TMgValueType::String)
        return false;
    text = found.Field->TextView(buffer);
    return true;
}

// IF, ELSIF or WHILE of a text field compared with a quoted text or another text field, as most
// letters test a name for being empty: the truth the general way reads (the comparison's truth
// passes through variables of the report, read back once as fieldCondition reads it), without
// its variables. False, having done nothing, for any other call.
template <class FieldOf>
bool textCondition(TMgEvalContext& ctx, std::span<const TMgCallStep> steps, FieldOf&& fieldOf, bool& truth)
{
    if (!isTextConditionShape(steps))
        return false;
    // The right operand is the first step; the left is read first, as the comparison reads them.
    std::string leftBuffer, rightBuffer;
    std::string_view left, right;
    if (!textOperand(steps, 1, fieldOf, left, leftBuffer)
        || !textOperand(steps, 0, fieldOf, right, rightBuffer))
        return false;
    const int order = left.compare(right);
    truth = BooleanReadBack(
        ctx, expr::ComparisonHolds(steps[2].FunctionId, order < 0 ? -1 : (order > 0 ? 1 : 0)));
    return true;
}

// A call that only joins quoted texts and text fields and changes their case or trims them, as a
// letter writes a name: its text made as the general runner makes it (each value passes through a
// text variable, which holds it as it is). False, having read nothing, for any other call, whose
// values the general runner reads (and whose errors it reports).
template <class FieldOf>
bool joinedText(std::span<const TMgCallStep> steps, FieldOf&& fieldOf, std::string& text)
{
    if (!isTextCallShape(steps))
        return false;
    // The fields as found here, read below once every one is known to be a text.
    const TMgField* fields[2 * kTextRoom];
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!isFieldStep(steps[i]))
            continue;
        fields[i] = fieldOf(i).Field;
        if (!fields[i] || FieldValueType(fields[i]->DataType()) != TMgValueType::String)
            return false;
    }
    std::string stack[kTextRoom];
    size_t top = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const TMgCallStep& step = steps[i];
        if (step.StepKind == TMgCallStep::Kind::Operand) {
            stack[top++] = step.OperandKind == TMgOperandKind::String ? step.Name : fields[i]->AsString();
            continue;
        }
        std::string& last = stack[top - 1];
        switch (step.FunctionId) {
        case F::SYS_ADD: {
            // The right operand was pushed first: the left one is on top.
            std::string& right = stack[top - 2];
            last += right;
            right = std::move(last);
            --top;
            break;
        }
        case F::UPPER:
        case F::LOWER:
            last = expr::ChangedCase(std::move(last), step.FunctionId == F::UPPER);
            break;
        default:
            TrimInPlace(last);
            break;
        }
    }
    text = std::move(stack[0]);
    return true;
}

// joinedText into a result of its own (owner's spare values taken first), as the general runner
// makes one.
template <class FieldOf>
bool textCall(TMgEvalContext& ctx, std::span<const TMgCallStep> steps, FieldOf&& fieldOf,
    TMgCompiledCall& owner, TMgCallResult& result)
{
    std::string text;
    if (!joinedText(steps, fieldOf, text))
        return false;
    TakeResultVariable(ctx, owner, result).SetAsString(text);
    return true;
}

// The fields of a copied call, as its steps found them.
struct CopiedFields {
    TMgEvalContext& Ctx;
    const TMgCompiledCall& Call;
    TMgStepField operator()(size_t at) const { return FoundStepField(Ctx, Call.Steps[at]); }
};

// The fields of kept steps, as the run found them.
struct GivenFields {
    const TMgStepField* Fields;
    TMgStepField operator()(size_t at) const { return Fields[at]; }
};

// SUM or CTN of a field where it starts from 0 (outside scans, or on its scan's first pass): its
// variable declared where it is missing, then holding the field's addend, as the function leaves
// it after setting it to 0 and adding. False, having done nothing, where the field cannot be read
// (the function reports it).
bool startTotal(
    TMgEvalContext& ctx, TMgFunctionId id, TMgDataSet& ds, const TMgField& field, const std::string& name)
{
    double addend = 0;
    if (!ds.Eof()) {
        try {
            const double x = field.AsFloat();
            addend = id == F::SUM ? 0.0 + x : (x != 0 ? 1 : 0);
        } catch (...) {
            return false;
        }
    }
    TMgVarList& list = ctx.VarList();
    if (list.VarIndexOf(name) <= 0)
        list.AddVariable(name, 0.0);
    const int index = list.VarIndexOf(name);
    if (index <= 0)
        throw EIOError("Set variable: report variable not found: " + name);
    list.SetNumberLine(index, name, addend);
    return true;
}

// A total or count of a field into a variable, SUM(b.QTY,total), where its short form declines
// (outside scans and on the first pass of its scan, where it starts from 0): the function run on
// the two values the general runner would hand it, a field found and a variable of the name,
// without its stacks. False, having done nothing, for any other call.
template <class FieldOf>
bool fieldTotal(TMgEvalContext& ctx, TMgCompiledCall& call, FieldOf&& fieldOf, std::string_view exprText)
{
    const std::span<const TMgCallStep> steps = call.steps();
    if (call.Fast.GeneralOnly || steps.size() != 3)
        return false;
    const TMgCallStep& value = steps[0];
    const TMgCallStep& name = steps[1];
    const TMgCallStep& total = steps[2];
    if (total.StepKind != TMgCallStep::Kind::Call || total.ArgCount != 2 || total.IifId != 0
        || (total.FunctionId != F::SUM && total.FunctionId != F::CTN && total.FunctionId != F::CTS)
        || name.StepKind != TMgCallStep::Kind::Operand || name.OperandKind != TMgOperandKind::Name
        || !isFieldStep(value))
        return false;
    const TMgStepField found = fieldOf(0);
    TMgDataSet* ds = found.DataSet;
    TMgField* field = found.Field;
    if (!field)
        return false;
    if (total.FunctionId != F::CTS && (ctx.ScanLevel() == 0 || ctx.ScanFirstPass())
        && startTotal(ctx, total.FunctionId, *ds, *field, name.Name))
        return true;
    TMgReportVariable variable(&ctx);
    variable.SetName(name.Name);
    // The call's own argument room, which no run of it holds meanwhile: emptied whatever happens.
    struct Emptied {
        TMgUDFArgs& Args;
        ~Emptied() { Args.clear(); }
    } args { call.Room.Args };
    args.Args.push_back(TMgArg::OfField(field, ds));
    args.Args.push_back(TMgArg::OfVariable(&variable));
    TMgArg none;
    CallFunction(ctx, total.FunctionId, args.Args, exprText, none, 2);
    return true;
}

[[gnu::noinline]] bool testGeneral(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
{
    bool truth = false;
    if (fieldCondition(ctx, call.Steps, CopiedFields { ctx, call }, truth)) {
        if (call.Fast.Built == TMgFastProgram::State::Unbuilt)
            call.Fast.Built = TMgFastProgram::State::RanOnce;
        return truth;
    }
    TMgCallResult result;
    runGeneral(ctx, call, exprText, result);
    truth = result.Value && result.Value->GetAsBoolean();
    RecycleCallResult(call, std::move(result));
    return truth;
}

} // namespace

TMgCallResult ExecuteCall(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
{
    // A call that ran once the general way runs its short form when it has one and the values
    // fit it; the first run looks its fields up and declares its variables.
    TMgFastProgram& fast = call.Fast;
    TMgCallResult result;
    // A call of texts never has a short form: it is made before one is tried.
    if (fast.Built != TMgFastProgram::State::Ready && !fast.GeneralOnly
        && textCall(ctx, call.Steps, CopiedFields { ctx, call }, call, result)) {
        if (fast.Built == TMgFastProgram::State::Unbuilt)
            fast.Built = TMgFastProgram::State::RanOnce;
        return result;
    }
    if (fast.Built == TMgFastProgram::State::RanOnce)
        BuildFastProgram(ctx, call);
    if (fast.Built != TMgFastProgram::State::Ready || !RunFastProgram(ctx, call, result))
        runGeneral(ctx, call, exprText, result);
    return result;
}

bool ExecuteCondition(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
{
    TMgFastProgram& fast = call.Fast;
    if (fast.Built != TMgFastProgram::State::Ready) {
        // A condition of one field or of two texts never has a short form: it is answered before
        // one is tried.
        bool truth = false;
        const CopiedFields fields { ctx, call };
        if (fieldCondition(ctx, call.Steps, fields, truth)
            || (!fast.GeneralOnly && textCondition(ctx, call.Steps, fields, truth))) {
            if (fast.Built == TMgFastProgram::State::Unbuilt)
                fast.Built = TMgFastProgram::State::RanOnce;
            return truth;
        }
    }
    if (fast.Built == TMgFastProgram::State::RanOnce)
        BuildFastProgram(ctx, call);
    bool truth = false;
    if (fast.Built == TMgFastProgram::State::Ready && RunFastCondition(ctx, call, truth))
        return truth;
    return testGeneral(ctx, call, exprText);
}

void ExecuteUnwritten(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
{
    TMgFastProgram& fast = call.Fast;
    if (fast.Built == TMgFastProgram::State::RanOnce)
        BuildFastProgram(ctx, call);
    if (fast.Built == TMgFastProgram::State::Ready && RunFastUnwritten(ctx, call))
        return;
    if (fieldTotal(ctx, call, CopiedFields { ctx, call }, exprText)) {
        if (fast.Built == TMgFastProgram::State::Unbuilt)
            fast.Built = TMgFastProgram::State::RanOnce;
        return;
    }
    TMgCallResult result;
    runGeneral(ctx, call, exprText, result);
    RecycleCallResult(call, std::move(result));
}

bool RunKeptUnwritten(
    TMgEvalContext& ctx, TMgCompiledCall& call, const TMgStepField* fields, std::string_view exprText)
{
    return RunFastUnwritten(ctx, call) || fieldTotal(ctx, call, GivenFields { fields }, exprText);
}

TMgStepField FoundStepField(TMgEvalContext& ctx, const TMgCallStep& step)
{
    if (!step.Resolved || step.FieldIndex < 0 || step.DataSetIndex < 0
        || step.DataSetIndex >= ctx.DataSetCount())
        return {};
    TMgDataSet* ds = ctx.DataSet(step.DataSetIndex);
    return { ds, ds ? ds->Fields(step.FieldIndex) : nullptr, step.FieldIndex };
}

void RecycleCallResult(TMgCompiledCall& call, TMgCallResult&& result)
{
    if (result.Value)
        call.Room.SpareValues.push_back(std::move(result.Value));
}

void SkipCall(TMgEvalContext& ctx, TMgCompiledCall& call, std::string_view exprText)
{
    Runner(ctx, call, exprText).skip(0, static_cast<TMgFunctionId>(0), -1);
}

// ---- the report's defaults -------------------------------------------------------------------

uint64_t TMgEvalContext::NextFieldsEpoch()
{
    static std::atomic<uint64_t> last { 0 };
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool TMgEvalContext::FindDataSetField(
    const std::string_view& alias, const std::string_view& name, int& dataSetIndex, int& fieldIndex)
{
    dataSetIndex = DataSetIndexOfAlias(alias);
    fieldIndex = -1;
    TMgDataSet* ds = (dataSetIndex >= 0 && dataSetIndex < DataSetCount()) ? DataSet(dataSetIndex) : nullptr;
    if (!ds)
        return false;
    const int last = ds->FieldCount() - 1;
    if (name.size() >= 3 && name.front() == '(' && name.back() == ')') {
        // "(n)": the field at position n; anything else between the brackets names no field.
        const std::string digits(name.substr(1, name.size() - 2));
        if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const int n = std::stoi(digits);
        if (n > last)
            return false;
        fieldIndex = n;
        return true;
    }
    // Compared in place, A to Z without regard to case, as UpperText would compare them.
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
    auto sameName = [&](const std::string& fieldName) {
        if (fieldName.size() != name.size())
            return false;
        for (size_t k = 0; k < name.size(); ++k)
            if (upper(fieldName[k]) != upper(name[k]))
                return false;
        return true;
    };
    const std::vector<std::string>* kept = KeptFieldNames(dataSetIndex);
    if (kept && kept->size() != static_cast<size_t>(last + 1))
        kept = nullptr;
    for (int i = 0; i <= last; ++i) {
        const TMgField* field = kept ? nullptr : ds->Fields(i);
        if (kept ? sameName((*kept)[static_cast<size_t>(i)]) : field && sameName(field->FieldName())) {
            fieldIndex = i;
            return true;
        }
    }
    return false;
}

TMgDateTime TMgEvalContext::Now() const
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&t, &local);
    const auto ms
        = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)
        + EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(ms));
}

} // namespace mg
