// The letter merge: the condition rule against the SQL that runs, the data set's name, the
// required-field warning, the window's steps, the engine's set-up and the template's file.
#include "tests/letters/LettersFixture.h"

#include "letters/uPrintMerge.h"
#include "platform/db/Query.h"
#include "platform/rtf/RtfReader.h"

#include <QApplication>
#include <QTextDocument>
#include <QTimer>

using namespace tsln;
using tsln::test::LettersFixture;
using tsln::test::rtfLetter;

namespace
{

// Records the step texts of every merge window that shows while it lives.
class StepRecorder : public QObject
{
public:
    // Installs itself as an application-wide event filter for its lifetime, so it sees the Show
    // event of any merge window a merge creates. The destructor removes it, so later tests are not
    // watched.
    StepRecorder() { qApp->installEventFilter(this); }
    ~StepRecorder() override { qApp->removeEventFilter(this); }

    // On each Show of a TfrmPrintMerge it counts one window and connects statusChanged to append
    // the text to steps. Returning false lets the event continue. A window shown twice would be
    // counted and connected twice.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* form = qobject_cast<TfrmPrintMerge*>(watched)) {
                ++windows;
                connect(form, &TfrmPrintMerge::statusChanged, this,
                    [this](const QString& text) { steps << text; });
            }
        return false;
    }

    QStringList steps;
    int windows = 0;
};

// Parses merged RTF in strict mode; an unreadable result fails the test with the reader's message.
// It returns the plain text, so tests compare content without depending on RTF markup.
QString plainText(const QByteArray& rtf)
{
    QTextDocument document;
    rtf::RtfReader reader;
    reader.setStrict(true);
    EXPECT_TRUE(reader.read(rtf, &document)) << reader.errorString().toStdString();
    return document.toPlainText();
}

class LetterMerge : public LettersFixture
{
protected:
    // The created form is wrapped so that each loop case's form is destroyed at the end of its
    // iteration.
    std::unique_ptr<TfrmPrintMerge> mergeForm()
    {
        return std::unique_ptr<TfrmPrintMerge>(CreateForm<TfrmPrintMerge>());
    }
};

} // namespace

TEST_F(LetterMerge, ConditionsBecomeTheSqlThatRuns)
{
    // A second consumer with its own bureau and one dispute item is added. The unfiltered view
    // then holds three rows, two of them the current user's.
    const int other = addConsumer(QStringLiteral("Bob"), QStringLiteral("Roe"));
    const int otherBureau
        = insert(QStringLiteral("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (?1, 'TransUnion')"),
            { other });
    insert(
        QStringLiteral("INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME) VALUES (?1, ?2, 'X')"),
        { other, otherBureau });
    const QString mine = QString::number(userBureauId);
    struct Case {
        QString where;
        QStringList sql;
        int rows;
    };
    const QString from = QStringLiteral("SELECT * FROM \"TESTDISPUTELETTER\"");
    // The cases show the condition rule. A bare condition gets " WHERE " prepended as a second SQL
    // line, so "userbureauid=N" becomes " WHERE userbureauid=N". A condition already starting with
    // WHERE, in either letter case, is used as given. TESTDATA becomes the current user's filter,
    // and an empty condition adds no line.
    const Case cases[] = {
        { QStringLiteral("userbureauid=") + mine, { from, QStringLiteral(" WHERE userbureauid=") + mine },
            2 },
        { QStringLiteral("WHERE USERID=%1").arg(other),
            { from, QStringLiteral("WHERE USERID=%1").arg(other) }, 1 },
        { QStringLiteral("where USERID=%1").arg(other),
            { from, QStringLiteral("where USERID=%1").arg(other) }, 1 },
        // The template editor's test: the current user's rows only.
        { QStringLiteral("TESTDATA"), { from, QStringLiteral(" WHERE USERID=%1").arg(userId) }, 2 },
        { QString(), { from }, 3 },
        { QStringLiteral("USERBUREAUID=%1 AND ACCTNAME='Second Bank'").arg(mine),
            { from, QStringLiteral(" WHERE USERBUREAUID=%1 AND ACCTNAME='Second Bank'").arg(mine) }, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        const auto form = mergeForm();
        form->DataSetName = QStringLiteral("TESTDISPUTELETTER");
        form->Where = c.where;
        form->OpenDataSet();
        // SQL() is compared as a list of lines: the quoted table select first, then the condition
        // line if there is one.
        EXPECT_EQ(form->DataSet->SQL(), c.sql);
        EXPECT_EQ(form->DataSet->RecordCount(), c.rows);
    }
}

TEST_F(LetterMerge, TheDataSetNameMustBeATableOrViewAndIsQuoted)
{
    struct Case {
        QString name;
        bool opens;
    };
    // Only a real table or view may open, with letter case ignored. Names that carry extra SQL
    // after a real table name must be refused with the exact exception text.
    const Case cases[] = {
        { QStringLiteral("testdisputeletter"), true }, // the database ignores letter case
        { QStringLiteral("LETTER"), true },
        { QStringLiteral("NOSUCHVIEW"), false },
        { QStringLiteral("LETTER; DELETE FROM LETTER"), false },
        { QStringLiteral("LETTER WHERE 1=0 UNION SELECT * FROM LETTER"), false },
    };
    const int letter = addLetter(QStringLiteral("Kept"), rtfLetter("x"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto form = mergeForm();
        form->DataSetName = c.name;
        if (c.opens) {
            form->OpenDataSet();
            EXPECT_TRUE(form->DataSet->Active());
        } else {
            try {
                form->OpenDataSet();
                ADD_FAILURE() << "opened";
            } catch (const std::exception& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                    QStringLiteral(
                        "The letter's data set \"%1\" is neither a table nor a view of the database.")
                        .arg(c.name));
            }
        }
    }
    // The letter added before the loop is still present, so none of the refused names ran any
    // statement.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LETTER WHERE LETTERID = %1").arg(letter)), 1);
}

TEST_F(LetterMerge, MissingRequiredDataIsListedInTheLettersOrderAndRefusesTheLetter)
{
    // Lines have the form FIELD=Prompt. This text adds leading whitespace, spaces around '=', a
    // field absent from the data, and a trailing control character. Only "Your middle initial" and
    // "Your last name" are expected, in the order they appear here, with the trailing space and
    // control character gone from the last prompt.
    const QString required
        = QStringLiteral(" \t\r\nMIDDLENAME = Your middle initial\r\nNOSUCHFIELD=Never asked\r\n"
                         "FIRSTNAME=Your first name\r\nACCTNAME=The account\r\n"
                         "BDATE=Your birth date\r\nDSPBUREAUNAME=The bureau\r\n"
                         "SSNX=Nothing\r\nLASTNAME=Your last name \x01\r\n");
    // A last name of only spaces is expected to count as missing.
    exec(QStringLiteral("UPDATE [USER] SET LASTNAME = '  ' WHERE USERID = %1").arg(userId));
    const int letter = addLetter(QStringLiteral("Dispute Letter"), rtfLetter("\\\\a.FIRSTNAME\\\\"),
        QStringLiteral("TESTDISPUTELETTER"), required);
    // The buffer starts non-empty, so the assertion below shows a refused merge clears it instead
    // of leaving old content.
    QByteArray merged = "stale";
    MergeLetter(
        letter, QStringLiteral("USERBUREAUID=%1").arg(userBureauId), QStringLiteral("Equifax"), merged);

    EXPECT_TRUE(merged.isEmpty());
    // The refusal is expected as exactly one warning, naming the letter and recipient and listing
    // one prompt per line.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(messages[0].text,
        QStringLiteral(
            "Dispute Letter for Equifax cannot be completed due to the following missing information:"
            "\r\nYour middle initial\r\nYour last name"));
}

