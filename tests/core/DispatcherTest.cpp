/*
 * Tests how the data module turns DOCUMENT rows into actions and how executing an action creates,
 * prepares, shows and frees the form it names. TfrmProbe counts each lifecycle call in the
 * file-level calls record, and the three flags make it refuse or throw on demand. Each test
 * therefore reads what the dispatcher did from the counters. SetUp resets counters and flags,
 * registers only the probe form, empties DOCUMENT and gives the data module a panel for embedded
 * forms. load() then inserts one row and reloads the action list.
 */
#include "tests/core/CoreFixture.h"
#include "tests/core/DocumentRows.h"

#include "core/forms/uBase.h"
#include "platform/ui/Application.h"

#include <QPointer>

using namespace tsln;
using tsln::test::CoreFixture;

namespace
{
// Shared by every TfrmProbe instance; SetUp zeroes it, and a looping test may zero it between
// cases.
struct Calls {
    int created = 0;
    int destroyed = 0;
    int setActionDoc = 0;
    int refreshed = 0;
    int prepared = 0;
    int executed = 0;
};
Calls calls;
// refusePrepare makes PrepareWindow return false, while failPrepare and failExecute make
// PrepareWindow or ExecuteWindow throw std::runtime_error.
bool refusePrepare = false;
bool failPrepare = false;
bool failExecute = false;
} // namespace

class TfrmProbe : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmProbe(QObject* owner = nullptr)
        : TfrmBase(owner)
    {
        ++calls.created;
    }
    ~TfrmProbe() override { ++calls.destroyed; }
    // The counter rises before the flag is tested, so a call that throws is still counted.
    bool PrepareWindow() override
    {
        ++calls.prepared;
        if (failPrepare)
            throw std::runtime_error("prepare failed");
        return !refusePrepare;
    }
    bool ExecuteWindow() override
    {
        ++calls.executed;
        if (failExecute)
            throw std::runtime_error("execute failed");
        return true;
    }
    void SetActionDoc(TActionDoc* doc) override
    {
        ++calls.setActionDoc;
        // Passes on to the base so the form still takes the action, which
        // TransientActionIsOwnedByItsForm relies on.
        TfrmBase::SetActionDoc(doc);
    }
    void RefreshWindow() override { ++calls.refreshed; }
};

class Dispatcher : public CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        // Reset here because these globals outlive each test.
        calls = {};
        refusePrepare = false;
        failPrepare = false;
        failExecute = false;
        // Only the probe is registered, so any other form name is unknown to the dispatcher.
        ClearFormRegistry();
        RegisterForm(FormClass<TfrmProbe>());
        exec("DELETE FROM DOCUMENT");
        panel = std::make_unique<QWidget>();
        // Embedded forms are parented to this panel, as EmbeddedActionTwiceGivesOneForm checks.
        Data->MainPanel = panel.get();
    }

    void TearDown() override
    {
        // Open forms are closed before the panel they may be parented to is destroyed.
        CloseAllOpenForms();
        panel.reset();
        ClearFormRegistry();
        CoreFixture::TearDown();
    }

    void addDoc(int id, int section, int subSection, int seq, const QString& title, const QString& type,
        const QString& navType, const QString& info, bool enabled = true)
    {
        test::addDocumentRow(id, section, subSection, seq, title, type, navType, info, enabled);
    }

    // Inserts a TREENODE row in section 200, sub-section 200, with the id as sequence and "Action
    // id" as title. It then reloads the whole list and returns that id's action.
    TActionDoc* load(int id, const QString& type, const QString& info)
    {
        addDoc(id, 200, 200, id, QString("Action %1").arg(id), type, "TREENODE", info);
        ActionDocList->Clear();
        Data->LoadActions();
        return FindActionByDocId(id);
    }

    std::unique_ptr<QWidget> panel;
};

