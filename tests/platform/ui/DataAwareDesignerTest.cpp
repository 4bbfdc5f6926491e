#include "DataAwareFixture.h"

#include "platform/ui/FormComponents.h"
#include "ui_DataAwareForm.h"

#include <QTest>

using namespace tsln;

namespace {

// The data-aware widgets as a form's Designer file promotes them: made by the generated code,
// bound in the form's own code.
class DataAwareDesigner : public test::DataAwareFixture {
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        form.setupUi(&widget);
        form.dbePhone->setDataSource(&source);
        form.dbePhone->setDataField("PHONE");
        form.DBCheckBox1->setDataSource(&source);
        form.DBCheckBox1->setDataField("FLAG");
        form.DBGrid->setDataSource(&source);
        person.SetHandler(db::DataSetEvent::AfterOpen,
                          [](db::Query& q) { q.FieldByName("PHONE")->SetEditMask("!000-000-0000;1;_"); });
    }

    QWidget widget;
    Ui::DataAwareForm form;
};

TEST_F(DataAwareDesigner, SettingsFromTheFileReachTheWidgets)
{
    EXPECT_EQ(form.DBCheckBox1->valueChecked(), "Y");
    EXPECT_TRUE(form.DBGrid->noColumnFit());
    EXPECT_EQ(ui::tagOf(form.dbePhone), 2);
    EXPECT_EQ(ui::helpContextOf(form.DBCheckBox1), 206);
    // Unbound until the query opens, whatever the file said.
    EXPECT_TRUE(form.dbePhone->isReadOnly());

    QStringList names;
    for (QObject* c : ui::componentsInCreationOrder(&widget))
        names << c->objectName();
    // The generated code makes the actions first.
    EXPECT_EQ(names, QStringList({"DataSetFirst1", "lblPhone", "dbePhone", "DBCheckBox1", "DBGrid"}));
}

TEST_F(DataAwareDesigner, BoundWidgetsShowAndStoreTheRow)
{
    openPerson(1);
    EXPECT_FALSE(form.dbePhone->isReadOnly());
    EXPECT_EQ(form.dbePhone->displayText(), "555-000-1111");
    EXPECT_TRUE(form.DBCheckBox1->isChecked());
    EXPECT_EQ(form.DBGrid->model()->rowCount(), 1);

    QTest::keyClick(form.DBCheckBox1, Qt::Key_Space);
    person.Post();
    EXPECT_EQ(stored("FLAG", 1), QString("N"));
}

} // namespace
