// A letter's road on a real database: a template with field tags, a condition on IsEmpty and a
// scan, merged against its view for a consumer whose name holds awkward characters, and read
// back by the program's own RTF reader.
#include "tests/letters/LettersFixture.h"

#include "letters/uPrintQueItem.h"
#include "platform/rtf/RtfReader.h"

#include <QTextDocument>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

class LetterRoad : public LettersFixture
{
protected:
    // Merges the dispute letter for the consumer named so and answers its text as read back.
    QString mergedText(const QString& first, const QString& last)
    {
        db::Statement rename(Data->DatabaseConnection(),
            QStringLiteral("UPDATE [USER] SET FIRSTNAME = ?1, LASTNAME = ?2 WHERE USERID = ?3"));
        rename.bind(1, first);
        rename.bind(2, last);
        rename.bind(3, userId);
        rename.step();
        const int letter = addLetter(QStringLiteral("Dispute Letter"),
            rtfLetter("Dear \\\\a.FIRSTNAME\\\\ \\\\a.LASTNAME\\\\,\\par\r\n"
                      "\\\\IF(IsEmpty(a.MIDDLENAME))\\\\No middle initial.\\\\ELSE\\\\Initial "
                      "\\\\a.MIDDLENAME\\\\.\\\\ENDIF\\\\\\par\r\n"
                      "Born \\\\FDTM(a.BIRTHDAY,'mm/dd/yyyy')\\\\.\\par\r\n"
                      "\\\\SCAN(a)\\\\Account: \\\\a.ACCTNAME\\\\\\par\r\n\\\\ENDSCAN\\\\Sincerely"),
            QStringLiteral("TESTDISPUTELETTER"), QStringLiteral("FIRSTNAME=Your first name"));
        auto item = TPrintQueItem::CreateForLetter(letter);
        item->Where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
        item->RcpName = QStringLiteral("Equifax");
        EXPECT_TRUE(item->Merge());
        EXPECT_TRUE(errorTexts().empty());
        EXPECT_EQ(tempFiles(), QStringList());

        QTextDocument document;
        rtf::RtfReader reader;
        reader.setStrict(true);
        EXPECT_TRUE(reader.read(item->Merged, &document)) << reader.errorString().toStdString();
        return document.toPlainText();
    }

    static QString expected(const QString& first, const QString& last)
    {
        return QStringLiteral("Dear %1 %2,\nNo middle initial.\nBorn 07/04/1980.\nAccount: First Bank\n"
                              "Account: Second Bank\nSincerely")
            .arg(first, last);
    }
};

} // namespace

TEST_F(LetterRoad, QuotesBracesAndBackslashesComeOutWhole)
{
    const QString first = QStringLiteral("Ann \"Nan\" {A}");
    const QString last = QStringLiteral("O'Brien\\Lee }{ \\par");
    EXPECT_EQ(mergedText(first, last), expected(first, last));
}

TEST_F(LetterRoad, LettersBeyondCodePage1252ComeOutWhole)
{
    const QString first = QStringLiteral("Zoë \"Renée\" {Đặng}");
    const QString last = QStringLiteral("李\\Ünal €");
    EXPECT_EQ(mergedText(first, last), expected(first, last));
}
