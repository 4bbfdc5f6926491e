#pragma once

// The letter wizards' fixture: a consumer with a current address, Social Security number and
// birth date (what every shipped letter asks for), the record forms and navigator actions loaded,
// and printing sent into a PDF file of the test folder.

#include "tests/records/RecordsFixture.h"

#include "core/forms/FormRegistry.h"
#include "core/data/uTSLNActionDoc.h"
#include "letters/LetterPrinter.h"
#include "records/RecordForms.h"

#include <QPrinter>

namespace tsln::test
{

// Sends what the letters print into the PDF file Path without asking; each time a printer is
// chosen counts in *Asked when given. stopPrintingIntoPdf undoes it.
inline void printIntoPdf(const QString& Path, int* Asked = nullptr)
{
    letters::ResetChosenPrinter();
    letters::SetPrinterChooser([Path, Asked](QPrinter& printer, QWidget*) {
        if (Asked)
            ++*Asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(Path);
        return true;
    });
}

inline void stopPrintingIntoPdf()
{
    letters::SetPrinterChooser(nullptr);
    letters::ResetChosenPrinter();
}

class LetterWizardFixture : public RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        CurrentUserId = addUser(QStringLiteral("Ann"), QStringLiteral("Lee"));
        exec(QStringLiteral("UPDATE [USER] SET SSN = '123-45-6789', BDATE = '1980-07-04 00:00:00'"));
        exec(QStringLiteral("INSERT INTO USERADDRESS (USERID, ISCURRENT, ADDRESS, CITY, STATEID, ZIP) "
                            "VALUES (%1, 1, '12 Elm St', 'Salem', %2, '97301')")
                 .arg(CurrentUserId)
                 .arg(stateId(QStringLiteral("OR"))));
        ClearFormRegistry();
        RegisterRecordForms();
        Data->LoadActions();

        pdfPath = temp.file(QStringLiteral("letters.pdf"));
        printIntoPdf(pdfPath);
    }

    void TearDown() override
    {
        stopPrintingIntoPdf();
        RecordsFixture::TearDown();
    }

    // Runs the wizard of the navigator entry Title; steps drive it while it is shown.
    template <typename Wizard> void runFromNavigator(const QString& Title, std::function<void(Wizard*)> steps)
    {
        TActionDoc* action = FindActionByTitle(Title);
        ASSERT_NE(action, nullptr) << Title.toStdString();
        onNext<Wizard>(steps);
        Data->actNodeActionExecute(action);
    }

    // The printed letters: title, recipient and owners ("TYPE:id", in id order) per history row.
    QStringList printHistory()
    {
        db::Query rows(&Data->DatabaseConnection());
        rows.SetSQL({ QStringLiteral("SELECT H.TITLE || ' to ' || H.RCPNAME || ' for ' || "
                                     "(SELECT GROUP_CONCAT(ITEMTYPE || ':' || ITEMID) FROM "
                                     "(SELECT * FROM USERPRINTHISTITEM I WHERE I.USERPRINTHISTID = "
                                     "H.USERPRINTHISTID ORDER BY ITEMID)) "
                                     "FROM USERPRINTHIST H ORDER BY H.USERPRINTHISTID") });
        rows.Open();
        QStringList lines;
        for (rows.First(); !rows.Eof(); rows.Next())
            lines << rows.Fields(0)->AsString();
        return lines;
    }

    // The warnings shown so far.
    QStringList warnings() const
    {
        QStringList texts;
        for (const ui::ShownMessage& m : messages)
            if (m.kind == ui::MessageKind::Warning)
                texts << m.text;
        return texts;
    }

    QString shippedMessage(const QString& form, const QString& key)
    {
        return text(QStringLiteral("SELECT BODY FROM DOCUMENT WHERE TYPE = '%1' AND NAVTYPE = 'MSG' AND "
                                   "TITLE = '%2'")
                        .arg(form, key));
    }

    QString pdfPath;
};

} // namespace tsln::test
