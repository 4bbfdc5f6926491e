#pragma once

#include "records/LibraryTexts.h"

#include <memory>

namespace Ui
{
class EdtConsumerStatement;
}

// The dialog of a consumer statement of the library.
class TfrmEdtConsumerStatement : public TfrmEdtLibraryText
{
    Q_OBJECT
public:
    explicit TfrmEdtConsumerStatement(QObject* AOwner = nullptr);
    ~TfrmEdtConsumerStatement() override;

    std::unique_ptr<Ui::EdtConsumerStatement> ui;
};
