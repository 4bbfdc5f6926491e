// Value tags: single operands and compiled calls, compiled in pass 1 and run in pass 2.

#include "merge/mgrtf.h"

namespace mg {

void TMgRTF::RunNameTag()
{
    m_records.skipRecord();
}

void TMgRTF::RunLiteralTag(TMgRecordKind)
{
    m_records.skipRecord();
}

void TMgRTF::RunFieldTag()
{
    m_records.skipRecord();
}

void TMgRTF::RunCall()
{
    m_records.skipRecord();
}

} // namespace mg
