#pragma once

// User-defined functions: a program adds functions of its own to the template language by
// filling a TMgUDFList and handing it to the report. Templates call them like built-in ones,
// and a user-defined function hides a built-in function of the same name.

#include "merge/mgdataset.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mg
{

class TMgEvalContext;
class TMgReportVariable;
class TMgUDFList;

// The kind of result object a function fills (also the result kinds of built-in functions).
enum class TMgUDFResultType : uint8_t {
    udfrNil = 0,
    udfrTMgReportVariable = 1,
    udfrTPicture = 2,
    udfrTMemoryStream = 3,
};

// Result objects of the picture and stream kinds: the bytes as the function made them.
struct TMgPicture {
    std::string Bytes; // a picture file (its format is read from its header by the writer)
};
struct TMgMemoryStream {
    std::string Bytes;
};

// One argument, one operand of the evaluator: a field of one of the run's data sets, a report
// variable (holding a value, or naming a report variable), a picture or stream result, or
// nothing (a value that was not computed: the branch of IIF that was not taken).
struct TMgArg {
    TMgField* Field = nullptr;
    TMgDataSet* DataSet = nullptr; // the field's data set (its Eof matters to some functions)
    TMgReportVariable* Variable = nullptr;
    TMgPicture* Picture = nullptr;
    TMgMemoryStream* Stream = nullptr;

    bool IsField() const { return Field != nullptr; }
    bool IsVariable() const { return Variable != nullptr; }
    bool IsNone() const { return !Field && !Variable && !Picture && !Stream; }

    static TMgArg OfField(TMgField* field, TMgDataSet* dataSet)
    {
        TMgArg a;
        a.Field = field;
        a.DataSet = dataSet;
        return a;
    }
    static TMgArg OfVariable(TMgReportVariable* v)
    {
        TMgArg a;
        a.Variable = v;
        return a;
    }
};

using TMgUDFArgs = std::vector<TMgArg>;

// sender: the running report; result: the object of the function's ResultType, made and owned
// by the engine (an empty TMgArg for udfrNil). The handler sets its value and keeps no pointer.
using TMgUDFOnCalculate
    = std::function<void(TMgEvalContext& sender, const TMgUDFArgs& args, int argCount, TMgArg& result)>;

class TMgUDF
{
public:
    TMgUDFOnCalculate OnCalculate;
    TMgUDFResultType ResultType = TMgUDFResultType::udfrTMgReportVariable;

    const std::string& Name() const { return m_name; }
    // Trims the name and checks it; throws EIllegalFunctionUse "Illegal function name x" or
    // "User defined function with name x already exists" (another function of the list).
    void SetName(const std::string& name);

    uint16_t ArgMinCount() const { return m_argMin; }
    uint16_t ArgMaxCount() const { return m_argMax; }
    void SetArgMinCount(uint16_t value); // raises ArgMaxCount to it when above
    void SetArgMaxCount(uint16_t value); // lowers ArgMinCount to it when below

    // Copies handler, name (unchecked), counts and result type.
    void Assign(const TMgUDF& source);
    std::string GetDisplayName() const; // the name, or "TMgUDF" when it is empty
    int Index() const; // the position in its list

private:
    friend class TMgUDFCollection;
    explicit TMgUDF(TMgUDFList* list)
        : m_list(list)
    {
    }

    TMgUDFList* m_list;
    std::string m_name;
    uint16_t m_argMin = 0;
    uint16_t m_argMax = 0;
};

class TMgUDFCollection
{
public:
    explicit TMgUDFCollection(TMgUDFList* owner)
        : m_owner(owner)
    {
    }
    TMgUDFCollection(const TMgUDFCollection&) = delete;
    TMgUDFCollection& operator=(const TMgUDFCollection&) = delete;

    TMgUDF& Add();
    int Count() const { return static_cast<int>(m_items.size()); }
    TMgUDF& Items(int index) const; // throws std::out_of_range
    void Delete(int index);
    void Clear() { m_items.clear(); }
    void Assign(const TMgUDFCollection& source); // item by item
    TMgUDFList* Owner() const { return m_owner; }

private:
    TMgUDFList* m_owner;
    std::vector<std::unique_ptr<TMgUDF>> m_items;
};

class TMgUDFList
{
public:
    TMgUDFList()
        : m_functions(this)
    {
    }
    TMgUDFList(const TMgUDFList&) = delete;
    TMgUDFList& operator=(const TMgUDFList&) = delete;

    TMgUDFCollection& Functions() { return m_functions; }
    const TMgUDFCollection& Functions() const { return m_functions; }
    void SetFunctions(const TMgUDFCollection& value) { m_functions.Assign(value); }

    int Count() const { return m_functions.Count(); }
    // Index of the function whose trimmed name equals the trimmed name ignoring case; -1 if none.
    int FindFunction(const std::string& name) const;

    // A function with its handler in one call, as a program sets up its list.
    TMgUDF& AddFunction(const std::string& name, uint16_t argMin, uint16_t argMax,
        TMgUDFResultType resultType, TMgUDFOnCalculate onCalculate);

private:
    TMgUDFCollection m_functions;
};

} // namespace mg
