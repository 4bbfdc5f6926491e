/*
 * Drives the data-aware choice and display widgets against the fixture's person query and data
 * source. Each test opens one person with openPerson and binds a widget by data source and field
 * name. It then acts through QTest key events, posts, and compares stored() for that field and
 * person. The lookup combo fixture adds a second query of states as the list source, which each
 * test opens when it needs it.
 */
#include "DataAwareFixture.h"

#include "platform/db/Field.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBRichView.h"
#include "platform/ui/DBText.h"
#include "platform/ui/IdCombo.h"

#include <QLineEdit>
#include <QTest>

using namespace tsln;

namespace
{

using DataAwareChoice = test::DataAwareFixture;

TEST_F(DataAwareChoice, CheckBoxOnTextAndBooleanFields)
{
    // valueChecked and valueUnchecked are null for the boolean ACTIVE field, so the box keeps its
    // own defaults there.
    struct Case {
        const char* field;
        const char* valueChecked;
        const char* valueUnchecked;
        int personId;
        bool checkedBefore;
        const char* fieldAfterClick; // as the form's click handler reads it
        QVariant storedAfterClick;
    };
    // Person 1 has FLAG Y and starts checked; the space key unchecks it, the handler reads N and N
    // is stored. For ACTIVE, the handler sees True or False as text while 1 or 0 is stored.
    const Case cases[] = {
        { "FLAG", "Y", "N", 1, true, "N", QString("N") },
        { "FLAG", "Y", "N", 3, false, "Y", QString("Y") },
        { "FLAG", "Y", "N", 2, false, "Y", QString("Y") }, // NULL shows unchecked
        { "ACTIVE", nullptr, nullptr, 1, true, "False", QString("0") },
        { "ACTIVE", nullptr, nullptr, 2, false, "True", QString("1") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " of person " + std::to_string(c.personId));
        openPerson(c.personId);
        ui::DBCheckBox box;
        if (c.valueChecked) {
            box.setValueChecked(c.valueChecked);
            box.setValueUnchecked(c.valueUnchecked);
        }
        box.setDataSource(&source);
        box.setDataField(c.field);
        EXPECT_EQ(box.isChecked(), c.checkedBefore);

        // A click handler of the form reads the field's new value.
        QString seenByHandler;
        // Connected after binding, so the handler must already see the new value, which means the
        // box writes the field before this connection is called.
        QObject::connect(
            &box, &QCheckBox::clicked, [&] { seenByHandler = person.FieldByName(c.field)->AsString(); });
        // Space clicks the check box, which must toggle it and move the row from Browse into Edit.
        QTest::keyClick(&box, Qt::Key_Space);
        EXPECT_EQ(box.isChecked(), !c.checkedBefore);
        EXPECT_EQ(person.State(), db::DataSetState::Edit);
        EXPECT_EQ(seenByHandler, c.fieldAfterClick);
        person.Post();
        EXPECT_EQ(stored(c.field, c.personId), c.storedAfterClick);
    }
}

TEST_F(DataAwareChoice, CheckBoxRefusesClicksWhenTheRowCannotBeEdited)
{
    openPerson(1);
    ui::DBCheckBox box;
    box.setValueChecked("Y");
    box.setDataSource(&source);
    box.setDataField("FLAG");
    // With auto-edit off, a browsing row cannot start an edit, so the click is refused. Read-only
    // refuses it too, even with auto-edit back on.
    source.SetAutoEdit(false);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(person.State(), db::DataSetState::Browse);

    source.SetAutoEdit(true);
    box.setReadOnly(true);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(person.State(), db::DataSetState::Browse);
}

class LookupCombo : public test::DataAwareFixture
{
protected:
    // Binds the list before the data field and leaves states closed, so each test decides whether
    // the list or the row is opened first.
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        states.SetConnection(connection.get());
        states.SetSQL({ "SELECT STATEID, ABRV FROM STATE", "ORDER BY ABRV" });
        listSource.SetDataSet(&states);
        combo.setListSource(&listSource);
        combo.setKeyField("STATEID");
        combo.setListField("ABRV");
        combo.setDataSource(&source);
        combo.setDataField("STATEID");
    }

    // Built without a connection; SetUp gives it the fixture's connection.
    db::Query states { nullptr };
    db::DataSource listSource;
    ui::DBLookupComboBox combo;
};