TEST_F(LetterMerge, AnEmptyDataSetMissesEveryRequiredField)
{
    const int letter
        = addLetter(QStringLiteral("Dispute Letter"), rtfLetter("x"), QStringLiteral("TESTDISPUTELETTER"),
            QStringLiteral("FIRSTNAME=Your first name\r\nLASTNAME=Your last name"));
    QByteArray merged;
    // USERBUREAUID=0 selects no rows. With no row, every required field counts as missing, listed
    // in the given order.
    MergeLetter(letter, QStringLiteral("USERBUREAUID=0"), QStringLiteral("Nobody"), merged);
    EXPECT_TRUE(merged.isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral(":\r\nYour first name\r\nYour last name")));
}

TEST_F(LetterMerge, EachRunShowsItsSevenSteps)
{
    // One body serves both entry points, so the only differences between the cases are the first
    // and last step texts.
    const QByteArray body = rtfLetter("Dear \\\\a.FIRSTNAME\\\\");
    const int letter = addLetter(QStringLiteral("Dispute Letter"), body);
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> run;
        QStringList steps;
    };
    const QString where = QStringLiteral("USERBUREAUID=%1").arg(userBureauId);
    // Each entry point must show exactly one merge window and report seven status texts, compared
    // exactly, including the trailing space of "Loading ".
    const Case cases[] = {
        { "letter",
            [&](QByteArray& merged) { MergeLetter(letter, where, QStringLiteral("Equifax"), merged); },
            { "Opening Letter", "Opening Dataset", "Merging Letter", "Saving Temp", "Merging Now!!!!",
                "Loading ", "Merging Complete" } },
        { "document",
            [&](QByteArray& merged) {
                MergeDocument(
                    body, QStringLiteral("TESTDISPUTELETTER"), where, merged, QStringLiteral("Equifax"));
            },
            { "Copying Doc", "Opening Dataset", "Merging Letter", "Saving Temp", "Merging Now!!!!",
                "Loading ", "Merge Complete" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepRecorder recorder;
        QByteArray merged;
        c.run(merged);
        EXPECT_EQ(recorder.windows, 1);
        EXPECT_EQ(recorder.steps, c.steps);
        EXPECT_EQ(plainText(merged), QStringLiteral("Dear Ann"));
    }
    // The windows are gone with their merges.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TfrmPrintMerge*>(w), nullptr);
}

TEST_F(LetterMerge, TheEngineIsSetUpForTheProgramsLetters)
{
    // The view supplies an expression column ISSET, an empty string and a filled string. The
    // COLUMNTYPES row marks ISSET as BOOLEAN, and the expected output prints it as "True".
    exec(QStringLiteral("CREATE VIEW FLAGS AS SELECT 1 = 1 AS ISSET, '' AS BLANK, 'x' AS FILLED"));
    exec(QStringLiteral("INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES ('ISSET', 'BOOLEAN')"));
    // Fonts of any character set come out as ANSI (0), which other word processors read as 1252.
    const QByteArray body
        = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss\\fcharset1 Arial;}{\\f1\\froman\\fcharset238 Times New "
          "Roman;}}"
          "\\pard\\f0 Set: \\\\a.ISSET\\\\; gone: [\\\\a.NOSUCHFIELD\\\\]; colon: \\\\DataSet:FILLED\\\\; "
          "\\\\IF(IsEmpty(a.BLANK))\\\\blank\\\\ELSE\\\\not blank\\\\ENDIF\\\\, "
          "\\\\IF(IsEmpty(a.FILLED))\\\\empty\\\\ELSE\\\\filled\\\\ENDIF\\\\\\par}";
    QByteArray merged;
    MergeDocument(body, QStringLiteral("FLAGS"), QString(), merged, QStringLiteral("Test"));
    // The expected output shows three things. An unknown field merges to nothing, the DataSet:
    // prefix resolves FILLED, and IsEmpty is true for '' but false for 'x'.
    EXPECT_EQ(plainText(merged), QStringLiteral("Set: True; gone: []; colon: x; blank, filled"));
    // Both font entries are expected rewritten to charset 0, with neither original charset left in
    // the output.
    EXPECT_TRUE(merged.contains("\\fcharset0 Arial"));
    EXPECT_TRUE(merged.contains("\\fcharset0 Times New Roman"));
    EXPECT_FALSE(merged.contains("\\fcharset1 "));
    EXPECT_FALSE(merged.contains("\\fcharset238"));
    // The letter merge writes into memory: no "outfile.doc" anywhere.
    EXPECT_FALSE(QFile::exists(QStringLiteral("outfile.doc")));
}

TEST_F(LetterMerge, TheTemplatesFileIsGoneAfterSuccessAndAfterFailure)
{
    struct Case {
        const char* name;
        QByteArray body;
        bool fails;
    };
    // One merge succeeds and two fail: a body without the RTF wrapper, and a SCAN with no end.
    const Case cases[] = {
        { "merged", rtfLetter("Dear \\\\a.FIRSTNAME\\\\"), false },
        { "not RTF", "Dear \\\\a.FIRSTNAME\\\\", true },
        { "broken scan", rtfLetter("\\\\SCAN(a)\\\\ no end"), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray merged;
        bool failed = false;
        try {
            MergeDocument(
                c.body, QStringLiteral("TESTDISPUTELETTER"), QString(), merged, QStringLiteral("Equifax"));
        } catch (const std::exception&) {
            failed = true;
        }
        // On failure the exception reaches the caller and the output stays empty. In every case
        // the temporary template file is expected to be gone.
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(merged.isEmpty(), c.fails);
        EXPECT_EQ(tempFiles(), QStringList());
    }
}

TEST_F(LetterMerge, AMergeCannotStartWhileAnotherRunsAndItsWindowBlocksTheProgram)
{
    const QByteArray body = rtfLetter("Dear \\\\a.FIRSTNAME\\\\");
    QString refused;
    bool modal = false;
    bool tried = false;
    // The tried flag makes this run only once, even if the event loop fires it again during the
    // nested attempt.
    auto tryAgain = [&] {
        if (tried)
            return;
        tried = true;
        // The merge window already running must be application-modal and visible when the timer
        // fires.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfrmPrintMerge*>(w))
                modal = form->windowModality() == Qt::ApplicationModal && form->isVisible();
        QByteArray nested;
        try {
            // This nested merge is expected to throw the busy message rather than start. The outer
            // merge still completes with the normal result.
            MergeDocument(
                body, QStringLiteral("TESTDISPUTELETTER"), QString(), nested, QStringLiteral("Equifax"));
        } catch (const std::exception& e) {
            refused = QString::fromUtf8(e.what());
        }
    };
    // The first step of the running merge lets events through: a timer there starts a second merge.
    QTimer::singleShot(0, tryAgain);
    QByteArray merged;
    MergeDocument(body, QStringLiteral("TESTDISPUTELETTER"), QString(), merged, QStringLiteral("Equifax"));
    EXPECT_TRUE(tried);
    EXPECT_TRUE(modal);
    EXPECT_EQ(refused, QStringLiteral("Another letter is being merged. Try again when it is done."));
    EXPECT_EQ(plainText(merged), QStringLiteral("Dear Ann"));
}
