#pragma once

#include "core/forms/uBaseBrowseSelect.h"
#include "core/forms/uBaseDialogDBEdit.h"

class QComboBox;
class QGroupBox;
class QLabel;

namespace tsln::ui
{
class DBMemo;
}

// What the dispute reason and consumer statement libraries share: a picker of the texts filed
// under a credit-report section, and the dialog that adds or edits one text.
//
// The picker starts at the section of the record it picks for: the ReportSectionId of the data
// set of the source it is given, or, for a source without a data set, the source's Tag. It keeps
// the section it shows apart from its data source (whose Tag carries the key a dialog added), so
// the list stays on the row that was just added or edited.
class TfrmSelLibraryText : public TfrmBaseBrowseSelect
{
    Q_OBJECT
public:
    explicit TfrmSelLibraryText(QObject* AOwner = nullptr);

    bool PrepareWindow() override;
    // OK picks only a row: on an empty list it answers false, so the caller keeps its text.
    bool ExecuteWindow() override;

    // Filters the list by the section chosen in the combo ("All Sections": every text).
    void cmbxReportSectionChange();
    // Adds a text under the section of the selected row, or the shown section when none is.
    void DataSetAddExecute();

    QLabel* lblReportSection = nullptr;
    QComboBox* cmbxReportSection = nullptr;
    QGroupBox* grpDescription = nullptr;
    tsln::ui::DBMemo* dbmDescr = nullptr;
    tsln::db::Query* ReportSectionsQuery = nullptr;
    // The source the text dialog's new row takes its section from (its Tag).
    tsln::db::DataSource* AddSource = nullptr;
    int SectionId = 0; // the section shown; 0: all

protected:
    // A picker whose memo edits the texts in place (the statements): sets the table to write to.
    void EditTextsInPlace(const QString& Table, const QString& Key);
    bool FormCloseQuery() override;
    // Help contexts of the picker and its parts, from First on.
    void SetHelpContexts(int First);

private:
    bool m_editsInPlace = false;
};

// The dialog of one library text: its section, title and text.
class TfrmEdtLibraryText : public TfrmBaseDialogDBEdit
{
    Q_OBJECT
public:
    explicit TfrmEdtLibraryText(QObject* AOwner = nullptr);

    // The new text is filed under the section the picker left in Source's Tag.
    bool NewRecord(tsln::db::DataSource* Source) override;

    tsln::db::Query* ReportSectionQuery = nullptr;

protected:
    // After the layout is set up: gives the section combo its list.
    void BindSections();
};
