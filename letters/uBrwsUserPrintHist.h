#pragma once

#include "core/uBaseEmbeddedClosableDBBrowse.h"

// Every letter printed for the current user, newest first: Open shows the stored letter in the
// print preview (printing it again writes no new history), Delete removes the letter with the
// rows of the records it was printed for.
class TfrmBrwsUserPrintHist : public TfrmBaseEmbeddedClosableDBBrowse
{
    Q_OBJECT
public:
    explicit TfrmBrwsUserPrintHist(QObject* AOwner = nullptr);

    bool EditCurrentRecord() override;
};
