/*
 * Checks that each of the shipped letter templates 1 to 15 merges a consumer's data exactly and
 * stays readable by other word processors. The ShippedLetters fixture builds a new database in a
 * temporary folder, and seed stores one consumer there. merge loads a letter, copies the rows of
 * its data set that match conditionOf, and runs mergeTemplate. The merged RTF is read into a
 * QTextDocument and checked for each expected value, unresolved tags, 7-bit well-formed RTF, an
 * unchanged round trip and a single page; some tests hand the files to LibreOffice.
 * ShippedLettersInTheEditor opens each letter in the rich-text editor, saves it unchanged, and
 * compares its structure and its merge.
 */
#include "tests/letters/LetterMergeSupport.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/platform/rtf/DocProbe.h"
#include "tests/support/TempFolder.h"

#include "merge/mgmemdataset.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseLoader.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "core/data/uTSLNObjects.h"
#include "letters/uRichEdit.h"
#include "platform/rtf/PageLayout.h"
#include "platform/rtf/RtfLexer.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsln::test
{
namespace
{

// Everything a consumer typed that reaches a letter. Each value must come out of the merge
// exactly as it went in.
struct Consumer {
    // The two Consumer constants below are filled by position, so the order of these fields is
    // part of their meaning: inserting a field shifts every later value into the wrong member.
    std::string first, middle, last;
    std::string address, city, zip;
    std::string prevAddress, prevCity;
    std::string ssn;
    std::string bureau;
    std::string account1, number1, reason1, statement1;
    std::string account2, number2, reason2, statement2;
    std::string creditor, creditorNumber, creditorReason1, creditorReason2;
    std::string posAccount1, posAccount2;

    std::string fullName() const { return first + " " + middle + " " + last; }
    std::vector<std::string> all() const
    {
        // The full name comes first, so checkEveryLetter removes the joined name as a whole before
        // removing its parts one by one.
        return { fullName(), first, middle, last, address, city, zip, prevAddress, prevCity, ssn, bureau,
            account1, number1, reason1, statement1, account2, number2, reason2, statement2, creditor,
            creditorNumber, creditorReason1, creditorReason2, posAccount1, posAccount2 };
    }
};

// Quotes, braces and backslashes: what RTF and the tag language give a meaning of their own.
const Consumer kAwkwardAscii {
    "Jo \"JJ\"",
    "Q.",
    "O'Brien {Jr} \\ Smith",
    "12 \"B\" Main St {Apt 3}",
    "Back\\slash City",
    "62701-1234",
    "9 Old Rd \\ Unit {2}",
    "Oldtown \"East\"",
    "123-45-6789",
    "Bureau {Dispute} \"Center\"",
    "Acme {Card} \"Plus\"",
    "4417-12\\A",
    "Not mine: the \"Gold\" card {ref 7} \\ I never opened it.",
    "I dispute this \"Acme\" account {still}.",
    "Bank\\One",
    "{99}",
    "Balance {wrong} \\ \"paid\" in 2019.",
    "Paid in full \\ see {receipt}.",
    "First \"Credit\" {Union}",
    "77-\\{X}",
    "I lost my job {March} \\ \"temporarily\".",
    "Medical bills \\ {hospital} \"ER\".",
    "Phone {Co} \"Mobile\"",
    "Rent\\Landlord",
};

// Letters of code page 1252 (ë, –, “ ”, €) and beyond it (Ł, Ż, Ω, 日本), next to the same
// characters RTF gives a meaning to.
const Consumer kBeyondCp1252 {
    "Zoë",
    "Ł.",
    "Kowalska-Ωmega {\\}",
    "ul. Żółta 7 – “B”",
    "Łódź",
    "90-001",
    "Stare Miasto 1",
    "Kraków",
    "987-65-4321",
    "Bureau Ω",
    "Ωmega Bank €",
    "ŁZ-77",
    "Nie moje: 日本 card – “never” opened {ref} \\ €5.",
    "Statement with Ω and 日本 {x}.",
    "Żabka",
    "Ż-1",
    "Balance is € wrong – Ł.",
    "Paid: Ω {receipt} \\.",
    "Creditor Ω “Ltd”",
    "Ω-123",
    "Straciłam pracę – Łódź {2024}.",
    "Rachunki 日本 \\ €.",
    "Phone Ω",
    "Rent Ł",
};

// Binds values[i] by name to :Pi, so the SQL must name its parameters P0, P1, … in the order of
// values; with no values the statement runs as written. Consumer text only enters the database
// through these parameters, so quotes, braces and backslashes arrive unchanged.
void exec(db::Connection& connection, const QString& sql, const std::vector<std::string>& values = {})
{
    db::Query query(&connection);
    query.SetSQL({ sql });
    for (size_t i = 0; i < values.size(); ++i)
        query.ParamByName(QStringLiteral("P%1").arg(i))->SetAsString(QString::fromStdString(values[i]));
    query.ExecSQL();
}

// User 1 with a current and a previous address, bureau 1 with two disputes waiting for every
// letter of the queues, a creditor with the wizard's answers, two positive accounts and the
// report order's fee and forms of identification.
void seed(db::Connection& connection, const Consumer& c, bool withCurrentAddress = true)
{
    exec(connection, QStringLiteral("INSERT INTO [USER] (USERID, FIRSTNAME, MIDDLENAME, LASTNAME, BDATE, SSN, PHONE) "
                        "VALUES (1, :P0, :P1, :P2, '1980-07-04 00:00:00', :P3, '217-555-0100')"),
        { c.first, c.middle, c.last, c.ssn });
    // With withCurrentAddress false the user has only the previous address.
    if (withCurrentAddress)
        exec(connection, QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                            "VALUES (1, 1, :P0, :P1, 15, :P2)"),
            { c.address, c.city, c.zip });
    // The previous address has a fixed zip, '62702', that is not a Consumer field, so shownBy
    // never looks for it.
    exec(connection, QStringLiteral("INSERT INTO USERADDRESS (USERID, ISPREVIOUS, ADDRESS, CITY, STATEID, ZIP) "
                        "VALUES (1, 1, :P0, :P1, 15, '62702')"),
        { c.prevAddress, c.prevCity });
    // One bound value, :P0, fills the dispute, report and post bureau names, so each of the three
    // names shows the consumer's bureau text.
    exec(connection,
        QStringLiteral(
            "INSERT INTO USERBUREAU (USERBUREAUID, USERID, BUREAUID, DSPBUREAUNAME, DSPADDRESS, DSPCITY, "
            "DSPSTATEID, DSPZIP, RPTBUREAUNAME, RPTADDRESS, RPTCITY, RPTSTATEID, RPTZIP, PSTBUREAUNAME, "
            "PSTADDRESS, PSTCITY, PSTSTATEID, PSTZIP, FEE, FIRSTFORMID, SECONDFORMID) VALUES "
            "(1, 1, 2, :P0, 'P.O. Box 4500', 'Allen', 44, '75013', :P0, 'P.O. Box 2002', 'Allen', 44, "
            "'75013', :P0, 'P.O. Box 4500', 'Allen', 44, '75013', 10, 1, 5)"),
        { c.bureau });
    // Two dispute items, 1 and 2, on bureau 1 in report sections 2 and 3; letters 7 to 10 must
    // show both reasons and letter 11 must show both statements.
    exec(connection, QStringLiteral(
             "INSERT INTO USERDISPUTEITEM (USERDISPUTEITEMID, USERID, USERBUREAUID, REPORTSECTIONID, "
             "ACCTNAME, ACCTNO, REASONLONG, CONSUMERSTATEMENT, DATEENTERED) VALUES "
             "(1, 1, 1, 2, :P0, :P1, :P2, :P3, '2026-01-05 10:00:00'), "
             "(2, 1, 1, 3, :P4, :P5, :P6, :P7, '2026-01-05 10:00:00')"),
        { c.account1, c.number1, c.reason1, c.statement1, c.account2, c.number2, c.reason2,
            c.statement2 });
    // Pairs print queue with letter: {2, 7} becomes (7, 1, 1, 2, 0), (7, 1, 2, 2, 0), queueing
    // both dispute items for letter 7, and likewise up to queue 6 and letter 11. These are the
    // rows that conditionOf filters by LETTERID.
    for (const auto& [queue, letter] :
        std::map<int, int> { { 2, 7 }, { 3, 8 }, { 4, 9 }, { 5, 10 }, { 6, 11 } })
        exec(connection, QStringLiteral("INSERT INTO PRINTDISPS VALUES (%1, 1, 1, %2, 0), (%1, 1, 2, %2, 0)")
                 .arg(letter)
                 .arg(queue));
    // The creditor that letters 1 to 6 address; its account-number description is the consumer's
    // creditorNumber.
    exec(connection, QStringLiteral(
             "INSERT INTO USERCREDITOR (USERCREDITORID, USERID, NAME, ADDRESS, CITY, STATEID, ZIP, "
             "CONTACTNAME, ACCNODESCR) VALUES (1, 1, :P0, '1 Bank Plaza', 'Chicago', 15, '60601', "
             "'Billing Department', :P1)"),
        { c.creditor, c.creditorNumber });
    // The wizard's single row that the creditor letters read without a condition.
    // FiguresAndDatesReadAsAPersonWritesThem relies on its figures: OFFERPCT 35 and a last bill
    // date that prints as February 14, 2026.
    exec(connection, QStringLiteral(
             "INSERT INTO USERCREDITORCOMM (USERID, USERCREDITORID, LETTERID, DEBTTOTAL, OFFERPCT, "
             "OFFERAMOUNT, PAYMENTAMT, INSTALLMENTS, LASTBILLDATE, CHARGEAMT, RQSTREASON1, RQSTREASON2) "
             "VALUES (1, 1, 1, 1000, 35, 350, 116.67, 3, '2026-02-14 00:00:00', 89.95, :P0, :P1)"),
        { c.creditorReason1, c.creditorReason2 });
    // Accounts 4 and 9 carry the consumer's names. Account 10 exists only to be left out by letter
    // 12's filter "in (4,9)".
    exec(connection, QStringLiteral(
             "INSERT INTO USERPOSITIVEACCT (USERPACCOUNTID, USERID, NAME, ADDRESS, CITY, STATEID, ZIP, "
             "ACCTNO, ACCTTYPEID) VALUES (4, 1, :P0, '5 Tower Rd', 'Peoria', 15, '61602', 'PA-4', 8), "
             "(9, 1, :P1, '6 Elm St', 'Peoria', 15, '61602', 'PA-9', 6), "
             "(10, 1, 'Not Chosen Bank', '', '', 15, '', 'PA-10', 1)"),
        { c.posAccount1, c.posAccount2 });
}


// The condition each letter's caller builds.
QString conditionOf(int letterId)
{
    // conditionOf(9) gives "USERBUREAUID=1 AND LETTERID=9", which picks the two PRINTDISPS rows
    // that seed queued for letter 9.
    if (letterId >= 7 && letterId <= 11)
        return QStringLiteral("USERBUREAUID=1 AND LETTERID=%1").arg(letterId);
    if (letterId == 12)
        return QStringLiteral("UserPAccountId in (4,9) and UserBureauId=1");
    // Letters 13 and up read only the bureau row; ids 1 to 6 fall through to the empty condition.
    if (letterId >= 13)
        return QStringLiteral("UserBureauId=1");
    return {}; // the creditor letters read the wizard's one row
}

// Runs LibreOffice on files in one go: converted to the format given, into the folder given.
void convertWithOffice(const QString& profile, const QString& format, const QString& outDir, const QStringList& files)
{
    // Looks for soffice on the PATH. When it is missing, the ASSERT returns from this helper only,
    // and the caller then fails on output files that do not exist.
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice (scripts/deps.sh installs it) reads the letters here";
    QProcess convert;
    // All files go through one process. Its profile directory sits inside the test's temporary
    // folder, so the conversion does not use the user's own LibreOffice installation.
    convert.start(office,
        QStringList { QStringLiteral("-env:UserInstallation=file://") + profile, QStringLiteral("--headless"),
            QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir }
            + files);
    // Waits up to three minutes. The exit code is not read; a file that was not converted shows up
    // when the caller opens the output.
    ASSERT_TRUE(convert.waitForFinished(180000)) << "LibreOffice did not finish";
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // Returns an empty array when the file cannot be opened, and callers take that to mean the
    // conversion produced nothing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ShippedLetters : public ::testing::Test
{
protected:
    // Each test builds its own database from resources/db in its own temporary folder, so rows
    // seeded or changed by one test never reach another.
    void SetUp() override
    {
        const QString path = m_folder.file(QStringLiteral("TSLN.MDB"));
        db::createDatabase(path, QStringLiteral(TSLN_SOURCE_DIR "/resources/db"));
        m_connection = db::Connection::openExisting(path);
    }

    void exec(const QString& sql, const std::vector<std::string>& values = {})
    {
        test::exec(*m_connection, sql, values);
    }
    void seed(const Consumer& c, bool withCurrentAddress = true) { test::seed(*m_connection, c, withCurrentAddress); }

    // What of the consumer's data each letter must show.
    static std::vector<std::string> shownBy(int letterId, const Consumer& c)
    {
        std::vector<std::string> shown { c.fullName(), c.address, c.city, c.zip };
        auto add = [&shown](std::initializer_list<std::string> more) { shown.insert(shown.end(), more); };
        if (letterId <= 6)
            add({ c.creditor, c.creditorNumber });
        if (letterId == 1 || letterId == 3 || letterId == 5)
            add({ c.creditorReason1, c.creditorReason2 });
        if (letterId >= 7 && letterId <= 15)
            add({ c.ssn, c.bureau, c.prevAddress, c.prevCity });
        if (letterId >= 7 && letterId <= 11)
            add({ c.account1, c.number1, c.account2, c.number2 });
        if (letterId >= 7 && letterId <= 10)
            add({ c.reason1, c.reason2 });
        if (letterId == 11)
            add({ c.statement1, c.statement2 });
        if (letterId == 12)
            add({ c.posAccount1, c.posAccount2 });
        return shown;
    }

    // Merges using the temporary folder as its working path. Failures surface as exceptions, which
    // checkEveryLetter catches.
    QByteArray merge(int letterId)
    {
        const ShippedLetter letter = loadLetter(*m_connection, letterId);
        const auto view = copyViewRows(*m_connection, letter.dataSet, conditionOf(letterId));
        return mergeTemplate(letter.body, *view->data, m_folder.path());
    }

    // Seeds once and checks all fifteen letters. A merge that throws is recorded, and the loop
    // goes on, so one broken letter does not hide the state of the others.
    void checkEveryLetter(const Consumer& consumer)
    {
        seed(consumer);
        for (int id = 1; id <= 15; ++id) {
            SCOPED_TRACE("letter " + std::to_string(id));
            QByteArray merged;
            try {
                merged = merge(id);
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the merge failed: " << e.what();
                continue;
            }
            QTextDocument document;
            rtf::test::readRtf(merged, &document); // strict: fails the test on any fault
            // Checks run on the plain text, so a value counts as shown even when its formatting
            // splits it across RTF runs.
            QString text = document.toPlainText();
            for (const std::string& value : shownBy(id, consumer))
                EXPECT_TRUE(text.contains(QString::fromStdString(value))) << value << " missing in:\n"
                                                                          << text.toStdString();
            // Without the consumer's own data no backslash is left: every tag was resolved.
            for (const std::string& value : consumer.all())
                text.remove(QString::fromStdString(value));
            // Many kAwkwardAscii values contain backslashes, so they had to be removed first. A
            // backslash left after that comes from the template itself, such as a tag that was not
            // replaced.
            EXPECT_FALSE(text.contains(QLatin1Char('\\'))) << text.toStdString();
            // Runs on the same bytes and document, so a letter that reads correctly here must also
            // be portable RTF.
            checkOtherReadersGetIt(merged, document);
            // A consumer with two disputes gets every letter on one sheet of US Letter paper.
            rtf::PageLayout pages;
            // Lays the document out on the layout's own pages and counts them; two disputes must
            // still fit on one page.
            pages.layout(document);
            EXPECT_EQ(pages.pageCount(), 1);
        }
    }

    // What another word processor needs to read the letter as we do: plain 7-bit RTF declaring
    // code page 1252 with ANSI fonts, balanced groups, and a document that survives being
    // written again and read back without a change.
    static void checkOtherReadersGetIt(const QByteArray& merged, const QTextDocument& document)
    {
        // The header must declare ANSI with code page 1252, and the font must be declared with
        // charset 0; any \fcharset1 fails the check.
        EXPECT_TRUE(merged.startsWith("{\\rtf1\\ansi\\ansicpg1252")) << merged.left(80).toStdString();
        EXPECT_TRUE(merged.contains("\\fcharset0 Times New Roman;"));
        EXPECT_FALSE(merged.contains("\\fcharset1"));
        // Counts braces outside escapes. For {\rtf1 a\{b}, the backslash skips 'r' and then '{',
        // so depth goes from 1 to 0 only at the last brace, and documentEnd is set there. Skipping
        // the letter after a control word's backslash is harmless, because letters are never
        // braces.
        int depth = 0;
        qsizetype documentEnd = -1; // where the outermost group first closes
        bool sevenBit = true;
        for (qsizetype i = 0; i < merged.size(); ++i) {
            const char c = merged[i];
            // Any byte of 0x80 or above clears the flag for good, so every non-ASCII character
            // must reach the file as an RTF escape.
            sevenBit = sevenBit && static_cast<unsigned char>(c) < 0x80;
            if (c == '\\')
                ++i; // an escaped brace or backslash
            else if (c == '{')
                ++depth;
            else if (c == '}' && --depth == 0 && documentEnd < 0)
                documentEnd = i;
        }
        EXPECT_EQ(depth, 0);
        // When no group ever closes, documentEnd stays -1 and mid(0) is the whole file, so such a
        // file fails here as well as on the depth check.
        EXPECT_EQ(merged.mid(documentEnd + 1).trimmed(), QByteArray()) << "text after the document's group";
        EXPECT_TRUE(sevenBit);

        // Writes the document with RtfWriter, reads it back, and compares the two summaries; any
        // difference means writing loses or changes something.
        QTextDocument again;
        rtf::test::readRtf(rtf::RtfWriter().write(document), &again);
        EXPECT_EQ(rtf::test::summarize(document).toStdString(), rtf::test::summarize(again).toStdString());
    }

    // Holds the database file and any files a test writes; it is created before SetUp runs, which
    // opens m_connection inside it.
    TempFolder m_folder;
    std::unique_ptr<db::Connection> m_connection;
};

// A second word processor reads every merged letter with the consumer's data whole: names in any
// alphabet, typographic quotes and the characters RTF gives a meaning to.
TEST_F(ShippedLetters, EveryLetterReadsTheSameInAnotherWordProcessor)
{
    // Uses the consumer with characters beyond code page 1252, so the check proves that
    // LibreOffice decodes the escapes back into the same letters.
    seed(kBeyondCp1252);
    QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("letters"));
    QStringList files;
    for (int id = 1; id <= 15; ++id) {
        QFile file(folder.filePath(QStringLiteral("letters/letter%1.rtf").arg(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(merge(id));
        files << file.fileName();
    }
    // Each letters/letterN.rtf becomes text/letterN.txt encoded as UTF-8, which is why the text is
    // read below with fromUtf8.
    convertWithOffice(folder.filePath(QStringLiteral("profile")), QStringLiteral("txt:Text (encoded):UTF8"),
        folder.filePath(QStringLiteral("text")), files);
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        QFile text(folder.filePath(QStringLiteral("text/letter%1.txt").arg(id)));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly));
        const QString read = QString::fromUtf8(text.readAll());
        for (const std::string& value : shownBy(id, kBeyondCp1252))
            EXPECT_TRUE(read.contains(QString::fromStdString(value))) << value << " missing in:\n"
                                                                      << read.toStdString();
    }
}

// Runs the full checkEveryLetter pass with the consumer whose values are full of quotes, braces
// and backslashes.
TEST_F(ShippedLetters, EveryLetterMergesQuotesBracesAndBackslashesExactly)
{
    checkEveryLetter(kAwkwardAscii);
}

// What a consumer left empty (a previous address, a second reason, a second form of
// identification) leaves neither its caption nor an empty line; a contact name adds its line.
TEST_F(ShippedLetters, OptionalLinesShowOnlyWithTheirData)
{
    // Removes the previous address, the second request reason and the second form, and adds a
    // dispute contact name; each case's shown text includes the line breaks around the spot where
    // a caption would otherwise stand.
    seed(kAwkwardAscii);
    exec(QStringLiteral("DELETE FROM USERADDRESS WHERE ISPREVIOUS <> 0"));
    exec(QStringLiteral("UPDATE USERCREDITORCOMM SET RQSTREASON2 = NULL"));
    exec(QStringLiteral("UPDATE USERBUREAU SET SECONDFORMID = 0, DSPCONTACTNAME = 'Dispute Team'"));
    const struct {
        int letterId;
        const char* shown;
        const char* notShown;
    } cases[] = {
        { 7, "Date of birth: July 4, 1980\n\nDear Sir or Madam:", "Previous address" },
        { 7, "Center\"\nAttn: Dispute Team\nP.O. Box 4500", nullptr },
        { 13, "identification (Driver's License)", "Previous address" },
        { 1, "\"temporarily\".\n\n", "Medical bills" },
        { 3, "Chicago, IL 60601\n\nRe: Billing error", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("letter " + std::to_string(c.letterId));
        QTextDocument document;
        rtf::test::readRtf(merge(c.letterId), &document);
        const QString text = document.toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
        if (c.notShown) {
            EXPECT_FALSE(text.contains(QString::fromUtf8(c.notShown))) << text.toStdString();
        }
    }
}

// Figures and dates as a person writes them: a whole percentage without decimals, one form of
// the statement date, and the date of the first letter that the follow-up's 30 days run from.
TEST_F(ShippedLetters, FiguresAndDatesReadAsAPersonWritesThem)
{
    seed(kAwkwardAscii);
    // Three print-history rows: two first dispute letters on January 5 and January 7, and a
    // follow-up on February 20. The SQL is later split at ';', so no statement here may contain
    // one inside its text.
    const QString firstLetters = QStringLiteral(
        "INSERT INTO USERPRINTHIST (USERPRINTHISTID, USERID, TITLE, PRINTDATE) VALUES "
        "(1, 1, 'First Dispute Letter', '2026-01-05 09:00:00'), (2, 1, 'First Dispute Letter', "
        "'2026-01-07 09:00:00'), (3, 1, 'Follow-Up Dispute Letter', '2026-02-20 09:00:00');");
    const struct {
        const char* name;
        int letterId;
        QString change;
        const char* shown;
        const char* notShown;
    } cases[] = {
        { "whole percentage", 1, QStringLiteral("UPDATE USERCREDITORCOMM SET OFFERPCT = 40"),
            "which is 40% of the balance", "40.00%" },
        { "fractional percentage", 5, QStringLiteral("UPDATE USERCREDITORCOMM SET OFFERPCT = 12.5"),
            "(12.5% of the balance)", "12.50%" },
        { "statement date", 3, QString(), "The statement dated February 14, 2026 shows", "02/14/2026" },
        { "no letter printed yet", 8, QString(), "I wrote to you earlier to dispute the items below",
            "had written" },
        { "each item's first letter", 8,
            firstLetters
                + QStringLiteral("INSERT INTO USERPRINTHISTITEM VALUES (1, 1, 'DISPUTE'), (2, 2, 'DISPUTE'), "
                                 "(3, 1, 'DISPUTE'), (1, 1, 'BUREAU')"),
            "By January 7, 2026, I had written to you to dispute the items below", "I wrote to you earlier" },
        { "an item without a first letter", 8,
            firstLetters + QStringLiteral("INSERT INTO USERPRINTHISTITEM VALUES (1, 1, 'DISPUTE')"),
            "I wrote to you earlier to dispute the items below", "had written" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs inside a savepoint. ROLLBACK TO restores the seeded data, so OFFERPCT 40
        // from the first case does not reach the second, and RELEASE then removes the savepoint
        // that the rollback leaves open.
        exec(QStringLiteral("SAVEPOINT change"));
        // SkipEmptyParts turns a case with no change, an empty QString, into no statements at all.
        for (const QString& statement : c.change.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            exec(statement);
        QTextDocument document;
        rtf::test::readRtf(merge(c.letterId), &document);
        const QString text = document.toPlainText();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.shown))) << text.toStdString();
        // Every case here gives a notShown text, so it is checked without a null test.
        EXPECT_FALSE(text.contains(QString::fromUtf8(c.notShown))) << text.toStdString();
        exec(QStringLiteral("ROLLBACK TO change"));
        exec(QStringLiteral("RELEASE change"));
    }
}

TEST_F(ShippedLetters, EveryLetterMergesLettersBeyondTheCodePageExactly)
{
    checkEveryLetter(kBeyondCp1252);
}

// Consumers edit templates in another word processor: saved there, every shipped template still
// merges, to the same letter as before.
TEST_F(ShippedLetters, EveryTemplateSavedByAnotherWordProcessorMergesTheSame)
{
    // The raw template bodies are written out, not merged letters, and LibreOffice saves them
    // again as RTF into saved/ under the same names.
    seed(kAwkwardAscii);
    QDir folder(m_folder.path());
    folder.mkpath(QStringLiteral("templates"));
    QStringList files;
    for (int id = 1; id <= 15; ++id) {
        QFile file(folder.filePath(QStringLiteral("templates/letter%1.rtf").arg(id)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(loadLetter(*m_connection, id).body);
        files << file.fileName();
    }
    convertWithOffice(folder.filePath(QStringLiteral("profile")), QStringLiteral("rtf"),
        folder.filePath(QStringLiteral("saved")), files);
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        const QByteArray saved = readFile(folder.filePath(QStringLiteral("saved/letter%1.rtf").arg(id)));
        ASSERT_FALSE(saved.isEmpty());
        const ShippedLetter letter = loadLetter(*m_connection, id);
        QTextDocument before, after;
        // The merge of the shipped template is the reference; the saved template is merged with
        // the same rows and the same condition.
        rtf::test::readRtf(merge(id), &before);
        try {
            const auto view = copyViewRows(*m_connection, letter.dataSet, conditionOf(id));
            rtf::test::readRtf(mergeTemplate(saved, *view->data, m_folder.path()), &after, false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the saved template does not merge: " << e.what();
            continue;
        }
        // Only the trimmed plain text is compared, so differences in formatting or in leading and
        // trailing whitespace from the new save do not count.
        EXPECT_EQ(before.toPlainText().trimmed().toStdString(), after.toPlainText().trimmed().toStdString());
    }
}

// A merge tag in a paragraph that keeps the in-table flag after its row is read by some word
// processors as table text and dropped on saving: every tag stands in a plain paragraph or a cell.
TEST_F(ShippedLetters, EveryMergeTagStandsInAPlainParagraphOrACell)
{
    // Needs no seeded data: it only reads the template bodies from the new database and walks
    // their RTF tokens.
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        const QByteArray body = loadLetter(*m_connection, id).body;
        rtf::RtfLexer lexer(body);
        // A stack with one flag per open group. A new group inherits its parent's flag, and the
        // bottom entry is never popped, even when groups are unbalanced.
        QList<bool> inTable { false }; // per group: the paragraph's in-table flag
        bool tagOutsideCell = false; // a tag in an in-table paragraph no \cell has ended yet
        for (rtf::RtfToken token = lexer.next(); token.kind != rtf::RtfToken::End; token = lexer.next()) {
            if (token.kind == rtf::RtfToken::GroupStart)
                inTable.append(inTable.last());
            else if (token.kind == rtf::RtfToken::GroupEnd && inTable.size() > 1)
                inTable.removeLast();
            else if (token.kind == rtf::RtfToken::Symbol && token.symbol == '\\')
                tagOutsideCell = tagOutsideCell || inTable.last();
            else if (token.kind == rtf::RtfToken::Word && (token.word == "intbl" || token.word == "pard"))
                inTable.last() = token.word == "intbl";
            else if (token.kind == rtf::RtfToken::Word && token.word == "cell")
                tagOutsideCell = false;
            else if (token.kind == rtf::RtfToken::Word && (token.word == "row" || token.word == "trowd"))
                EXPECT_FALSE(tagOutsideCell) << "a tag in a table paragraph outside its cells before offset "
                                             << token.offset;
        }
        EXPECT_FALSE(tagOutsideCell) << "a tag in a table paragraph at the end";
    }
}

// The template editor on the program's own database: a shipped letter opened and saved without
// a change keeps its structure, and merges to the same letter.
class ShippedLettersInTheEditor : public CoreFixture
{
protected:
    // Builds the editor's TLetter from the LETTER row; the id is an int, so formatting it into the
    // SQL adds only digits.
    std::unique_ptr<TLetter> letter(int id)
    {
        db::Query query(&Data->DatabaseConnection());
        query.SetSQL({ QStringLiteral("SELECT * FROM LETTER WHERE LETTERID = %1").arg(id) });
        query.Open();
        return std::make_unique<TLetter>(query);
    }

    // Always merges with the shipped letter's data set and condition, so an edited body and the
    // original body are merged with the same rows. The page count is added to the structure so
    // that one comparison catches both table changes and overflow onto a second page.
    QString mergedStructure(const QByteArray& body, const ShippedLetter& shipped)
    {
        const auto view = copyViewRows(Data->DatabaseConnection(), shipped.dataSet, conditionOf(shipped.id));
        QTextDocument merged;
        rtf::test::readRtf(mergeTemplate(body, *view->data, temp.path()), &merged);
        // The letter's closing stands outside every table.
        const QTextCursor closing = merged.find(QStringLiteral("Sincerely,"));
        // find returns a null cursor when the text is absent, so a letter without "Sincerely,"
        // fails here before the table check.
        EXPECT_FALSE(closing.isNull());
        EXPECT_EQ(closing.currentTable(), nullptr) << rtf::test::structureOf(merged).toStdString();
        // The pages as printed: a row that swallowed the closing paragraphs took a second page.
        rtf::PageLayout pages;
        pages.layout(merged);
        return rtf::test::structureOf(merged) + QStringLiteral("\npages: %1").arg(pages.pageCount());
    }
};

TEST_F(ShippedLettersInTheEditor, EveryTemplateOpenedAndSavedUnchangedKeepsItsStructure)
{
    // Seeds the CoreFixture's own database, the one that EditLetter and letter read.
    seed(Data->DatabaseConnection(), kAwkwardAscii);
    for (int id = 1; id <= 15; ++id) {
        SCOPED_TRACE("letter " + std::to_string(id));
        const ShippedLetter shipped = loadLetter(Data->DatabaseConnection(), id);
        const auto edited = letter(id);
        // When the editor's form appears as a modal, it is closed through its save-and-close
        // action without any edit; any other modal is left untouched.
        onNextModal([](QWidget* modal) {
            auto* form = qobject_cast<TfrmRichEdit*>(modal);
            if (!form)
                return;
            form->CloseSaveItem->trigger();
            if (form->isVisible())
                form->done(QDialog::Rejected); // keeps a failing case from hanging the run
        });
        ASSERT_TRUE(EditLetter(*edited));
        QTextDocument original, saved;
        rtf::test::readRtf(shipped.body, &original);
        rtf::test::readRtf(edited->Body, &saved);
        // Compares the structure of the shipped body and the saved body before any merge, and then
        // the structure and page count after merging both.
        EXPECT_EQ(rtf::test::structureOf(original).toStdString(), rtf::test::structureOf(saved).toStdString());
        EXPECT_EQ(mergedStructure(shipped.body, shipped).toStdString(),
            mergedStructure(edited->Body, shipped).toStdString());
        // The fixture's recorded messages must stay empty, so saving an unchanged shipped letter
        // must not prompt or warn.
        EXPECT_TRUE(messages.empty()) << "no question or notice for a shipped letter";
    }
}

} // namespace
} // namespace tsln::test
