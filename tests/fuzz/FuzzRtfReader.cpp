// The RTF reader on hostile documents, lenient as for users' files or strict as in tests
// (TSLN_FUZZ_STRICT). A broken document may only end in the reader's error.

#include "FuzzQtApp.h"

#include "platform/rtf/RtfReader.h"

#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTextDocument document;
    tsln::rtf::RtfReader reader;
#ifdef TSLN_FUZZ_STRICT
    reader.setStrict(true);
#endif
    reader.read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &document);
    return 0;
}
