// The shipped letters merged through the letter merge, as the wizards and the queue screen merge
// them, for a consumer with two bureaus and three disputed items: every letter goes out for
// complete data, and none goes out with a blank in its recipient's address or in one of its items.
#include "tests/letters/LettersFixture.h"

#include "letters/uPrintMerge.h"

using namespace tsln;

namespace
{

// One shipped letter merged as its caller merges it: letter id, the condition the caller builds,
// and the recipient name the refusal text quotes.
struct LetterCase {
    int letterId;
    QString where; // the condition the letter's caller builds
    QString recipient;
};

// SetUp fills every field the shipped letters read, so each merge succeeds until a test blanks one
// field, mostly inside a transaction it rolls back.
class ShippedLetterChecks : public test::LettersFixture
{
protected:
    void SetUp() override
    {
        LettersFixture::SetUp();
        // SSN and phone are filled for the user, alongside the current home address added next.
        exec(QStringLiteral("UPDATE [USER] SET SSN = '123-45-6789', PHONE = '217-555-0100' WHERE USERID = %1")
                 .arg(userId));
        insert(QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                              "VALUES (?1, 1, '12 Main St', 'Springfield', 15, '62701')"),
            { userId });
        // Every address of both bureaus is complete; the tests blank what they test.
        exec(QStringLiteral("UPDATE USERBUREAU SET DSPADDRESS = 'P.O. Box 740256', DSPCITY = 'Atlanta', "
                            "DSPSTATEID = 11, DSPZIP = '30374', RPTBUREAUNAME = 'Equifax', "
                            "RPTADDRESS = 'P.O. Box 740241', RPTCITY = 'Atlanta', RPTSTATEID = 11, "
                            "RPTZIP = '30374', PSTBUREAUNAME = 'Equifax', PSTADDRESS = 'P.O. Box 740256', "
                            "PSTCITY = 'Atlanta', PSTSTATEID = 11, PSTZIP = '30374', FEE = 10"));
        // A second bureau with only its dispute address, so the third disputed item sits at
        // another bureau than the first two.
        secondBureauId = insert(
            QStringLiteral("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME, DSPADDRESS, DSPCITY, DSPSTATEID, "
                           "DSPZIP) VALUES (?1, 'Experian', 'P.O. Box 4500', 'Allen', 44, '75013')"),
            { userId });
        // The fixture's two disputed items get the account numbers, reasons and statements the
        // queue letters list.
        exec(QStringLiteral("UPDATE USERDISPUTEITEM SET ACCTNO = 'FB-1', REASONLONG = 'Never late.', "
                            "CONSUMERSTATEMENT = 'Paid on time.' WHERE ACCTNAME = 'First Bank'"));
        exec(QStringLiteral("UPDATE USERDISPUTEITEM SET ACCTNO = 'SB-2', REASONLONG = 'Not mine.', "
                            "CONSUMERSTATEMENT = 'Never opened.' WHERE ACCTNAME = 'Second Bank'"));
        // A third disputed item at the second bureau.
        insert(
            QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME, ACCTNO, REASONLONG, "
                           "CONSUMERSTATEMENT) VALUES (?1, ?2, 'Third Card', 'TC-3', 'Closed.', 'Closed.')"),
            { userId, secondBureauId });
        // Each queue letter waits for every disputed item, at its own bureau.
        exec(QStringLiteral("INSERT INTO PRINTDISPS SELECT Q.LETTERID, D.USERBUREAUID, D.USERDISPUTEITEMID, "
                            "Q.QUEUEID, 0 FROM QUEUELETTERS Q, USERDISPUTEITEM D"));
        // The creditor's full address feeds letters 1 to 6, which go to the creditor.
        const int creditor = insert(
            QStringLiteral("INSERT INTO USERCREDITOR (USERID, NAME, ADDRESS, CITY, STATEID, ZIP, ACCNODESCR) "
                           "VALUES (?1, 'Acme Bank', '1 Bank Plaza', 'Chicago', 15, '60601', 'AC-77')"),
            { userId });
        // The communication row ties the creditor to letter 1 and gives the amounts, installments
        // and reason the creditor letters print.
        insert(QStringLiteral(
                   "INSERT INTO USERCREDITORCOMM (USERID, USERCREDITORID, LETTERID, DEBTTOTAL, OFFERPCT, "
                   "OFFERAMOUNT, PAYMENTAMT, INSTALLMENTS, LASTBILLDATE, CHARGEAMT, RQSTREASON1) VALUES "
                   "(?1, ?2, 1, 1000, 40, 400, 100, 4, '2026-02-14 00:00:00', 89.95, 'I lost my job.')"),
            { userId, creditor });
        // Two positive accounts, both named in letter 12's condition below.
        firstAccount = insert(
            QStringLiteral(
                "INSERT INTO USERPOSITIVEACCT (USERID, NAME, ADDRESS, CITY, STATEID, ZIP, ACCTNO, "
                "ACCTTYPEID) VALUES (?1, 'Rent Co', '5 Tower Rd', 'Peoria', 15, '61602', 'PA-4', 8)"),
            { userId });
        secondAccount
            = insert(QStringLiteral(
                         "INSERT INTO USERPOSITIVEACCT (USERID, NAME, ADDRESS, CITY, STATEID, ZIP, ACCTNO, "
                         "ACCTTYPEID) VALUES (?1, 'Phone Co', '6 Elm St', 'Peoria', 15, '61602', 'PA-9', 6)"),
                { userId });
    }

    // Each letter to the first bureau (or the creditor), as its caller merges it.
    std::vector<LetterCase> letters() const
    {
        // Letters 1 to 6 go to the creditor with an empty condition; 7 to 11 are queue letters,
        // filtered by bureau and letter id; 12 names both positive accounts; 13 to 15 filter by
        // bureau only.
        std::vector<LetterCase> cases;
        for (int id = 1; id <= 6; ++id)
            cases.push_back({ id, QString(), QStringLiteral("Acme Bank") });
        for (int id = 7; id <= 11; ++id)
            cases.push_back({ id, QStringLiteral("USERBUREAUID=%1 AND LETTERID=%2").arg(userBureauId).arg(id),
                "Equifax" });
        cases.push_back({ 12,
            QStringLiteral("UserPAccountId in (%1,%2) and UserBureauId=%3")
                .arg(firstAccount)
                .arg(secondAccount)
                .arg(userBureauId),
            "Equifax" });
        for (int id = 13; id <= 15; ++id)
            cases.push_back({ id, QStringLiteral("UserBureauId=%1").arg(userBureauId), "Equifax" });
        return cases;
    }

    // Builds the whole expected warning: the letter's title from LETTER, " for ", the recipient, a
    // fixed sentence, then each missing field on its own line, all joined by CRLF.
    QString refusal(const LetterCase& letter, const QStringList& missing)
    {
        return text(QStringLiteral("SELECT TITLE FROM LETTER WHERE LETTERID = %1").arg(letter.letterId))
            + QStringLiteral(" for ") + letter.recipient
            + QStringLiteral(" cannot be completed due to the following missing information:\r\n")
            + missing.join(QStringLiteral("\r\n"));
    }

    QByteArray merge(const LetterCase& letter)
    {
        QByteArray merged;
        // MergeLetter fills merged on success; a refused letter leaves it empty and puts a warning
        // in messages.
        MergeLetter(letter.letterId, letter.where, letter.recipient, merged);
        return merged;
    }

    int secondBureauId = 0;
    int firstAccount = 0;
    int secondAccount = 0;
};

