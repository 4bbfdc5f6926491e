// Read, write, read again: whatever the lenient reader made of a document, the writer's bytes
// must read back strictly with the same text and the same number of pictures.

#include "FuzzQtApp.h"

#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QTextBlock>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{

// Adds each image fragment's length rather than one per fragment, so a fragment that holds several
// image characters counts every one of them.
int pictureCount(const QTextDocument& document)
{
    int count = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                count += it.fragment().length();
    return count;
}

// Both sides go to stderr before abort, so libFuzzer keeps the input and the log shows what
// differed.
[[noreturn]] void fail(const char* what, const QString& first, const QString& second)
{
    std::fprintf(
        stderr, "round trip: %s\nfirst:  %s\nsecond: %s\n", what, qPrintable(first), qPrintable(second));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QTextDocument first;
    tsln::rtf::RtfReader lenient;
    // The lenient result is ignored: whatever document it built is what gets written.
    lenient.read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &first);

    const QByteArray written = tsln::rtf::RtfWriter().write(first);
    QTextDocument second;
    tsln::rtf::RtfReader strict;
    strict.setStrict(true);
    // The writer's bytes must pass the strict reader, and its error comes out with the written
    // bytes.
    if (!strict.read(written, &second))
        fail("the written document does not read back", strict.errorString(), QString::fromLatin1(written));
    if (first.toPlainText() != second.toPlainText())
        fail("the text changed", first.toPlainText(), second.toPlainText());
    // Lost or extra pictures count as a fault even when the plain text matches.
    if (pictureCount(first) != pictureCount(second))
        fail("pictures were lost or added", QString::number(pictureCount(first)),
            QString::number(pictureCount(second)));
    return 0;
}
