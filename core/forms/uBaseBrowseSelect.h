#pragma once

#include "core/forms/uBaseDBBrowse.h"

class QDialogButtonBox;
class QPushButton;

// A list turned into a modal picker with OK and Cancel.
class TfrmBaseBrowseSelect : public TfrmBaseBrowse
{
    Q_OBJECT
public:
    explicit TfrmBaseBrowseSelect(QObject* AOwner = nullptr);

    bool ExecuteWindow() override;

    QWidget* pnlButtons = nullptr;
    QDialogButtonBox* Buttons = nullptr; // OK, Cancel and any button a picker adds
    class QPushButton* btnOK = nullptr;
    class QPushButton* btnCancel = nullptr;
};

// Runs a picker; on OK Value is the text of FieldName of the picked row.
bool SelectRecord(tsln::db::DataSource* SelectSource, const TFormClass& FormClass, QString& Value,
    const QString& FieldName);