TEST_F(ShippedLetterChecks, EveryLetterGoesOutForACompleteConsumer)
{
    for (const LetterCase& letter : letters()) {
        SCOPED_TRACE("letter " + std::to_string(letter.letterId));
        messages.clear();
        EXPECT_FALSE(merge(letter).isEmpty());
        // The streamed text is only built when the check fails, that is when messages holds at
        // least one entry, so front() has an element to read.
        EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
    }
}

// The recipient's city and ZIP code blank: the letter would print the line ", GA ". Letter 14
// goes to the central request service, whose address it holds itself.
TEST_F(ShippedLetterChecks, ALetterWhoseRecipientLacksCityAndZipIsRefusedNamingThem)
{
    // A range of letter ids, the SQL that blanks the recipient's city and ZIP, and the fields the
    // warning lists, city before ZIP; an empty list means the letter goes out.
    struct Blank {
        int firstId, lastId;
        QString sql;
        QStringList missing; // empty: the letter goes out
    };
    // NULL, '' and a single space all count as blank: the ranges mix them, and letter 12 uses a
    // space for the city.
    const Blank blanks[] = {
        { 1, 6, QStringLiteral("UPDATE USERCREDITOR SET CITY = NULL, ZIP = ''"),
            { "The city of the creditor's address", "The ZIP code of the creditor's address" } },
        { 7, 11, QStringLiteral("UPDATE USERBUREAU SET DSPCITY = '', DSPZIP = NULL"),
            { "The city of the bureau's dispute address", "The ZIP code of the bureau's dispute address" } },
        { 12, 12, QStringLiteral("UPDATE USERBUREAU SET PSTCITY = ' ', PSTZIP = NULL"),
            { "The city of the bureau's address for account information",
                "The ZIP code of the bureau's address for account information" } },
        { 13, 15, QStringLiteral("UPDATE USERBUREAU SET RPTCITY = NULL, RPTZIP = NULL"),
            { "The city of the bureau's report request address",
                "The ZIP code of the bureau's report request address" } },
    };
    for (const Blank& blank : blanks) {
        // Each blank runs in a transaction rolled back at the end, so the next range sees complete
        // addresses again.
        exec(QStringLiteral("BEGIN"));
        exec(blank.sql);
        for (const LetterCase& letter : letters()) {
            if (letter.letterId < blank.firstId || letter.letterId > blank.lastId)
                continue;
            SCOPED_TRACE("letter " + std::to_string(letter.letterId));
            messages.clear();
            const QByteArray merged = merge(letter);
            // Letter 14 holds its recipient's address itself, so blanking the report request
            // address leaves it to go out with no message.
            if (letter.letterId == 14) {
                EXPECT_FALSE(merged.isEmpty());
                EXPECT_TRUE(messages.empty());
                continue;
            }
            // Every other letter in the range is refused: empty result and exactly one warning
            // naming both fields.
            EXPECT_TRUE(merged.isEmpty());
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(messages[0].text, refusal(letter, blank.missing));
        }
        exec(QStringLiteral("ROLLBACK"));
    }
}

