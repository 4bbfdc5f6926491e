#pragma once

#include "core/forms/uBaseDialog.h"

namespace tsln::db
{
class DataSource;
class Query;
} // namespace tsln::db

// The base of every dialog that adds or edits one database row. Its Query selects the row whose
// key equals the parameter ID (-1 for a new row); OK saves it after the required-field check.
class TfrmBaseDialogDBEdit : public TfrmBaseDialog
{
    Q_OBJECT
public:
    explicit TfrmBaseDialogDBEdit(QObject* AOwner = nullptr);
    ~TfrmBaseDialogDBEdit() override;

    void FormCreate() override;
    bool PrepareWindow() override;

    virtual bool CanOpenQuery() { return true; }
    virtual bool OpenQuery();
    // Opens the dialog's other queries (lookups, detail grids) whose Tag is not 2.
    virtual bool OpenDetailQueries();
    virtual bool CloseDetailQueries();
    virtual bool NewRecord(tsln::db::DataSource* Source);

    // Saves the pending row together with the rows its after-post handler writes. The row is
    // checked first (RecordFieldsOK): a refused row raises a silent abort after its message.
    void PostRecord();
    void EnsureEditMode();
    bool RequiredFieldsOK();
    // The checks every save runs: pending input written, each bound editor's format (complete
    // masks, real dates), no date ahead of today in an input marked "NoFutureDate" in the layout,
    // then the required fields. The first fault is shown, naming its field, which gets the focus.
    bool RecordFieldsOK();

    tsln::db::Query* Query = nullptr;
    tsln::db::DataSource* QuerySource = nullptr;
    QString FormParam;
    int IsNewRecord = 0;

protected:
    bool FormCloseQuery() override;
    // Builds the row query from the layout's table and key unless the dialog gave its own SQL,
    // binds every input that names a field, and gives each lookup its shared list.
    void BindRecord();
    virtual void QueryAfterOpen();
    virtual void QueryNewRecord();
};

// Adds one row through the dialog class; the new key is left in Source's Tag (0 when cancelled).
bool AddRecord(
    tsln::db::DataSource* Source, const TFormClass& FormClass, const QString& FormParam = QString());
// Edits the row Id, or the row of Source's current key when Source is given.
bool EditRecord(
    tsln::db::DataSource* Source, const TFormClass& FormClass, int Id, const QString& FormParam = QString());
