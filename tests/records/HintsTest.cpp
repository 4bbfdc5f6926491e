/*
 * Checks the tooltips of the record forms in two ways. The first test builds each form, walks its
 * child widgets, keeps only the named input controls that a user works with, and expects each of
 * them to carry a tooltip. The second test writes its own hint file into the test folder in which
 * every context number's hint is that number. It then reads every component's tooltip back as a
 * number and checks that it lies inside the form's range. Both tests build the forms with no
 * parent and free them at the end of each pass of the loop.
 */
#include "tests/records/RecordsFixture.h"

#include "records/uBrwsBureau.h"
#include "records/uBrwsUser.h"
#include "records/uBrwsUserBureau.h"
#include "records/uBrwsUserCreditor.h"
#include "records/uBrwsUserPositiveAcct.h"
#include "records/uEdtBureau.h"
#include "records/uEdtUser.h"
#include "records/uEdtUserAddress.h"
#include "records/uEdtUserBureau.h"
#include "records/uEdtUserCreditor.h"
#include "records/uEdtUserEmployer.h"
#include "records/uEdtUserPositiveAcct.h"
#include "records/uSelBureau.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace tsln;

namespace
{

// Adds nothing of its own: the database, the temporary folder and the list of shown messages all
// come from RecordsFixture.
class Hints : public test::RecordsFixture
{
};

// Every control the user works with gets its hint from the shipped hint file: the numbers in the
// layouts and the code match the file's entries.
TEST_F(Hints, EveryControlOfTheRecordFormsHasAHint)
{
    // The thirteen record forms. Each one is created through its TFormClass, the same path the
    // application uses, so the hints are applied as they would be at run time.
    const TFormClass forms[] = { FormClass<TfrmEdtuser>(), FormClass<TfrmEdtUserAddress>(),
        FormClass<TfrmEdtUserEmployer>(), FormClass<TfrmBrwsUser>(), FormClass<TfrmEdtBureau>(),
        FormClass<TfrmBrwsBureau>(), FormClass<TfrmSelBureau>(), FormClass<TFrmEdtUserBureau>(),
        FormClass<TFrmBrwsUserBureau>(), FormClass<TFrmEdtUserCreditor>(), FormClass<TFrmBrwsUserCreditor>(),
        FormClass<TfrmEdtUserPositiveAcct>(), FormClass<TFrmBrwsUserPositiveAcct>() };
    for (const TFormClass& formClass : forms) {
        SCOPED_TRACE(formClass.ClassName.toStdString());
        std::unique_ptr<TfrmBase> form(formClass.Create(nullptr));
        int controls = 0;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w)
                || (qobject_cast<QAbstractButton*>(w) && !w->objectName().isEmpty());
            // Tab bars bring their own scroll buttons.
            if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_")
                || w->objectName().startsWith("Scroll"))
                continue;
            ++controls;
            // The widget's object name goes into the failure message, so the control that lacks a
            // hint can be found in the form's layout.
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
        }
        // Keeps the test from passing with nothing checked, for example when the filter above
        // matches no widget on a form.
        EXPECT_GT(controls, 0);
    }
    // Building the forms and applying their hints must not have shown any message.
    EXPECT_TRUE(messages.empty());
}

// Each form's controls carry numbers from the form's own range, so the later forms' ranges stay
// theirs: with a hint file whose hint is the number itself, every hint shown lies in the range.
TEST_F(Hints, EachFormUsesItsOwnRangeOfNumbers)
{
    // Writes the file into the fixture's temporary folder, replacing any earlier content, before
    // any form is created in this test.
    QFile file(temp.file(QStringLiteral("ToolTips.xml")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<ToolTips>");
    // Numbers 1 to 3999 cover every range in the cases below; the highest one checked is 3146.
    for (int number = 1; number < 4000; ++number)
        file.write(QStringLiteral("<C ContextId=\"%1\"><Hint>%1</Hint></C>").arg(number).toUtf8());
    file.write("</ToolTips>");
    file.close();

    // An inclusive range of context numbers for each form. Ranges need not come in form order: the
    // positive-account forms, at 1900 and 2000, are listed after the bureau forms, at 3000 and
    // 3100.
    const struct {
        TFormClass form;
        int first;
        int last;
    } cases[] = {
        { FormClass<TfrmBrwsUser>(), 100, 133 },
        { FormClass<TfrmEdtuser>(), 200, 227 },
        { FormClass<TfrmEdtUserAddress>(), 300, 321 },
        { FormClass<TfrmEdtUserEmployer>(), 400, 422 },
        { FormClass<TFrmBrwsUserBureau>(), 700, 720 },
        { FormClass<TfrmSelBureau>(), 800, 834 },
        { FormClass<TFrmEdtUserBureau>(), 900, 952 },
        { FormClass<TfrmBrwsBureau>(), 3000, 3020 },
        { FormClass<TfrmEdtBureau>(), 3100, 3146 },
        { FormClass<TFrmBrwsUserPositiveAcct>(), 1900, 1920 },
        { FormClass<TfrmEdtUserPositiveAcct>(), 2000, 2029 },
        { FormClass<TFrmBrwsUserCreditor>(), 2300, 2320 },
        { FormClass<TFrmEdtUserCreditor>(), 2400, 2424 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form.ClassName.toStdString());
        std::unique_ptr<TfrmBase> form(c.form.Create(nullptr));
        int numbered = 0;
        // Searches QObject rather than QWidget, so actions and other non-widget children are
        // checked along with the controls.
        for (QObject* component : form->findChildren<QObject*>()) {
            // Reading the property by name works on any QObject; an object without a toolTip
            // property gives an invalid value, which converts to an empty string.
            QString hint = component->property("toolTip").toString();
            if (auto* action = qobject_cast<QAction*>(component))
                hint = action->toolTip();
            bool isNumber = false;
            // A hint that is not a whole number is skipped. For example, "205" on TfrmEdtuser
            // passes because it lies within 200 to 227, while "2105" on the same form fails the
            // upper bound.
            const int number = hint.toInt(&isNumber);
            if (!isNumber)
                continue;
            ++numbered;
            EXPECT_GE(number, c.first) << component->objectName().toStdString();
            EXPECT_LE(number, c.last) << component->objectName().toStdString();
        }
        // At least one numbered component per form, so a form whose hints were not applied cannot
        // pass with nothing checked.
        EXPECT_GT(numbered, 0);
    }
}

} // namespace
