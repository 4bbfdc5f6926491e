#pragma once

#include "records/LibraryTexts.h"

// The picker of the dispute reasons library; its text cannot be changed in place.
class TFrmSelDisputeReasonLong : public TfrmSelLibraryText
{
    Q_OBJECT
public:
    explicit TFrmSelDisputeReasonLong(QObject* AOwner = nullptr);

    void FormCreate() override;
};
