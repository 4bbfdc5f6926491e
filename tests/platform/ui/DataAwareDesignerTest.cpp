#include "DataAwareFixture.h"

#include "platform/db/DbError.h"
#include "platform/ui/FormBinding.h"
#include "platform/ui/FormComponents.h"
#include "ui_DataAwareForm.h"

#include <QTest>

#include <functional>

using namespace tsln;

namespace
{

// The data-aware widgets as a form's Designer file promotes them: made by the generated code,
// bound by the fields the file names.
class DataAwareDesigner : public test::DataAwareFixture
{
protected:
    void SetUp() override
    {
        DataAwareFixture::SetUp();
        form.setupUi(&widget);
        EXPECT_EQ(ui::bindDataAwareChildren(&widget, &source), 2);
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
    EXPECT_EQ(names, QStringList({ "DataSetFirst1", "lblPhone", "dbePhone", "DBCheckBox1", "DBGrid" }));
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

// A field the layout or a grid column names and the query lacks is an error that names both.
TEST_F(DataAwareDesigner, AFieldTheQueryLacksIsNamedWhenItOpens)
{
    openPerson(1);
    EXPECT_NO_THROW(ui::checkBoundFields(&widget, person));

    const struct {
        const char* what;
        std::function<void()> misspell;
    } cases[] = {
        { "input", [&] { form.dbePhone->setDataField("PHOEN"); } },
        { "grid column",
            [&] {
                form.DBGrid->setColumns({ { "PHOEN", "Phone", 10, ui::GridColumn::Unit::Characters, nullptr } });
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.misspell();
        try {
            ui::checkBoundFields(&widget, person);
            ADD_FAILURE() << "no error";
        } catch (const db::DbError& e) {
            EXPECT_EQ(e.message(), "Field 'PHOEN' not found in Query");
        }
        form.dbePhone->setDataField("PHONE");
        form.DBGrid->setColumns({});
    }
}

} // namespace
