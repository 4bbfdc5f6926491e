#pragma once

#include "core/forms/uBaseEmbeddedClosableDBBrowse.h"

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

// Shows the stored letter of a print-history row in the print preview; a letter that cannot be
// read is reported in Sender's name and answers false.
bool PreviewPrintedLetter(QWidget* Sender, qint64 UserPrintHistId);
