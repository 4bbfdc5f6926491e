// Inserting a whole RTF document into the output (the FRTF format function).

#include "merge/mgbasereport.h"

namespace mg {

void TMgBaseRTFReport::InsertRtfText(ByteStream& output, const std::string& rtf)
{
    output.write(rtf);
}

void TMgBaseRTFReport::InsertRtfStream(ByteStream& output, ByteStream& source)
{
    source.seek(0);
    output.copyFrom(source, source.size());
}

} // namespace mg
