// Every merged letter of the engine's golden cases is read by the program's own RTF reader in
// strict mode: what the engine writes, the preview and the printer can show.
#include "platform/rtf/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

TEST(MergedLetters, ReaderReadsEveryMergedLetterStrictly)
{
    const QDir cases(TSLN_FIXTURES_DIR "/merge");
    const QStringList names = cases.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(cases.filePath(name + "/expected.rtf"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray letter = file.readAll();

        tsln::rtf::RtfReader reader;
        reader.setStrict(true);
        QTextDocument document;
        EXPECT_TRUE(reader.read(letter, &document)) << reader.errorString().toStdString();
        EXPECT_FALSE(document.toPlainText().trimmed().isEmpty());
    }
}