// Expected order {2, 4, 1, 6} follows section, then sub-section, then sequence: within section 2,
// id 4 (seq 1) precedes id 1 (seq 2). Row 5 is dropped as disabled, and rows 3 and 7 are dropped
// although enabled, with sub-sections 99 and 50 against 5, 100 and 200 for the loaded rows.
TEST_F(Dispatcher, LoadsEnabledNavigationRowsInOrder)
{
    struct Row {
        int id, section, subSection, seq;
        bool enabled;
        bool loaded;
    };
    const Row rows[] = {
        { 1, 2, 200, 2, true, true },
        { 2, 1, 5, 1, true, true },
        { 3, 2, 99, 1, true, false },
        { 4, 2, 200, 1, true, true },
        { 5, 1, 1, 1, false, false },
        { 6, 3, 100, 0, true, true },
        { 7, 3, 50, 0, true, false },
    };
    for (const Row& r : rows)
        addDoc(
            r.id, r.section, r.subSection, r.seq, QString("Doc %1").arg(r.id), "", "TREENODE", "", r.enabled);
    Data->LoadActions();

    QList<int> ids;
    for (TActionDoc* a : ActionDocList->Actions())
        ids << a->DocumentId;
    EXPECT_EQ(ids, (QList<int> { 2, 4, 1, 6 }));
    // Category gives the section number as text.
    EXPECT_EQ(FindActionByDocId(4)->Category(), "2");
}

// Without a current user, executing shows one information box and aborts with SilentAbort before
// any form is made. With a user, the modal form runs once and is destroyed afterwards.
TEST_F(Dispatcher, UserRequiredRefusesWithoutCurrentUser)
{
    TActionDoc* doc = load(10, "frmProbe", "UserRequired=1,Show=Modal");
    EXPECT_THROW(Data->actNodeActionExecute(doc), ui::SilentAbort);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(messages[0].text, "You must enter a User before using this feature.");
    EXPECT_EQ(calls.created, 0);

    CurrentUserId = addUser("Ann", "Lee");
    Data->actNodeActionExecute(doc);
    EXPECT_EQ(calls.created, 1);
    EXPECT_EQ(calls.executed, 1);
    EXPECT_EQ(calls.destroyed, 1) << "a modal form is freed after it was shown";
    EXPECT_TRUE(OpenForms.isEmpty());
}

TEST_F(Dispatcher, BareUserRequiredWordDoesNotRequireAUser)
{
    // UserRequired without =1 and separated by a space rather than a comma does not enforce the
    // check.
    TActionDoc* doc = load(11, "frmProbe", "UserRequired Show=Modal");
    Data->actNodeActionExecute(doc);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(calls.executed, 1);
}

TEST_F(Dispatcher, UnregisteredFormShowsItsDescription)
{
    TActionDoc* doc = load(12, "frmNowhere", "");
    Data->actNodeActionExecute(doc);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, ui::MessageKind::Error);
    // Lists the form name and the action's fields joined by \r\n, each name padded to one width
    // before =.
    EXPECT_EQ(messages[0].text,
        "Form Class Doesn't Exist!!\r\nfrmNowhere\r\nAction Document Information:\r\n"
        "Title        =Action 12\r\nDocumentId   =12\r\nSectionId    =200\r\n"
        "SubSectionId =200\r\nType         =frmNowhere\r\nNavType      =TREENODE");
}

// FRMPROBE in capitals still finds the probe, and with no Show key the form is embedded. The
// second execution reuses it: it is created once, SetActionDoc and RefreshWindow run once in all,
// and prepare and execute run on each call.
TEST_F(Dispatcher, EmbeddedActionTwiceGivesOneForm)
{
    TActionDoc* doc = load(13, "FRMPROBE", "");
    Data->actNodeActionExecute(doc);
    Data->actNodeActionExecute(doc);
    EXPECT_EQ(calls.created, 1);
    EXPECT_EQ(calls.setActionDoc, 1);
    EXPECT_EQ(calls.refreshed, 1);
    EXPECT_EQ(calls.prepared, 2);
    EXPECT_EQ(calls.executed, 2);
    ASSERT_EQ(OpenForms.size(), 1);
    EXPECT_EQ(OpenForms.first()->parentWidget(), panel.get());
    EXPECT_EQ(qobject_cast<TfrmBase*>(OpenForms.first().data())->ActionDoc(), doc);
}

