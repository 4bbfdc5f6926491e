// The main window's timer: the date, and the one-line advertisement of the status bar with its
// countdown in minutes of timer ticks.
#include "core/main/MainStatusBar.h"
#include "core/data/uConsts.h"
#include "core/main/uMain.h"
#include "core/data/uMy.h"

namespace
{
const int AdPanel = 2;
}

void TfrmMain::TimerTimer()
{
    ShowDate();
    --TicksLeft;
    if (CurrentAd && CurrentAd->Refresh > 0 && TicksLeft == 0)
        --CurrentAd->Refresh;
    if (!CurrentAd || CurrentAd->Refresh <= 0) {
        if (!AdThread) {
            StartAdFetch();
        } else if (m_receivedAd) {
            CurrentAd = std::move(m_receivedAd);
            m_receivedAd.reset();
            StatusBar->SetPanelText(AdPanel, CurrentAd->Title);
            AdThread.reset();
        }
        // A fetch that brought nothing keeps its place: no other fetch is made in this run.
    }
    if (TicksLeft == 0)
        TicksLeft = TicksPerMinute;
}

void TfrmMain::StartAdFetch()
{
    if (NewAdProcess)
        AdThread = NewAdProcess();
    else
        AdThread = std::make_unique<TGetAdProcess>(
            ServiceAccess { WebServiceURL }, My ? My->ClientParams() : QString());
    // The result arrives as a signal on this thread; the next tick takes it over.
    connect(AdThread.get(), &TGetAdProcess::AdReceived, this,
        [this](const TOneLineAd& ad) { m_receivedAd = ad; });
    AdThread->Start();
}
