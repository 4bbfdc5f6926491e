#pragma once

#include "core/forms/uBase.h"

#include <QList>
#include <QStringList>

namespace tsln::test
{
// What the probe forms were opened for, in order.
struct ProbeLog {
    QList<int> docs; // documents of the feature probe
    QStringList urls; // addresses of the browser probe
};
extern ProbeLog probeLog;
} // namespace tsln::test

// Stands for any feature form: notes the document of the action it was opened for.
class TfrmNavProbe : public TfrmBase
{
    Q_OBJECT
public:
    using TfrmBase::TfrmBase;
    bool PrepareWindow() override;
};

// Stands for the web-browser form: notes the address it was opened on.
class TfrmUrlProbe : public TfrmBase
{
    Q_OBJECT
public:
    using TfrmBase::TfrmBase;
    bool PrepareWindow() override;
};
