/*
 * Checks that a record dialog binds itself from declarations alone: the base table and window
 * title set on its client area, and the field and lookup list named in properties on each input.
 * Editing a creditor row shows its values and saves typed changes. A field the row lacks is
 * reported by name, and dialogs share each lookup list.
 */
#include "tests/core/CoreFixture.h"

#include "core/forms/LookupLists.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/FormBinding.h"
#include "tests/support/GuiHelpers.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace tsln;

// A record dialog as a layout declares it: its table and key on the root, the field of each input
// and the list of its lookup as properties. Fields come from the test.
class TfrmEdtBindingProbe : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    // Static, so a test can change the field name before the dialog is built; TearDown puts it
    // back so later tests see the right name.
    static inline QString NameField = QStringLiteral("Name");

    explicit TfrmEdtBindingProbe(QObject* owner = nullptr)
        : TfrmBaseDialogDBEdit(owner)
    {
        ClientArea()->setWindowTitle(QStringLiteral("Creditor"));
        // No SQL is given here; the row is read through this table and the key passed to
        // EditRecord.
        ClientArea()->setProperty("BaseTable", QStringLiteral("USERCREDITOR"));
        auto* layout = new QVBoxLayout(ClientArea());
        dbeName = new ui::DBEdit(ClientArea());
        dbeName->setProperty(ui::DataFieldProperty, NameField);
        dblcState = new ui::DBLookupComboBox(ClientArea());
        dblcState->setProperty(ui::DataFieldProperty, QStringLiteral("StateId"));
        dblcState->setProperty(ui::LookupListProperty, QStringLiteral("STATE"));
        layout->addWidget(dbeName);
        layout->addWidget(dblcState);
    }

    ui::DBEdit* dbeName;
    ui::DBLookupComboBox* dblcState;
};

namespace
{

class RecordBinding : public test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        CurrentUserId = addUser("Ann", "Lee");
        // The state is looked up by abbreviation so the row points at a real STATE key, which the
        // combo box then shows as that abbreviation.
        exec(QStringLiteral("INSERT INTO USERCREDITOR (USERID, NAME, ACCNODESCR, STATEID) "
                            "SELECT %1, 'Acme Bank', '4111', STATEID FROM STATE WHERE ABRV = 'OH'")
                 .arg(CurrentUserId));
        creditor = int(scalar("SELECT MAX(USERCREDITORID) FROM USERCREDITOR"));
    }

    void TearDown() override
    {
        TfrmEdtBindingProbe::NameField = QStringLiteral("Name");
        CoreFixture::TearDown();
    }

    int creditor = 0;
};

TEST_F(RecordBinding, TheLayoutAloneBindsTheRowItsInputsAndTheirLookups)
{
    QString name, state, caption;
    test::onNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<TfrmEdtBindingProbe*>(modal);
        ASSERT_TRUE(d);
        caption = d->Caption();
        name = d->dbeName->text();
        state = d->dblcState->currentText();
        d->dbeName->selectAll();
        QTest::keyClicks(d->dbeName, "Acme Savings");
        d->btnOK->click();
    });
    EXPECT_TRUE(EditRecord(nullptr, FormClass<TfrmEdtBindingProbe>(), creditor));
    // The caption is the window title with an Edit prefix.
    EXPECT_EQ(caption, "Edit Creditor");
    EXPECT_EQ(name, "Acme Bank");
    EXPECT_EQ(state, "OH");
    // The typed text replaced the whole name because the input's text was selected first.
    EXPECT_EQ(text("SELECT NAME FROM USERCREDITOR"), "Acme Savings");
}

// A misspelled field name fails loudly when the row is read, naming the field and the query,
// instead of leaving an empty read-only input.
TEST_F(RecordBinding, AFieldTheQueryLacksFailsWithItsName)
{
    TfrmEdtBindingProbe::NameField = QStringLiteral("Nmae");
    EXPECT_THROW(EditRecord(nullptr, FormClass<TfrmEdtBindingProbe>(), creditor), std::runtime_error);
    ASSERT_FALSE(messages.empty());
    // The message names both the bad field and OpenQuery, so the failing read can be found from
    // the text alone.
    EXPECT_TRUE(messages.front().text.startsWith("Field 'Nmae' not found in Query"))
        << messages.front().text.toStdString();
    EXPECT_TRUE(messages.front().text.contains("OpenQuery"));
}

TEST_F(RecordBinding, LookupListsAreReadOnceAndShared)
{
    std::unique_ptr<TfrmEdtBindingProbe> first(CreateForm<TfrmEdtBindingProbe>());
    std::unique_ptr<TfrmEdtBindingProbe> second(CreateForm<TfrmEdtBindingProbe>());
    EXPECT_EQ(first->dblcState->listSource(), second->dblcState->listSource());
    // The list was declared as STATE and is found as state, so list names match without regard to
    // case; both dialogs hold the one shared source.
    EXPECT_EQ(first->dblcState->listSource(), sharedLookupList("state"));
    EXPECT_GT(first->dblcState->count(), 50);
    // An unknown list name throws rather than giving an empty list.
    EXPECT_THROW(sharedLookupList("NOSUCHLIST"), std::runtime_error);
}

} // namespace

#include "RecordBindingTest.moc"
