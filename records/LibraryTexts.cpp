/*
 * Builds the library-text picker and the dialog that edits one text. The picker puts a section
 * filter combo above a grid of titles, with a read-only memo of the selected text beside the grid.
 * PrepareWindow fills the combo and starts it at the caller's section, and the combo filters the
 * picker's Query by that section. Adding a text goes through DataSetAddExecute: it passes the
 * section to the edit dialog in AddSource's Tag, the dialog's NewRecord reads it there, and the
 * picker then reopens at the key left in that same Tag. A picker set to edit in place saves or
 * drops the shown text when it closes.
 */
#include "records/LibraryTexts.h"

#include "core/forms/BrowseSupport.h"
#include "core/forms/GridList.h"
#include "core/data/ErrorReporting.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/IdCombo.h"
#include "platform/ui/MessageBox.h"
#include "records/RecordFormHelpers.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

TfrmSelLibraryText::TfrmSelLibraryText(QObject* AOwner)
    : TfrmBaseBrowseSelect(AOwner)
{
    resize(560, 380);
    ReportSectionsQuery = NewOwnedQuery(this, QStringLiteral("ReportSectionsQuery"),
        { QStringLiteral("SELECT CREDITREPORTSECTIONID, TITLE FROM CREDITREPORTSECTION"),
            QStringLiteral("ORDER BY CREDITREPORTSECTIONID") });
    AddSource = new tsln::db::DataSource(this);
    AddSource->setObjectName(QStringLiteral("AddSource"));

    lblReportSection = new QLabel(QStringLiteral("&Filter Report Section"), this);
    lblReportSection->setObjectName(QStringLiteral("lblReportSection"));
    cmbxReportSection = new QComboBox(this);
    cmbxReportSection->setObjectName(QStringLiteral("cmbxReportSection"));
    lblReportSection->setBuddy(cmbxReportSection);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblReportSection);
    filterRow->addWidget(cmbxReportSection, 1);

    grpDescription = new QGroupBox(QStringLiteral("Description"), this);
    grpDescription->setObjectName(QStringLiteral("grpDescription"));
    dbmDescr = new tsln::ui::DBMemo(grpDescription);
    dbmDescr->setObjectName(QStringLiteral("dbmDescr"));
    dbmDescr->setAccessibleName(QStringLiteral("Description"));
    dbmDescr->setDataSource(QuerySource);
    dbmDescr->setDataField(QStringLiteral("Descr"));
    dbmDescr->setReadOnly(true);
    auto* descrLayout = new QVBoxLayout(grpDescription);
    descrLayout->addWidget(dbmDescr);

    // The base form's layout is taken as a vertical box holding DBGrid. The grid is moved into a
    // row beside the description group, the filter row goes in at index 0, and the list row goes
    // in at index 1 with the stretch, so the list takes the spare height.
    auto* box = qobject_cast<QVBoxLayout*>(layout());
    box->removeWidget(DBGrid);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(DBGrid, 1);
    listRow->addWidget(grpDescription, 1);
    box->insertLayout(0, filterRow);
    box->insertLayout(1, listRow, 1);

    DBGrid->setColumns({ FieldColumn(QStringLiteral("TITLE"), QStringLiteral("Title"), 30) });
    List->setButtons({ DataSetPrior1, DataSetNext1, DataSetAdd, DataSetEdit, DataSetDelete });
    List->hooks.mayAdd = [this] {
        // The add runs here, so that the section goes to the dialog apart from the list's source.
        DataSetAddExecute();
        // False: the add has already been run by the call above.
        return false;
    };
    connect(cmbxReportSection, &QComboBox::currentIndexChanged, this,
        [this] { tsln::ui::guarded([this] { cmbxReportSectionChange(); }); });

    // Reading order: the filter, the list, its text, the list's buttons, OK and Cancel.
    QWidget* previous = cmbxReportSection;
    // setTabOrder is chained pair by pair: each widget becomes the previous of the next call, so
    // the order runs from the combo to Cancel. The label's buddy sends its mnemonic to the combo.
    for (QWidget* next :
        { static_cast<QWidget*>(DBGrid), static_cast<QWidget*>(dbmDescr), static_cast<QWidget*>(Navigator),
            static_cast<QWidget*>(btnOK), static_cast<QWidget*>(btnCancel) }) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Makes the query write back to Table by Key, turns on the source's auto edit and unlocks the
// memo. m_editsInPlace then makes FormCloseQuery post or cancel the shown text.
void TfrmSelLibraryText::EditTextsInPlace(const QString& Table, const QString& Key)
{
    m_editsInPlace = true;
    Query->SetUpdateTable(Table, Key);
    QuerySource->SetAutoEdit(true);
    dbmDescr->setReadOnly(false);
}

// The form takes First, and its parts take the numbers after it in the listed order: with First
// 100 the combo gets 101, the grid 102, and so on up to Cancel at 110.
void TfrmSelLibraryText::SetHelpContexts(int First)
{
    tsln::ui::setHelpContext(this, First);
    const QList<QObject*> components = { cmbxReportSection, DBGrid, dbmDescr, DataSetPrior1, DataSetNext1,
        DataSetAdd, DataSetEdit, DataSetDelete, btnOK, btnCancel };
    int context = First;
    for (QObject* component : components)
        tsln::ui::setHelpContext(component, ++context);
}

