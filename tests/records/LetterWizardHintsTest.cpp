// Every control of the letter wizards gets its hint from the shipped hint file.
#include "tests/records/RecordsFixture.h"

#include "records/uWizCreditorComm.h"
#include "records/uWizOrderReport.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTextEdit>

using namespace tsln;

namespace
{

// Uses RecordsFixture as it stands, with no setup of its own.
class LetterWizardHints : public test::RecordsFixture
{
};

TEST_F(LetterWizardHints, EveryControlOfTheWizardPagesHasAHint)
{
    const TFormClass forms[] = { FormClass<TfrmWizardOrderReport>(), FormClass<TfrmWizardCreditorComm>() };
    for (const TFormClass& formClass : forms) {
        SCOPED_TRACE(formClass.ClassName.toStdString());
        std::unique_ptr<TfrmBase> form(formClass.Create(nullptr));
        // Only the widgets inside the page stack are checked, so controls outside the pages are
        // not required to have hints.
        QWidget* pages = form->findChild<QWidget*>("Notebook");
        ASSERT_NE(pages, nullptr);
        int controls = 0;
        for (QWidget* w : pages->findChildren<QWidget*>()) {
            // Unlike the record-form test, every button counts here, even one without a name up to
            // this point, and rich-text editors count too.
            const bool control = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                || qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w)
                || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QAbstractButton*>(w);
            if (!control || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            ++controls;
            EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
        }
        // Guards against a wizard whose pages hold no matching control, which would otherwise pass
        // with nothing checked.
        EXPECT_GT(controls, 0);
    }
    // Building the wizards must not have shown any message.
    EXPECT_TRUE(messages.empty());
}

} // namespace

namespace
{

// The help beside each page after the first is the wizard's own text, not the default message.
TEST_F(LetterWizardHints, EveryPageAfterTheFirstHasItsHelp)
{
    // The form name is the DOCUMENT.TYPE under which the wizard's help texts are stored.
    const struct {
        TFormClass formClass;
        const char* form;
    } wizards[] = { { FormClass<TfrmWizardOrderReport>(), "frmWizardOrderReport" },
        { FormClass<TfrmWizardCreditorComm>(), "frmWizardCreditorComm" } };
    for (const auto& wizard : wizards) {
        SCOPED_TRACE(wizard.form);
        std::unique_ptr<TfrmBase> form(wizard.formClass.Create(nullptr));
        auto* base = qobject_cast<TfrmBaseWizard*>(form.get());
        ASSERT_NE(base, nullptr);
        // Page 0 is skipped. Each later page N is looked up under the title PAGEN.
        for (int page = 1; page < base->Notebook->count(); ++page) {
            SCOPED_TRACE(page);
            base->Notebook->setCurrentIndex(page);
            // Turning to the page alone is not enough; UpdatePage loads the page's help into
            // reHelp.
            base->UpdatePage();
            const QString help
                = text(QString("SELECT BODY FROM DOCUMENT WHERE TYPE = '%1' AND NAVTYPE = 'HELP' "
                               "AND TITLE = 'PAGE%2'")
                           .arg(wizard.form)
                           .arg(page));
            // A missing help text would otherwise match an empty help box and pass.
            EXPECT_FALSE(help.isEmpty());
            // Leading and trailing white space is ignored on both sides of the comparison.
            EXPECT_EQ(base->reHelp->toPlainText().trimmed().toStdString(), help.trimmed().toStdString());
        }
    }
}

} // namespace
