#pragma once

#include "core/forms/uBaseDialogDBEdit.h"

#include <memory>

namespace Ui
{
class EdtLetter;
}

// One letter template: its title, section, merge data set and required fields, and its body,
// which only the template editor changes. Nothing reaches the database before OK.
class TfrmEdtLetter : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtLetter(QObject* AOwner = nullptr);
    ~TfrmEdtLetter() override;

    std::unique_ptr<Ui::EdtLetter> ui;
    tsln::db::Query* Sections = nullptr;
    tsln::db::DataSource* SectionsSource = nullptr;
    tsln::db::Query* DataSets = nullptr;
    tsln::db::DataSource* DataSetsSource = nullptr;

    // "Edit Letter": the template editor on the row as the dialog shows it now, saved edits
    // included; the body it returns goes into the row, to be saved with it on OK.
    void btnEditClick();
};
