// The texts the wizards show, read from the real forms and the shipped help as the user reads them.
#include "tests/records/RecordsFixture.h"

#include "records/uWizDispute.h"
#include "records/uWizOrderReport.h"
#include "records/uWizPositiveAcct.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QStackedWidget>
#include <QTextEdit>

using namespace tsln;

namespace
{

// A fixture of its own with nothing added, so these tests get their own suite name.
class WizardTexts : public test::RecordsFixture
{
};

// Creates each form by its class and compares one widget's caption with the text the user reads.
TEST_F(WizardTexts, ChoicesAndCaptionsReadAsWritten)
{
    // Each case names a form class, the object name of a widget on it, and its exact caption; the
    // widget may be a button or a group box.
    const struct {
        TFormClass formClass;
        const char* widget;
        const char* text;
    } cases[] = {
        { FormClass<TfrmWizardDispute>(), "rbNothing", "Nothing, I'm Done" },
        { FormClass<TfrmWizardOrderReport>(), "gbxIds", "Enclosing the Following Forms of Identification" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widget);
        // The form has no parent and is owned by the unique_ptr, so it is destroyed at the end of
        // each pass.
        std::unique_ptr<TfrmBase> form(c.formClass.Create(nullptr));
        QWidget* widget = form->findChild<QWidget*>(QString::fromLatin1(c.widget));
        ASSERT_NE(widget, nullptr);
        const auto* button = qobject_cast<QAbstractButton*>(widget);
        const auto* box = qobject_cast<QGroupBox*>(widget);
        // A widget that is neither a button nor a group box fails here instead of being compared
        // with an empty caption.
        ASSERT_TRUE(button || box);
        EXPECT_EQ((button ? button->text() : box->title()).toStdString(), c.text);
    }
}

TEST_F(WizardTexts, ThePositiveAccountWizardSaysWhereTheAccountsGo)
{
    std::unique_ptr<TfrmBase> form(FormClass<TfrmWizardPositiveAcct>().Create(nullptr));
    // qobject_cast gives null when the form is no TfrmBaseWizard, and the assertion stops before
    // Notebook is touched.
    auto* wizard = qobject_cast<TfrmBaseWizard*>(form.get());
    ASSERT_NE(wizard, nullptr);
    // Turns to the second page and then calls UpdatePage, so reHelp is refilled for that page
    // before it is read.
    wizard->Notebook->setCurrentIndex(1);
    wizard->UpdatePage();
    // On failure the whole help text is printed, which shows what the page said instead.
    EXPECT_TRUE(wizard->reHelp->toPlainText().contains(
        QStringLiteral("Check every bureau you want to add your accounts to. The wizard prints")))
        << wizard->reHelp->toPlainText().toStdString();
}

} // namespace
