// Every merged letter of the engine's golden cases is read by the program's own RTF reader in
// strict mode: what the engine writes, the preview and the printer can show.
#include "merge/output/mghyperlink.h"
#include "platform/rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

// Every folder under the merge fixtures that holds an expected.rtf must read in strict mode and
// give some text that is not only white space.
TEST(MergedLetters, ReaderReadsEveryMergedLetterStrictly)
{
    const QDir cases(TSLN_FIXTURES_DIR "/merge");
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // A missing or empty fixtures folder gives no names, and without this check the loop would
    // pass without reading a single letter.
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        QFile file(cases.filePath(name + "/expected.rtf"));
        if (!file.exists())
            continue; // a folder of picture samples, not a letter
        // The trace tags any failure below with the case folder's name, so a bad letter can be
        // found among the many cases.
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray letter = file.readAll();

        tsln::rtf::RtfReader reader;
        reader.setStrict(true);
        QTextDocument document;
        EXPECT_TRUE(reader.read(letter, &document)) << reader.errorString().toStdString();
        // Text is trimmed first, so a letter that reads cleanly but holds only blank paragraphs
        // still fails.
        EXPECT_FALSE(document.toPlainText().trimmed().isEmpty());
    }
}

// Each address becomes a field with the label Click, wrapped in a minimal document, and the reader
// must give the same address back as the anchor, even with an ampersand, quotes or backslashes in
// it.
TEST(MergedLetters, HyperlinkAddressesSurviveTheTripThroughTheReader)
{
    const char* addresses[] = {
        "https://example.org/a?b=1&c=2",
        "https://example.org/say \"hi\"",
        "file://server\\share\\",
    };
    for (const char* address : addresses) {
        SCOPED_TRACE(address);
        const std::string rtf = "{\\rtf1\\ansi " + mg::HyperlinkField(std::string(address) + "|Click", 0) + "}";
        QTextDocument document;
        tsln::rtf::RtfReader reader;
        ASSERT_TRUE(reader.read(QByteArray::fromStdString(rtf), &document));
        QString href;
        // The outer loop stops after the first block in which an anchor turns up; within that
        // block a later anchor replaces an earlier one.
        for (QTextBlock block = document.begin(); block.isValid() && href.isEmpty(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor())
                    href = it.fragment().charFormat().anchorHref();
        EXPECT_EQ(href, QString::fromLatin1(address));
        EXPECT_EQ(document.toPlainText(), "Click");
    }
}
