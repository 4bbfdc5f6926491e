/*
 * A browse form listing every letter template from TITLEDLETTERS, ordered by section and then by
 * sequence. Its base table is LETTER and TfrmEdtLetter is the edit form. Before a delete, the list
 * calls MayDeleteLetter, which refuses system letters with a warning before the generic reference
 * check runs.
 */
#include "letters/uBrwsLetter.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "letters/uEdtLetter.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/MessageBox.h"

namespace
{
// An id with no LETTER row answers false, so a letter already deleted is not taken for a system
// letter.
bool isSystemLetter(qint64 letterId)
{
    tsln::db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("SELECT SYSTEMLETTER FROM LETTER WHERE LETTERID = :ID") });
    query.ParamByName(QStringLiteral("ID"))->SetAsInteger(letterId);
    query.Open();
    return !query.IsEmpty() && query.Fields(0)->AsBoolean();
}
} // namespace

TfrmBrwsLetter::TfrmBrwsLetter(QObject* AOwner)
    : TfrmBaseEmbeddedClosableDBBrowse(AOwner)
{
    SetCaption(QStringLiteral("Letters"));
    Query->SetSQL({ QStringLiteral("SELECT LETTERID, SECTIONTITLE, TITLE"),
        QStringLiteral("FROM TITLEDLETTERS"), QStringLiteral("ORDER BY SECTIONID, SEQ") });
    DBGrid->setColumns(
        { tsln::ui::pixelColumn(QStringLiteral("SECTIONTITLE"), QStringLiteral("Section"), 189),
            tsln::ui::pixelColumn(QStringLiteral("TITLE"), QStringLiteral("Title"), 274) });
    // The list asks this hook before it deletes a row; a false answer stops the delete.
    List->hooks.mayDelete = [this] { return MayDeleteLetter(); };
}

void TfrmBrwsLetter::FormCreate()
{
    BaseTable = QStringLiteral("LETTER");
    TfrmBaseEmbeddedClosableDBBrowse::FormCreate();
    EditFormClass = FormClass<TfrmEdtLetter>();
}

bool TfrmBrwsLetter::MayDeleteLetter()
{
    // This is the key of the grid's current row, read from the query's key field.
    const qint64 key = CurrentFieldKey(*Query, KeyField);
    // The queues, the creditor wizard, the positive-account letter and the report requests print
    // their letters by id: without the row they would fail on the consumer's next letter.
    if (isSystemLetter(key)) {
        tsln::ui::showWarning(
            DBMessages()->GetMessage(QStringLiteral("MSG"), QStringLiteral("SYSTEMLETTER"))->Body, this);
        return false;
    }
    // Any letter that is not a system letter is judged by CanDeleteRecord, given this form's class
    // name, the key field and the key.
    return CanDeleteRecord(FormClassName(this), KeyField, key);
}
