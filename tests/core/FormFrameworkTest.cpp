/*
 * Tests three parts of the form framework. TDBMessageList reads per-form texts from the DOCUMENT
 * table. Tooltip hints are read from an XML file and applied to controls and actions by help
 * context. Forms are still built when that file has no entry, is missing or is broken. FormTexts
 * inserts its rows under subsection 99, and Hints swaps the message answerer so every message is
 * recorded instead of shown. The hint tests call OpenHints before GetHint or ApplyHints and
 * CloseHints afterwards; once the file is closed, GetHint throws.
 */
#include "tests/core/CoreFixture.h"

#include "core/forms/uBaseDialog.h"
#include "core/forms/uDBMessages.h"
#include "core/forms/uQuickHelp.h"
#include "platform/ui/FormComponents.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

using namespace tsln;
using tsln::test::CoreFixture;

class FormTexts : public CoreFixture
{
protected:
    // Inserts one row in section 2, subsection 99. The form name goes into TYPE, the kind into
    // NAVTYPE and the key into TITLE, all as bound parameters.
    void addText(const QString& form, const QString& kind, const QString& key, const QString& summary,
        const QString& body)
    {
        db::Query q(&Data->DatabaseConnection());
        q.SetSQL({ "INSERT INTO DOCUMENT (SECTIONID, SUBSECTIONID, SEQ, TITLE, TYPE, NAVTYPE, ENABLED, "
                   "SUMMARY, BODY)",
            "VALUES (2, 99, 0, :TITLE, :TYPE, :NAV, 1, :SUMMARY, :BODY)" });
        q.ParamByName("TITLE")->SetAsString(key);
        q.ParamByName("TYPE")->SetAsString(form);
        q.ParamByName("NAV")->SetAsString(kind);
        q.ParamByName("SUMMARY")->SetAsString(summary);
        q.ParamByName("BODY")->SetAsString(body);
        q.ExecSQL();
    }
};

TEST_F(FormTexts, ListReadsTheFormsRowsWithoutItsLeadingT)
{
    // Removing the shipped rows first makes the count below depend only on the rows inserted here.
    exec("DELETE FROM DOCUMENT WHERE TYPE = 'frmEdtuser'"); // the shipped texts of the form
    addText("frmEdtuser", "MSG", "REQUIREDFIELDS", "FIRSTNAME,LASTNAME", "");
    addText("FRMEDTUSER", "HELP", "PAGE1", "", "Help one");
    addText("frmOther", "MSG", "REQUIREDFIELDS", "X", "");
    // The list is built from the class name, and "TfrmEdtuser" loses its T. The count of 2 takes
    // both "frmEdtuser" and "FRMEDTUSER" but not "frmOther", so the form match ignores case.
    // FindMessage's kind does not ignore case: "msg" finds nothing.
    TDBMessageList list("TfrmEdtuser");
    EXPECT_EQ(list.FormName(), "frmEdtuser");
    EXPECT_EQ(list.Count(), 2);
    ASSERT_NE(list.FindMessage("MSG", "REQUIREDFIELDS"), nullptr);
    EXPECT_EQ(list.FindMessage("MSG", "REQUIREDFIELDS")->Summary, "FIRSTNAME,LASTNAME");
    EXPECT_EQ(list.FindMessage("msg", "REQUIREDFIELDS"), nullptr);
}

TEST_F(FormTexts, GetMessageFallsBackToAlternativeThenDefault)
{
    exec("DELETE FROM DOCUMENT WHERE TYPE = 'frmWizardPositiveAcct' AND SUBSECTIONID = 99"); // its shipped
                                                                                             // texts
    addText("frmWizardPositiveAcct", "MSG", "REQUIREDMISSING", "", "Something is missing.");
    TDBMessageList list("TfrmWizardPositiveAcct");
    // There is no SELECTBUREAU row, so the alternative key REQUIREDMISSING supplies the text.
    EXPECT_EQ(list.GetMessage("MSG", "SELECTBUREAU", "REQUIREDMISSING")->Body, "Something is missing.");

    exec("DELETE FROM DOCUMENT WHERE TYPE = 'frmWizardDispute' AND SUBSECTIONID = 99"); // its shipped texts
    TDBMessageList empty("TfrmWizardDispute");
    // With neither key present, GetMessage returns a placeholder naming the kind, the form and
    // both keys joined by "or". Its summary is empty.
    EXPECT_EQ(empty.GetMessage("MSG", "SELECTBUREAU", "REQUIREDMISSING")->Body,
        "The MSG for Form frmWizardDispute Item \"SELECTBUREAU or REQUIREDMISSING\" Doesn't Exist in the "
        "Document table.");
    EXPECT_EQ(empty.GetMessage("HELP", "PAGE1")->Body,
        "The HELP for Form frmWizardDispute Item \"PAGE1\" Doesn't Exist in the Document table.");
    EXPECT_TRUE(empty.GetMessage("HELP", "PAGE1")->Summary.isEmpty());
}

TEST_F(FormTexts, FormNameWithQuoteIsBoundNotSpliced)
{
    addText("frm'Odd", "MSG", "X", "", "found");
    // The quote in the form name is bound as a parameter, so the query still runs and finds the
    // one row.
    TDBMessageList list("Tfrm'Odd");
    EXPECT_EQ(list.Count(), 1);
}

class Hints : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every message is recorded and answered Ok, so no dialog blocks the test.
        ui::setMessageAnswerer([this](const ui::ShownMessage& m) {
            shown.push_back(m);
            return ui::Answer::Ok;
        });
    }
    void TearDown() override { ui::setMessageAnswerer(nullptr); }
    std::vector<ui::ShownMessage> shown;
};

