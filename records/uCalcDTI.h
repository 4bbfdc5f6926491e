#pragma once

#include "core/forms/uBase.h"

#include <QList>

#include <memory>

class QLineEdit;
class QTextEdit;

namespace Ui
{
class CalcDTI;
}

// What the two calculators share: amounts typed into their edits and the help pane that follows
// the step and the focused edit.
namespace calc
{
// The number an edit holds (a rate, years): 0 when it is empty, otherwise a number in the
// program's US format; anything else raises an error with a message for the user.
double AmountOf(const QLineEdit* Edit);
// The sum of money an edit holds, in cents (0 when empty); no amount, or a negative one, raises
// FieldInputError naming the edit.
qint64 CentsIn(QLineEdit* Edit);
// Part / Whole as a whole percentage, halves away from zero, computed exactly from the cents.
qint64 WholePercent(qint64 PartCents, qint64 WholeCents);
// Shows the form's help text "PAGE1." + the edit's Tag whenever one of the edits takes the focus.
void ShowHelpOnFocus(TfrmBase* Form, QTextEdit* Help, const QList<QLineEdit*>& Edits);
} // namespace calc

// The front-end and back-end debt-to-income ratios from monthly housing costs, monthly consumer
// debt and monthly income. A window of its own, freed when closed.
class TfrmCalcDTI : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmCalcDTI(QObject* AOwner = nullptr);
    ~TfrmCalcDTI() override;

    void FormCreate() override;
    bool ExecuteWindow() override;

    void btnGetStartedClick();
    void btnCalculateClick();

    std::unique_ptr<Ui::CalcDTI> ui;
};
