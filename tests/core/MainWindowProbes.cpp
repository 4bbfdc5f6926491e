/*
 * Probe forms record the action's document id or URL info value in the shared probeLog, then
 * report preparation as successful.
 */
#include "tests/core/MainWindowProbes.h"

#include "core/data/uTSLNActionDoc.h"

namespace tsln::test
{
ProbeLog probeLog;
}

bool TfrmNavProbe::PrepareWindow()
{
    tsln::test::probeLog.docs << ActionDoc()->DocumentId;
    return true;
}

bool TfrmUrlProbe::PrepareWindow()
{
    tsln::test::probeLog.urls << ActionDoc()->InfoValue(QStringLiteral("URL"));
    return true;
}
