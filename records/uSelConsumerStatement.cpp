/*
 * Sets up the consumer statements picker: rows from the titled view in title order, statements
 * edited through TfrmEdtConsumerStatement, and in-place editing of CONSUMERSTATEMENT by
 * CONSUMERSTATEMENTID.
 */
#include "records/uSelConsumerStatement.h"

#include "platform/db/Query.h"
#include "records/uEdtConsumerStatement.h"

TfrmSelConsumerStatement::TfrmSelConsumerStatement(QObject* AOwner)
    : TfrmSelLibraryText(AOwner)
{
    SetCaption(QStringLiteral("Consumer Statements"));
    BaseTable = QStringLiteral("CONSUMERSTATEMENT");
    EditFormClass = FormClass<TfrmEdtConsumerStatement>();
    Query->SetSQL(
        { QStringLiteral("select * from titledconsumerstatement"), QStringLiteral("order by title") });
    EditTextsInPlace(QStringLiteral("CONSUMERSTATEMENT"), QStringLiteral("CONSUMERSTATEMENTID"));
    SetHelpContexts(1500);
}