// The letters that list disputed items print a row for each: a second item without its text
// would go out as a blank cell. The warning names the item.
TEST_F(ShippedLetterChecks, AQueueLetterWhoseSecondItemLacksItsTextIsRefusedNamingTheItem)
{
    const struct {
        int letterId;
        const char* column;
        const char* missing;
    } cases[] = {
        { 7, "REASONLONG", "Why the information of a disputed item is wrong (item 2: Second Bank SB-2)" },
        { 8, "REASONLONG", "Why the information of a disputed item is wrong (item 2: Second Bank SB-2)" },
        { 9, "REASONLONG", "Why the information of a disputed item is wrong (item 2: Second Bank SB-2)" },
        { 10, "REASONLONG", "Why the information of a disputed item is wrong (item 2: Second Bank SB-2)" },
        { 11, "CONSUMERSTATEMENT", "Your statement on a disputed item (item 2: Second Bank SB-2)" },
        { 7, "ACCTNO", "The account number of a disputed item (item 2: Second Bank)" },
    };
    // Each case blanks one column of the second item only; the first and third items stay
    // complete, so the warning must single out item 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("letter ") + std::to_string(c.letterId) + " " + c.column);
        exec(QStringLiteral("BEGIN"));
        // '' rather than NULL: an empty string counts as missing too.
        exec(QStringLiteral("UPDATE USERDISPUTEITEM SET %1 = '' WHERE ACCTNAME = 'Second Bank'")
                 .arg(QLatin1String(c.column)));
        messages.clear();
        // The condition is the one the queue builds, with bureau and letter id.
        const LetterCase letter = { c.letterId,
            QStringLiteral("USERBUREAUID=%1 AND LETTERID=%2").arg(userBureauId).arg(c.letterId),
            QStringLiteral("Equifax") };
        EXPECT_TRUE(merge(letter).isEmpty());
        ASSERT_EQ(messages.size(), 1u);
        // The item is named by its place, account name and account number; when the blanked column
        // is the account number itself, the name stands alone.
        EXPECT_EQ(messages[0].text, refusal(letter, { QString::fromUtf8(c.missing) }));
        exec(QStringLiteral("ROLLBACK"));
    }
}

// Neither item has its text: said once, as for any field the letter lacks.
TEST_F(ShippedLetterChecks, AFieldThatNoItemHasIsListedOnce)
{
    // Every item lacks the reason, so the warning lists the field once without naming any item.
    exec(QStringLiteral("UPDATE USERDISPUTEITEM SET REASONLONG = NULL"));
    const LetterCase letter = { 7, QStringLiteral("USERBUREAUID=%1 AND LETTERID=7").arg(userBureauId),
        QStringLiteral("Equifax") };
    EXPECT_TRUE(merge(letter).isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, refusal(letter, { "Why the information of a disputed item is wrong" }));
}

} // namespace
