#pragma once

// A program folder with a fresh database, a consumer with one bureau and two disputed items, a
// merge view and letter templates of the test's own, printing sent into a PDF file of the test
// folder, and the system's temporary folder moved into the test folder (so a merge's temporary
// files can be seen).

#include "letters/LetterPrinter.h"
#include "merge/mgmemdataset.h"
#include "merge/mgrtf.h"
#include "platform/db/Statement.h"
#include "tests/core/CoreFixture.h"
#include "tests/support/ScopedEnv.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrinter>
#include <QTimer>

#include <memory>
#include <string>

namespace tsln::test
{

// Field tags in a template are written as RTF text: a backslash is "\\".
inline QByteArray rtfLetter(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\r\n"
           "\\pard\\f0\\fs24 "
        + body + "\\par\r\n}";
}

// Runs work on the next modal window of the form class Form, from the event loop that runs it.
// Other modal windows on the way (the merge's progress window) are passed over.
template <typename Form> void onNextModalForm(std::function<void(Form*)> work, int timeoutMs = 10000)
{
    struct Poll {
        static void next(std::function<void(Form*)> work, QDeadlineTimer deadline)
        {
            if (auto* form = qobject_cast<Form*>(QApplication::activeModalWidget())) {
                work(form);
                return;
            }
            if (deadline.hasExpired())
                return;
            QTimer::singleShot(
                10, [work = std::move(work), deadline]() mutable { next(std::move(work), deadline); });
        }
    };
    const QDeadlineTimer deadline(timeoutMs);
    QTimer::singleShot(
        0, [work = std::move(work), deadline]() mutable { Poll::next(std::move(work), deadline); });
}

class LettersFixture : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        QDir(temp.path()).mkpath(QStringLiteral("tmp"));
        tmpDir = std::make_unique<ScopedEnv>("TMPDIR", temp.file(QStringLiteral("tmp")));

        userId = addConsumer(QStringLiteral("Ann"), QStringLiteral("Lee"));
        CurrentUserId = userId;
        userBureauId
            = insert(QStringLiteral("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (?1, ?2)"),
                { userId, QStringLiteral("Equifax") });
        insert(QStringLiteral(
                   "INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME) VALUES (?1, ?2, ?3)"),
            { userId, userBureauId, QStringLiteral("First Bank") });
        insert(QStringLiteral(
                   "INSERT INTO USERDISPUTEITEM (USERID, USERBUREAUID, ACCTNAME) VALUES (?1, ?2, ?3)"),
            { userId, userBureauId, QStringLiteral("Second Bank") });
        // The merge view of these tests: one row per disputed item, with the consumer and bureau.
        exec(QStringLiteral("CREATE VIEW TESTDISPUTELETTER AS "
                            "SELECT U.USERID, U.FIRSTNAME, U.MIDDLENAME, U.LASTNAME, U.BDATE, "
                            "date(U.BDATE) AS BIRTHDAY, B.USERBUREAUID, B.DSPBUREAUNAME, D.ACCTNAME "
                            "FROM [USER] U JOIN USERBUREAU B ON B.USERID = U.USERID "
                            "JOIN USERDISPUTEITEM D ON D.USERBUREAUID = B.USERBUREAUID "
                            "ORDER BY D.USERDISPUTEITEMID"));
        exec(
            QStringLiteral("INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES ('BIRTHDAY', 'DATETIME')"));

        pdfPath = temp.file(QStringLiteral("letter.pdf"));
        letters::ResetChosenPrinter();
        letters::SetPrinterChooser([this](QPrinter& printer, QWidget*) {
            ++printerAsked;
            const bool ok = printerAnswers.empty() || printerAnswers.front();
            if (!printerAnswers.empty())
                printerAnswers.erase(printerAnswers.begin());
            if (ok) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdfPath);
            }
            return ok;
        });
    }

    void TearDown() override
    {
        letters::SetPrinterChooser(nullptr);
        letters::SetPageSink(nullptr);
        letters::ResetChosenPrinter();
        tmpDir.reset();
        CoreFixture::TearDown();
    }

    // Runs an INSERT with bound values and answers the new key.
    int insert(const QString& sql, const QVariantList& values)
    {
        db::Statement statement(Data->DatabaseConnection(), sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values.at(i));
        statement.step();
        return int(Data->DatabaseConnection().lastInsertRowId());
    }

    int addConsumer(const QString& first, const QString& last)
    {
        return insert(QStringLiteral("INSERT INTO [USER] (FIRSTNAME, LASTNAME, BDATE) VALUES (?1, ?2, ?3)"),
            { first, last, QStringLiteral("1980-07-04 00:00:00") });
    }

    int addLetter(const QString& title, const QByteArray& body,
        const QString& dataSet = QStringLiteral("TESTDISPUTELETTER"), const QString& required = QString(),
        const QString& printItemType = QStringLiteral("DISPUTE"))
    {
        return insert(
            QStringLiteral("INSERT INTO LETTER (TITLE, DATASET, BODY, REQUIREDFIELDS, PRINTITEMTYPE) "
                           "VALUES (?1, ?2, ?3, ?4, ?5)"),
            { title, dataSet, body, required, printItemType });
    }

    // Files left in the temporary folder.
    QStringList tempFiles() const
    {
        return QDir(temp.file(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden);
    }

    std::vector<QString> errorTexts() const
    {
        std::vector<QString> texts;
        for (const auto& m : messages)
            if (m.kind == ui::MessageKind::Error)
                texts.push_back(m.text);
        return texts;
    }

    int userId = 0;
    int userBureauId = 0;
    QString pdfPath;
    int printerAsked = 0;
    std::vector<bool> printerAnswers; // the chooser's answers in order; true once they run out
    std::unique_ptr<ScopedEnv> tmpDir;
};

} // namespace tsln::test
