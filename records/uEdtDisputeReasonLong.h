#pragma once

#include "records/LibraryTexts.h"

#include <memory>

namespace Ui
{
class EdtDisputeReasonLong;
}

// The dialog of a dispute reason of the library.
class TfrmEdtDisputeReasonLong : public TfrmEdtLibraryText
{
    Q_OBJECT
public:
    explicit TfrmEdtDisputeReasonLong(QObject* AOwner = nullptr);
    ~TfrmEdtDisputeReasonLong() override;

    std::unique_ptr<Ui::EdtDisputeReasonLong> ui;
};
