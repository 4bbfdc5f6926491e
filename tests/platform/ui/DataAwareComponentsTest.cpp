/*
 * Tests form helpers on plain Qt objects. One lists a form's named widgets and actions depth-first
 * in creation order, another keeps Tag and HelpContext as dynamic properties. A test helper
 * answers the next modal dialog from a callback.
 */
#include "platform/ui/FormComponents.h"
#include "tests/support/GuiHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

using namespace tsln;

namespace
{

// Gives each object a parent and an objectName; the parent owns it, so nothing is deleted by hand.
template <typename T, typename Parent> T* make(Parent* parent, const char* name)
{
    T* object = new T(parent);
    object->setObjectName(name);
    return object;
}

TEST(FormComponents, NamedWidgetsAndActionsDepthFirstInCreationOrder)
{
    QWidget form;
    make<QLineEdit>(&form, "dbeFirstName");
    auto* group = make<QGroupBox>(&form, "pnlMain");
    make<QComboBox>(group, "cmbxState"); // its own inner widgets are not components
    auto* tabs = make<QTabWidget>(group, "pgcMain");
    // Made without a parent and handed to addTab, which reparents it into the tab widget. It must
    // still be listed after pgcMain, right before its own grid.
    auto* page = make<QWidget>(static_cast<QWidget*>(nullptr), "tsNotes");
    tabs->addTab(page, "Notes");
    make<QTableView>(page, "DBGrid");
    make<QAction>(&form, "DataSetAdd");
    auto* popup = make<QMenu>(&form, "PopupMenu");
    make<QAction>(popup, "DataSetDelete");
    auto* other = make<QDialog>(&form, "frmOther"); // another form's components are its own
    make<QPushButton>(other, "btnOther");
    new QPushButton(&form); // unnamed: made in code for layout only
    make<QPushButton>(&form, "btnClose");

    QStringList names;
    for (QObject* c : ui::componentsInCreationOrder(&form))
        names << c->objectName();
    // Left out: the combo box's inner widgets, the unnamed button, and the dialog with its button.
    // Kept: the actions, the menu and the menu's action, in creation order.
    EXPECT_EQ(names,
        QStringList({ "dbeFirstName", "pnlMain", "cmbxState", "pgcMain", "tsNotes", "DBGrid", "DataSetAdd",
            "PopupMenu", "DataSetDelete", "btnClose" }));
}

TEST(FormComponents, TagAndHelpContextAreDynamicProperties)
{
    QLineEdit edit;
    QAction action;
    // Objects that never had the property read as 0.
    EXPECT_EQ(ui::tagOf(&edit), 0);
    EXPECT_EQ(ui::helpContextOf(&action), 0);
    // A property set directly reads back through tagOf, and setTag can be read back as the plain
    // Tag property, so both paths use the same name.
    edit.setProperty("Tag", 2); // as a .ui file sets it
    ui::setHelpContext(&edit, 205);
    ui::setTag(&action, 7);
    EXPECT_EQ(ui::tagOf(&edit), 2);
    EXPECT_EQ(ui::helpContextOf(&edit), 205);
    EXPECT_EQ(action.property("Tag").toInt(), 7);
}

TEST(GuiHelpers, AnswersTheNextModalBox)
{
    QString seen;
    // Registered before exec, since exec blocks until the box closes. The callback clicks No, so
    // exec returns No.
    test::onNextModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        seen = box->text();
        box->button(QMessageBox::No)->click();
    });
    QMessageBox box(QMessageBox::Question, "Tessaline", "Delete?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.exec(), QMessageBox::No);
    EXPECT_EQ(seen, "Delete?");
}

} // namespace
