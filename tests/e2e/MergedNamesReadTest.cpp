// Names in every alphabet, merged from UTF-8 data into a letter and read back by the program's
// own RTF reader: what the preview and the printer show is exactly what the database holds.
#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"
#include "platform/rtf/RtfReader.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <fstream>

#include <gtest/gtest.h>

// Six names go into a one-column data set, a template scans it with one paragraph per name, and
// the merge runs with charset values 0 and 1; both runs must read back the names exactly and in
// order.
TEST(MergedNames, EveryAlphabetReadsBackExactly)
{
    const QString names[] = {
        QStringLiteral("Ren\u00e9e O'Brien-Fran\u00e7ois"), // Latin, code page 1252
        QStringLiteral("Pawe\u0142 \u0141ukasz \u017b\u00f3\u0142kiewski"), // Polish
        QStringLiteral("Nguy\u1ec5n Th\u1ecb Minh Khai"), // Vietnamese
        QStringLiteral("\u0393\u03b9\u03ce\u03c1\u03b3\u03bf\u03c2 "
                       "\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5\u03bb\u03bf\u03c2"), // Greek
        QStringLiteral("\u0418\u0432\u0430\u043d \u0429\u0451\u0433\u043e\u043b\u0435\u0432"), // Cyrillic
        QStringLiteral("\u674e\u5c0f\u9f99"), // Chinese
    };
    // toStdString gives UTF-8, so the data set holds every name as UTF-8 bytes.
    mg::TMgMemDataSet people("PEOPLE", { { "NAME", mg::TMgFieldType::ftString } });
    for (const QString& name : names)
        people.AppendRow({ name.toStdString() });

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string templateName = dir.filePath("names.rtf").toStdString();
    // The template is written in binary mode and declares code page 1252, and only the first name
    // fits wholly within that code page.
    std::ofstream(templateName, std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n"
           "\\pard\\f0\\fs20 \\\\SCAN(a)\\\\\\par\n\\\\a.NAME\\\\\\par\n\\\\ENDSCAN\\\\\\par\n}";
    for (const uint8_t charset : { uint8_t { 0 }, uint8_t { 1 } }) {
        SCOPED_TRACE(charset);
        mg::TMgRTF rtf;
        rtf.SetCharset(charset);
        rtf.SetInFile(templateName);
        mg::MemoryStream out;
        rtf.ExecuteToStream({ &people }, out);

        tsln::rtf::RtfReader reader;
        reader.setStrict(true);
        QTextDocument document;
        ASSERT_TRUE(reader.read(QByteArray::fromStdString(out.data()), &document))
            << reader.errorString().toStdString();
        // When the plain text holds no U+2029, the split gives a single piece, and the text is
        // split at newlines instead.
        QStringList lines = document.toPlainText().split(QChar::ParagraphSeparator);
        if (lines.size() == 1)
            lines = document.toPlainText().split('\n');
        // The template's own paragraph breaks around the scan tags leave empty lines, and removing
        // them leaves one line for each name.
        lines.removeAll(QString());
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(std::size(names)))
            << document.toPlainText().toStdString();
        for (size_t i = 0; i < std::size(names); ++i)
            EXPECT_EQ(lines[static_cast<qsizetype>(i)], names[i]);
    }
}