TEST_F(LookupCombo, ShowsTheListTextOfTheStoredKey)
{
    states.Open();
    openPerson(1);
    // Three states; person 1's key shows as NY, and person 2's NULL key selects nothing (index
    // -1).
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "NY");
    openPerson(2); // NULL key: nothing selected
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(LookupCombo, ItemsFollowTheListOpenedAfterTheRow)
{
    // With the list still closed the combo has no items. Opening the list afterwards must fill it
    // and select person 3's TX.
    openPerson(3);
    EXPECT_EQ(combo.count(), 0);
    states.Open();
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentText(), "TX");
}

TEST_F(LookupCombo, ChoosingAnItemStoresItsKey)
{
    states.Open();
    openPerson(1);
    // Down moves to the next item in ABRV order, and the field then holds that item's key, 3, not
    // its text.
    QTest::keyClick(&combo, Qt::Key_Down); // NY -> TX
    EXPECT_EQ(combo.currentText(), "TX");
    EXPECT_EQ(person.FieldByName("STATEID")->AsInteger(), 3);
    person.Post();
    EXPECT_EQ(stored("STATEID", 1), QString("3"));
}

TEST_F(DataAwareChoice, ComboBoxStoresItsText)
{
    openPerson(1);
    ui::DBComboBox combo;
    // The items are N and Y, and FLAG Y selects Y. Up picks N, and the item's text is what gets
    // stored.
    combo.addItems({ "N", "Y" });
    combo.setDataSource(&source);
    combo.setDataField("FLAG");
    EXPECT_EQ(combo.currentText(), "Y");
    QTest::keyClick(&combo, Qt::Key_Up);
    EXPECT_EQ(combo.currentText(), "N");
    person.Post();
    EXPECT_EQ(stored("FLAG", 1), QString("N"));
}

TEST_F(DataAwareChoice, EditableComboBoxStoresTypedText)
{
    openPerson(2);
    ui::DBComboBox combo;
    // NAME is Bob, which is not in the list but still shows. The typed keys are appended to make
    // Bobby, and typing alone puts the row into Edit.
    combo.setEditable(true);
    combo.addItems({ "N", "Y" });
    combo.setDataSource(&source);
    combo.setDataField("NAME");
    EXPECT_EQ(combo.currentText(), "Bob");
    QTest::keyClicks(combo.lineEdit(), "by");
    EXPECT_EQ(person.State(), db::DataSetState::Edit);
    person.Post();
    EXPECT_EQ(stored("NAME", 2), QString("Bobby"));
}

TEST_F(DataAwareChoice, IdComboBoxStoresTheChosenId)
{
    openPerson(3);
    ui::DBIdComboBox combo;
    // Each item carries a shown text and an id. Home picks the first item, California, so id 1 is
    // stored.
    ui::addIdItem(&combo, "California", 1);
    ui::addIdItem(&combo, "New York", 2);
    ui::addIdItem(&combo, "Texas", 3);
    combo.setDataSource(&source);
    combo.setDataField("STATEID");
    EXPECT_EQ(combo.currentText(), "Texas");
    QTest::keyClick(&combo, Qt::Key_Home);
    person.Post();
    EXPECT_EQ(stored("STATEID", 3), QString("1"));
}

TEST_F(DataAwareChoice, TextAndRichViewShowTheirFieldAndFollowTheRow)
{
    openPerson(1);
    ui::DBText label;
    label.setDataSource(&source);
    label.setDataField("BDATE");
    ui::DBRichView view;
    view.setDataSource(&source);
    view.setDataField("NAME");
    EXPECT_EQ(label.text(), "03/07/1980");
    EXPECT_EQ(view.toPlainText(), "Ann");
    // The rich view can only display its field, never edit it.
    EXPECT_TRUE(view.isReadOnly());

    QByteArray handed;
    // Setting a loader reloads the current field at once: the loader gets the field's raw bytes,
    // and whatever it puts in the edit replaces the shown text.
    view.setRichTextLoader([&](QTextEdit* edit, const QByteArray& bytes) {
        handed = bytes;
        edit->setPlainText("loaded");
    });
    EXPECT_EQ(handed, "Ann");
    EXPECT_EQ(view.toPlainText(), "loaded");

    // Closing the query must clear the label, not leave the last row's date.
    person.Close();
    EXPECT_EQ(label.text(), "");
}

} // namespace
