#pragma once

#include <QString>

// Dispute status ids (DISPUTESTATUS).
constexpr int StatusOnTrack = 1;
constexpr int StatusDue = 2;
constexpr int StatusOverDue = 3;
constexpr int StatusHold = 4;
constexpr int StatusResolved = 5;

// Resolution ids (RESOLVED); 1 is "not resolved".
constexpr int ResolvedYes = 2;
constexpr int ResolvedNo = 3;

// The USERID of the current user; 0 when there is none.
extern int CurrentUserId;
// Hidden mode toggled in the About box: disputes may leave a queue before their letter is
// printed, and printing records the history without sending pages to the printer.
extern bool DemonstrationMode;
// The web-service endpoint; replaced at start by the setting "Webserver".
extern QString WebServiceURL;