// The combo is filled and set to its first entry, "All Sections", with its signals blocked. The
// section is selected the same way. As a result, cmbxReportSectionChange runs once, by the direct
// call below, and only when a SelectSource is given.
bool TfrmSelLibraryText::PrepareWindow()
{
    if (!TfrmBaseBrowseSelect::PrepareWindow())
        return false;
    {
        const QSignalBlocker quiet(cmbxReportSection);
        tsln::ui::fillIdCombo(cmbxReportSection, *ReportSectionsQuery, QStringLiteral("All Sections"));
        cmbxReportSection->setCurrentIndex(0);
    }
    if (SelectSource) {
        // Stays 0 (all sections) when the source's data set has no ReportSectionId field.
        int section = 0;
        if (!SelectSource->DataSet())
            section = int(SelectSource->Tag());
        else if (const tsln::db::Field* field
            = SelectSource->DataSet()->FindField(QStringLiteral("ReportSectionId")))
            section = int(field->AsInteger());
        {
            const QSignalBlocker quiet(cmbxReportSection);
            tsln::ui::selectById(cmbxReportSection, section);
        }
        cmbxReportSectionChange();
    }
    return true;
}

void TfrmSelLibraryText::cmbxReportSectionChange()
{
    // An id below 1 is clamped to 0 and shows every text by clearing the filter. Section 4 filters
    // on REPORTSECTIONID = 4.
    SectionId = std::max(0, tsln::ui::selectedId(cmbxReportSection));
    if (SectionId < 1) {
        Query->SetFiltered(false);
        Query->SetFilter(QString());
        return;
    }
    // The filter text is set before filtering is switched on, so filtering never starts with the
    // previous section's text.
    Query->SetFilter(QStringLiteral("REPORTSECTIONID = %1").arg(SectionId));
    Query->SetFiltered(true);
}

// The new text's section is the selected row's ReportSectionId when the query has a row, and the
// shown SectionId otherwise. It reaches the dialog through AddSource's Tag. Nothing more happens
// when AddRecord answers false. Otherwise the Tag is read as the new key, cleared to 0, and the
// query is reopened at that key.
void TfrmSelLibraryText::DataSetAddExecute()
{
    List->hooks.settings();
    const bool onRow = Query->Active() && !Query->IsEmpty();
    AddSource->SetTag(onRow ? Query->FieldByName(QStringLiteral("ReportSectionId"))->AsInteger() : SectionId);
    if (!AddRecord(AddSource, EditFormClass))
        return;
    // The list goes to the text just added.
    const qint64 added = AddSource->Tag();
    AddSource->SetTag(0);
    try {
        ReopenAtKey(*Query, added);
    } catch (...) {
        ShowError(this, QStringLiteral("DataSetRefresh"), true);
    }
}

bool TfrmSelLibraryText::ExecuteWindow()
{
    return TfrmBaseBrowseSelect::ExecuteWindow() && Query->Active() && !Query->IsEmpty();
}

bool TfrmSelLibraryText::FormCloseQuery()
{
    if (!TfrmBaseBrowseSelect::FormCloseQuery())
        return false;
    // Runs only after the base check has passed. A picker that does not edit in place, or whose
    // query is inactive, closes without touching the data.
    if (!m_editsInPlace || !Query->Active())
        return true;
    if (ModalResult() != QDialog::Accepted) {
        // Cancel drops the change of the text shown; texts left before were saved on leaving them.
        if (IsEditing(*Query))
            Query->Cancel();
        return true;
    }
    // OK saves the text shown, so the caller gets the text as stored.
    try {
        // UpdateRecord takes the memo's text into the record, and CheckBrowseMode posts it. An
        // error is shown, and false keeps the dialog open.
        Query->UpdateRecord();
        Query->CheckBrowseMode();
    } catch (const std::exception& e) {
        tsln::ui::showError(QString::fromUtf8(e.what()), this);
        return false;
    }
    return true;
}

TfrmEdtLibraryText::TfrmEdtLibraryText(QObject* AOwner)
    : TfrmBaseDialogDBEdit(AOwner)
{
    // Only the section list query is made here. Its combo gets bound by BindSections once the
    // layout exists.
    ReportSectionQuery = NewOwnedQuery(this, QStringLiteral("ReportSectionQuery"),
        { QStringLiteral("SELECT * FROM CREDITREPORTSECTION"), QStringLiteral("ORDER BY SEQ") });
}

// Looks up the combo by the object name dblcReportSection, so the layout must have created it
// under that name first. The combo lists each section's TITLE in SEQ order and stores its
// CREDITREPORTSECTIONID.
void TfrmEdtLibraryText::BindSections()
{
    auto* combo = findChild<tsln::ui::DBLookupComboBox*>(QStringLiteral("dblcReportSection"));
    combo->setListSource(NewReadOnlySource(this, QStringLiteral("ReportSectionSource"), ReportSectionQuery));
    combo->setKeyField(QStringLiteral("CREDITREPORTSECTIONID"));
    combo->setListField(QStringLiteral("TITLE"));
}

bool TfrmEdtLibraryText::NewRecord(tsln::db::DataSource* Source)
{
    // The base sets up the new row first. A Tag of 0 or below, or no Source, leaves
    // ReportSectionId as the base set it; for example, a picker showing all sections with an empty
    // list passes 0.
    TfrmBaseDialogDBEdit::NewRecord(Source);
    const qint64 section = Source ? Source->Tag() : 0;
    if (section > 0)
        Query->FieldByName(QStringLiteral("ReportSectionId"))->SetAsInteger(section);
    return true;
}
