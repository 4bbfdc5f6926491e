#include "tests/records/RecordsFixture.h"

#include "records/uBrwsBureau.h"
#include "records/uBrwsUser.h"
#include "records/uBrwsUserBureau.h"
#include "records/uEdtBureau.h"
#include "records/uEdtUser.h"
#include "records/uEdtUserAddress.h"
#include "records/uEdtUserBureau.h"
#include "records/uEdtUserEmployer.h"
#include "records/uSelBureau.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace tsln;

namespace
{

class Hints : public test::RecordsFixture
{
};

// Every control the user works with gets its hint from the shipped hint file: the numbers in the
// layouts and the code match the file's entries.
TEST_F(Hints, EveryControlOfTheRecordFormsHasAHint)
{
    const TFormClass forms[]
        = { FormClass<TfrmEdtuser>(), FormClass<TfrmEdtUserAddress>(), FormClass<TfrmEdtUserEmployer>(),
              FormClass<TfrmBrwsUser>(), FormClass<TfrmEdtBureau>(), FormClass<TfrmBrwsBureau>(),
              FormClass<TfrmSelBureau>(), FormClass<TFrmEdtUserBureau>(), FormClass<TFrmBrwsUserBureau>() };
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
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
        }
        EXPECT_GT(controls, 0);
    }
    EXPECT_TRUE(messages.empty());
}

} // namespace
