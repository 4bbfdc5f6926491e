#pragma once

#include "records/LibraryTexts.h"

// The picker of the consumer statements library. Its memo edits the shown statement in place:
// the change is saved when the list moves to another statement or on OK; Cancel drops the change
// of the statement shown.
class TfrmSelConsumerStatement : public TfrmSelLibraryText
{
    Q_OBJECT
public:
    explicit TfrmSelConsumerStatement(QObject* AOwner = nullptr);
};
