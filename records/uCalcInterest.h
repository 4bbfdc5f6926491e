#pragma once

#include "core/forms/uBase.h"

#include <memory>

namespace Ui
{
class CalcInterest;
}

// Simple or compound interest on a principal at a yearly rate over a number of years. A tool
// window of its own, freed when closed.
class TfrmCalcInterest : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmCalcInterest(QObject* AOwner = nullptr);
    ~TfrmCalcInterest() override;

    void FormCreate() override;
    bool ExecuteWindow() override;

    void btnGetStartedClick();
    void btnBackClick();
    void btnCalculateClick();

    std::unique_ptr<Ui::CalcInterest> ui;
};

// The interest in cents: simple (principal x rate x years) or compounded monthly at a twelfth
// of the yearly rate; halves of a cent away from zero. RatePercent is the yearly rate in percent.
qint64 InterestCents(bool Compound, qint64 PrincipalCents, double RatePercent, int Years);
