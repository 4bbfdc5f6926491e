#pragma once

#include "core/forms/uBaseDBBrowse.h"

#include <QString>

// What happened to one of the user's items (a dispute, a bureau, a creditor, a positive account):
// the history lines the program wrote and the letters printed for it, newest first. It lives on
// the History page of the item's record dialog; opening a printed letter shows the stored letter
// in the print preview.
class TFrmBrwsUserHistory : public TfrmBaseBrowse
{
    Q_OBJECT
public:
    explicit TFrmBrwsUserHistory(QObject* AOwner = nullptr);

    bool PrepareWindow() override;

    // Opens the current row: only a printed letter opens, the other lines do nothing.
    void DataSetEditExecute();
};

// Creates the history list of one item inside Parent, with its rows read; the caller places,
// sizes and shows it. It is a child of Parent and goes with it. Item types: "DISPUTE", "BUREAU",
// "CREDITOR", "POSACCT". A new item (no key yet) shows an empty list.
TFrmBrwsUserHistory* ShowItemHistory(QWidget* Parent, const QString& ItemType, qint64 ItemId);

// The record dialogs' History page: the list of the item whose key is the first field of Row (a
// new row shows an empty list), filling Page's layout. The page's hint moves to the list.
TFrmBrwsUserHistory* EmbedItemHistory(QWidget* Page, const QString& ItemType, const tsln::db::Query& Row);