// A stand-alone form whose PrepareWindow returns false is destroyed without being executed.
TEST_F(Dispatcher, RefusedStandAloneFormIsFreed)
{
    refusePrepare = true;
    TActionDoc* doc = load(14, "frmProbe", "Show=Window");
    Data->actNodeActionExecute(doc);
    EXPECT_EQ(calls.created, 1);
    EXPECT_EQ(calls.executed, 0);
    EXPECT_EQ(calls.destroyed, 1);
}

TEST_F(Dispatcher, StandAloneFormThatFailsToOpenIsFreedAndTheErrorPassesOn)
{
    const struct {
        const char* name;
        const char* info;
        bool prepare, execute;
    } cases[] = {
        { "prepare fails", "Show=Window", true, false },
        { "modal form fails while shown", "Show=Modal", false, true },
    };
    // Ids start at 41 so each case inserts a new row.
    int id = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls = {};
        failPrepare = c.prepare;
        failExecute = c.execute;
        TActionDoc* doc = load(++id, "frmProbe", c.info);
        // The form's exception propagates out of actNodeActionExecute after the form is destroyed.
        EXPECT_THROW(Data->actNodeActionExecute(doc), std::runtime_error);
        EXPECT_EQ(calls.created, 1);
        EXPECT_EQ(calls.destroyed, 1) << "the form must not linger";
        EXPECT_TRUE(OpenForms.isEmpty());
    }
}

TEST_F(Dispatcher, TransientActionIsOwnedByItsForm)
{
    // QPointer turns null when the transient action is deleted, which is how the test sees it
    // freed.
    QPointer<TActionDoc> url = TActionDoc::CreateForURL("https://example.org/");
    EXPECT_TRUE(url->Describe().contains("DocumentId   =0\r\n"));
    EXPECT_TRUE(url->Describe().contains("Type         =frmWebBrowser"));
    auto* form = CreateForm<TfrmProbe>(url);
    TActionDoc* loaded = load(15, "frmProbe", "");
    form->SetActionDoc(loaded);
    EXPECT_TRUE(url.isNull()) << "a transient action is freed when replaced";
    form->SetActionDoc(nullptr);
    EXPECT_NE(FindActionByDocId(15), nullptr) << "a loaded action is never freed by a form";
    delete form;
}

TEST_F(Dispatcher, FindActionByTitleIsCaseSensitive)
{
    addDoc(20, 200, 200, 1, "Manage Disputes", "", "TREENODE", "");
    Data->LoadActions();
    EXPECT_NE(FindActionByTitle("Manage Disputes"), nullptr);
    EXPECT_EQ(FindActionByTitle("manage disputes"), nullptr);
}

// The 64 by 64 button picture comes back 40 by 40 while the 16 by 16 tree picture keeps its size.
// Each list keeps its own count: action 30's button picture loads first, so 31's lands at index 1
// while its tree picture is index 0.
TEST_F(Dispatcher, TreeAndButtonPicturesKeepTheirOwnIndexes)
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(temp.file("images/tree.png")));
    QPixmap blue(64, 64);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(temp.file("images/button.png")));
    addDoc(30, 200, 200, 1, "Before", "", "TREENODE", "BtnImage=button.png");
    addDoc(31, 200, 200, 2, "Both", "", "TREENODE", "TVImage=tree.png,BtnImage=button.png");
    addDoc(32, 200, 200, 3, "Missing", "", "TREENODE", "TVImage=nowhere.png");
    Data->LoadActions();

    TActionDoc* both = FindActionByDocId(31);
    EXPECT_EQ(both->TreeImageIndex, 0);
    EXPECT_EQ(both->ButtonImageIndex, 1);
    EXPECT_EQ(both->ImageIndex, 1);
    EXPECT_EQ(Data->TreeViewImages.at(both->TreeImageIndex).size(), QSize(16, 16));
    EXPECT_EQ(Data->ButtonImages.at(both->ButtonImageIndex).size(), QSize(40, 40));
    // A missing file leaves index -1 and, per the check below, shows no message.
    EXPECT_EQ(FindActionByDocId(32)->ImageIndex, -1) << "a picture that cannot be loaded is skipped";
    EXPECT_TRUE(messages.empty());
}

#include "DispatcherTest.moc"
