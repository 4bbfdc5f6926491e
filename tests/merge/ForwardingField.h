#pragma once

// A field that answers every question a field must answer from another field, and nothing more:
// the text and number shortcuts a data set may offer keep their defaults unless a test adds them.

#include "merge/mgdataset.h"

namespace mgtest
{

class ForwardingField : public mg::TMgField
{
public:
    explicit ForwardingField(const mg::TMgField& inner)
        : m_inner(inner)
    {
    }
    std::string FieldName() const override { return m_inner.FieldName(); }
    mg::TMgFieldType DataType() const override { return m_inner.DataType(); }
    bool IsNull() const override { return m_inner.IsNull(); }
    std::string AsString() const override { return m_inner.AsString(); }
    double AsFloat() const override { return m_inner.AsFloat(); }
    int64_t AsInteger() const override { return m_inner.AsInteger(); }
    bool AsBoolean() const override { return m_inner.AsBoolean(); }
    double AsDateTime() const override { return m_inner.AsDateTime(); }
    std::string AsBytes() const override { return m_inner.AsBytes(); }

protected:
    const mg::TMgField& m_inner;
};

} // namespace mgtest
