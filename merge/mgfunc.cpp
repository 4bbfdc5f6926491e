/*
 * Maintains the user-defined function list. Names are trimmed, checked for valid characters and
 * kept unique (ignoring case) within the owning list, and each function's minimum argument count
 * is kept at or below its maximum. TMgUDFCollection owns each TMgUDF through a unique_ptr, and
 * each function keeps a pointer back to its list, which SetName and Index use to find the other
 * functions. AddFunction sets up a whole function in one call and removes the new entry again if
 * its name is refused.
 */
#include "merge/mgfunc.h"

#include "merge/mgconsts.h"
#include "merge/expr/mgexpr.h"

#include <stdexcept>

namespace mg
{

namespace
{

// Letters and underscores may appear anywhere and digits only after the first character, so "A1_x"
// passes while "1A" and "A-B" fail; an empty string passes.
bool isValidName(const std::string& name)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace

void TMgUDF::SetName(const std::string& name)
{
    if (name == m_name)
        return;
    const std::string trimmed = TrimText(name);
    // A function may change the spelling of its own name: only another function blocks it.
    if (m_list) {
        const int found = m_list->FindFunction(trimmed);
        if (found >= 0 && found != Index())
            throw EIllegalFunctionUse("User defined function with name " + trimmed + " already exists");
    }
    // The duplicate check runs first, so a name that is both taken and malformed reports the
    // duplicate.
    if (!trimmed.empty() && !isValidName(trimmed))
        throw EIllegalFunctionUse("Illegal function name " + trimmed);
    m_name = trimmed;
}

void TMgUDF::SetArgMinCount(uint16_t value)
{
    m_argMin = value;
    if (m_argMax < value)
        m_argMax = value;
}

void TMgUDF::SetArgMaxCount(uint16_t value)
{
    m_argMax = value;
    if (m_argMin > value)
        m_argMin = value;
}

void TMgUDF::Assign(const TMgUDF& source)
{
    OnCalculate = source.OnCalculate;
    m_name = source.m_name;
    m_argMin = source.m_argMin;
    m_argMax = source.m_argMax;
    ResultType = source.ResultType;
}

std::string TMgUDF::GetDisplayName() const
{
    return m_name.empty() ? std::string("TMgUDF") : m_name;
}

int TMgUDF::Index() const
{
    if (!m_list)
        return -1;
    const TMgUDFCollection& items = m_list->Functions();
    for (int i = 0; i < items.Count(); ++i)
        if (&items.Items(i) == this)
            return i;
    return -1;
}

TMgUDF& TMgUDFCollection::Add()
{
    m_items.push_back(std::unique_ptr<TMgUDF>(new TMgUDF(m_owner)));
    return *m_items.back();
}

TMgUDF& TMgUDFCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("TMgUDFCollection: list index out of bounds (" + std::to_string(index) + ")");
    return *m_items[index];
}

void TMgUDFCollection::Delete(int index)
{
    // This call is here only for its range check: a bad index throws std::out_of_range before
    // anything is erased.
    Items(index);
    m_items.erase(m_items.begin() + index);
}

void TMgUDFCollection::Assign(const TMgUDFCollection& source)
{
    // Without this check, clear() would destroy the very items that are about to be copied.
    if (&source == this)
        return;
    m_items.clear();
    for (const auto& item : source.m_items)
        Add().Assign(*item);
}

int TMgUDFList::FindFunction(const std::string& name) const
{
    // Both sides are trimmed and upper-cased, so " sum " finds a function named "SUM"; the first
    // match wins.
    const std::string wanted = TrimText(UpperText(name));
    for (int i = 0; i < m_functions.Count(); ++i)
        if (TrimText(UpperText(m_functions.Items(i).Name())) == wanted)
            return i;
    return -1;
}

TMgUDF& TMgUDFList::AddFunction(const std::string& name, uint16_t argMin, uint16_t argMax,
    TMgUDFResultType resultType, TMgUDFOnCalculate onCalculate)
{
    // The entry is added before it is named so that Index() finds it and SetName does not count it
    // as a rival; a refused name removes it and rethrows.
    TMgUDF& f = m_functions.Add();
    try {
        f.SetName(name);
    } catch (...) {
        m_functions.Delete(m_functions.Count() - 1);
        throw;
    }
    // Maximum first, then minimum: when argMin exceeds argMax the minimum wins, so argMin 3 and
    // argMax 1 give 3..3.
    f.SetArgMaxCount(argMax);
    f.SetArgMinCount(argMin);
    f.ResultType = resultType;
    f.OnCalculate = std::move(onCalculate);
    return f;
}

} // namespace mg