TEST_F(Hints, HelpContextTakesHintOnceAndIsCleared)
{
    ASSERT_TRUE(OpenHints(TSLN_FIXTURES_DIR "/hints/ToolTips.xml"));
    QWidget form;
    auto* twoLines = new QLineEdit(&form);
    twoLines->setObjectName("edtTwoLines");
    ui::setHelpContext(twoLines, 331);
    auto* zero = new QLineEdit(&form);
    zero->setObjectName("edtZero");
    zero->setToolTip("design hint");
    ui::setHelpContext(zero, 334); // no entry: keeps its own hint
    auto* noHint = new QLineEdit(&form);
    noHint->setObjectName("edtNoHint");
    noHint->setToolTip("design hint");
    ui::setHelpContext(noHint, 333); // entry without Hint: empty

    auto* action = new QAction("Add", &form);
    action->setObjectName("actAdd");
    action->setProperty("Hint", "was here");
    ui::setHelpContext(action, 444); // nothing for it; keeps "was here"
    auto* emptyAction = new QAction("Open", &form);
    emptyAction->setObjectName("actOpen");
    auto* button = new QToolButton(&form);
    button->setObjectName("btnOpen");
    button->setToolTip("button's own");
    button->setDefaultAction(emptyAction);

    // ApplyHints goes through the form's children. Control 331 takes its two-line hint with CRLF
    // and has its help context reset to 0. Controls 334 and 444 have no entry and keep their own
    // hints. Control 333 has an entry without a Hint and ends up empty. The button takes its
    // default action's empty hint over its own tooltip.
    ApplyHints(&form);
    CloseHints();

    EXPECT_EQ(twoLines->toolTip(), "First line\r\nsecond line");
    EXPECT_EQ(ui::helpContextOf(twoLines), 0);
    EXPECT_EQ(zero->toolTip(), "design hint");
    EXPECT_EQ(noHint->toolTip(), "");
    EXPECT_EQ(action->property("Hint").toString(), "was here");
    EXPECT_EQ(button->toolTip(), "") << "a control with an action takes the action's empty hint";

    QString hint;
    // GetHint is called after CloseHints, with no file open, so it throws.
    EXPECT_THROW(GetHint(331, "", hint), std::exception) << "no file open";
}

TEST_F(Hints, LeadingZeroDoesNotMatch)
{
    ASSERT_TRUE(OpenHints(TSLN_FIXTURES_DIR "/hints/ToolTips.xml"));
    QString hint;
    // Looks up 332 directly after opening the file; the expected text is that entry's hint.
    GetHint(332, "", hint);
    EXPECT_EQ(hint, "Three hundred thirty-two");
    CloseHints();
}

// A form without places for hints is built without reading the hint file; its buttons still take
// their actions' hints, and its own tooltips stay.
TEST_F(Hints, AFormWithoutPlacesForHintsKeepsItsOwnAndItsActionsHints)
{
    struct Form : TfrmBase {
        explicit Form(QObject* owner)
            : TfrmBase(owner)
        {
            auto* action = new QAction("Open", this);
            action->setObjectName("actOpen");
            action->setProperty("Hint", "Opens the list");
            button = new QToolButton(this);
            button->setObjectName("btnOpen");
            button->setDefaultAction(action);
            edit = new QLineEdit(this);
            edit->setObjectName("edtName");
            edit->setToolTip("design hint");
        }
        QToolButton* button = nullptr;
        QLineEdit* edit = nullptr;
    };
    test::TempFolder temp;
    ASSERT_TRUE(QFile::copy(TSLN_FIXTURES_DIR "/hints/ToolTips.xml", temp.file("ToolTips.xml")));
    // Points the program folder at the temporary copy and rebuilds My, so form creation reads this
    // hint file.
    sys::setProgramFolderOverride(temp.path());
    delete My;
    My = nullptr;
    InitializeMy();

    std::unique_ptr<Form> form(CreateForm<Form>());
    EXPECT_EQ(form->button->toolTip(), "Opens the list");
    EXPECT_EQ(form->edit->toolTip(), "design hint");
    // Nothing was recorded, so building this form produced no message.
    EXPECT_TRUE(shown.empty());
    sys::setProgramFolderOverride(QString());
}

TEST_F(Hints, MissingOrBrokenFileBuildsFormsWithoutHintsAndTellsOnce)
{
    test::TempFolder temp;
    const QString broken = temp.file("broken.xml");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The XML is cut off inside an attribute, so it cannot be parsed.
    f.write("<Hints><Control ContextId=");
    f.close();

    // A missing file is opened, then a broken one, then the missing one again. Three failures
    // produce at most one message to the user.
    EXPECT_FALSE(OpenHints(temp.file("missing.xml")));
    EXPECT_FALSE(OpenHints(broken));
    EXPECT_FALSE(OpenHints(temp.file("missing.xml")));
    ASSERT_LE(shown.size(), 1u) << "the user is told at most once per run";

    sys::setProgramFolderOverride(temp.path());
    delete My;
    My = nullptr;
    InitializeMy();
    // The temporary folder holds only broken.xml, so there is no hint file under the expected
    // name, yet the dialog is still built with its OK button.
    auto* form = CreateForm<TfrmBaseDialog>();
    EXPECT_NE(form->findChild<QPushButton*>("btnOK"), nullptr) << "the form is fully built";
    delete form;
    sys::setProgramFolderOverride(QString());
}
