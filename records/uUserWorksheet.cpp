#include "records/uUserWorksheet.h"

#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Query.h"
#include "platform/ui/FormComponents.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/MoneyInput.h"
#include "ui_UserWorksheet.h"

#include <QAbstractItemDelegate>
#include <QAbstractTableModel>
#include <QPushButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include <cmath>
#include <functional>

using tsln::db::DataSetState;
using tsln::db::DataSource;
using tsln::db::Query;

namespace
{

const QString kAmount = QStringLiteral("AMOUNT");
const QString kMoneyFormat = QStringLiteral("#,##0.00");

// Both changing a stored row and adding a new one count as editing; the model uses this to decide
// which row shows the buffer, and the grid uses it for the save and cancel buttons.
bool isEditing(const Query& q)
{
    return q.State() == DataSetState::Edit || q.State() == DataSetState::Insert;
}

// An editable table over the NAME and AMOUNT of a worksheet query. The row being edited shows the
// edit buffer; a row being added is shown after the stored ones until it is saved.
class ItemsModel : public QAbstractTableModel
{
public:
    ItemsModel(DataSource* source, QObject* parent)
        : QAbstractTableModel(parent)
        , m_source(source)
    {
        // A wholly changed data set rebuilds the table.
        connect(source, &DataSource::DataSetChanged, this, [this] { reset(); });
        connect(source, &DataSource::StateChange, this, [this] {
            // A state change rebuilds only when the shape changed. Append on 3 stored rows makes
            // rowCount 4 against m_rows 3, so the model resets. Edit on record 2 keeps 3 rows and
            // only repaints row 1.
            if (rowCount() != m_rows || active() != m_active)
                reset();
            else
                rowChanged(bufferRow() >= 0 ? bufferRow() : m_lastBufferRow);
            // Remembered so that after Post or Cancel, when bufferRow is -1 again, the row that
            // was edited is repainted with its stored values.
            m_lastBufferRow = bufferRow();
        });
        connect(source, &DataSource::DataChange, this, [this](DataSource*, tsln::db::Field* field) {
            // Only a change that names a field repaints the buffer row; ItemsGrid reselects the
            // query's row when the field is null.
            if (field)
                rowChanged(bufferRow());
        });
        reset();
    }

    Query* query() const { return m_source->DataSet(); }
    bool active() const { return query() && query()->Active(); }

    // The row that shows the edit buffer, -1 while browsing.
    int bufferRow() const
    {
        if (!active() || !isEditing(*query()))
            return -1;
        // While appending, the new row follows the stored ones, so with 5 stored rows it is row 5.
        // While editing, RecNo is one-based, so record 3 is row 2.
        return query()->State() == DataSetState::Insert ? query()->RecordCount() : query()->RecNo() - 1;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        if (parent.isValid() || !active())
            return 0;
        // Adds one row while appending, so the unsaved row has a place in the table.
        return query()->RecordCount() + (query()->State() == DataSetState::Insert ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        tsln::db::Field* field = fieldOf(index.column());
        const bool buffer = index.row() == bufferRow();
        switch (role) {
        case Qt::DisplayRole:
            // The buffer row shows what has been typed but not saved; other rows show their stored
            // text, looked up by row number.
            return buffer ? field->DisplayText() : field->TextAt(index.row());
        case Qt::EditRole:
            return (buffer ? field->AsVariant() : field->ValueAt(index.row())).toString();
        case Qt::TextAlignmentRole:
            // Amounts are right-aligned; names keep the view's default alignment.
            return index.column() == 1 ? QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Name") : QStringLiteral("Amount");
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                               : Qt::NoItemFlags;
    }

    // A typed value goes into the row's edit buffer; it is saved by Save or by leaving the row.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole)
            return false;
        // An editor left as it was changes nothing: a new row nobody typed into is not stored.
        if (value.toString() == data(index, Qt::EditRole).toString())
            return true;
        // Any exception from moving, editing or storing is caught below. There it becomes a
        // warning and a call to m_refused, so the typed text can be offered again.
        try {
            Query* q = query();
            if (index.row() != bufferRow()) {
                // A row past the stored ones that is not the buffer row has no record to edit, so
                // the edit is refused.
                if (index.row() >= q->RecordCount())
                    return false;
                // View row 0 is record 1.
                q->SetRecNo(index.row() + 1);
                q->Edit();
            }
            if (index.column() == 1)
                storeAmount(value.toString());
            else
                fieldOf(0)->SetAsString(value.toString().trimmed());
            return true;
        } catch (const std::exception& error) {
            tsln::ui::showWarning(QString::fromUtf8(error.what()));
            // m_refused may be unset, so it is called only when a handler was given.
            if (m_refused)
                m_refused(index, value.toString());
            return false;
        }
    }

    // Told when typed text is refused, so the cell can be edited again with that text.
    void onRefused(std::function<void(const QModelIndex&, const QString&)> refused) { m_refused = std::move(refused); }

private:
    // An amount as typed for money (a refund may be negative); an empty cell holds none.
    void storeAmount(const QString& typed) const
    {
        // Blank text empties the field instead of being parsed as money.
        if (typed.trimmed().isEmpty()) {
            fieldOf(1)->SetAsString(QString());
            return;
        }
        // The column's header text goes to moneyCentsNamed with the typed text, and MoneySign::Any
        // lets a negative amount through. The result is divided by 100, so 1234 from the parser is
        // stored as 12.34.
        const QString column = headerData(1, Qt::Horizontal, Qt::DisplayRole).toString();
        fieldOf(1)->SetAsFloat(double(tsln::ui::moneyCentsNamed(column, typed, tsln::ui::MoneySign::Any)) / 100.0);
    }

    tsln::db::Field* fieldOf(int column) const
    {
        // Column 0 is NAME; any other column maps to AMOUNT.
        return query()->FieldByName(column == 0 ? QStringLiteral("NAME") : kAmount);
    }

    // Records the open state and row count while resetting, so later state changes can tell
    // whether the table's shape changed.
    void reset()
    {
        beginResetModel();
        m_active = active();
        m_rows = rowCount();
        endResetModel();
        // Taken after the reset so the next state change compares against the row current now.
        m_lastBufferRow = bufferRow();
    }

    void rowChanged(int row)
    {
        // Ignores -1, which bufferRow returns while browsing, and rows past the end.
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, 1));
    }

    DataSource* m_source;
    std::function<void(const QModelIndex&, const QString&)> m_refused;
    // Row count and open state as of the last reset; the StateChange handler compares against
    // them.
    int m_rows = 0;
    // Buffer row at the previous state change, used to repaint a row once its edit ends.
    int m_lastBufferRow = -1;
    bool m_active = false;
};

// One grid with its navigator: the grid's current row and the query's follow each other, and
// the buttons add, delete, edit, save and cancel rows of the query.
class ItemsGrid : public QObject
{
public:
    struct Buttons {
        QToolButton* insert;
        QToolButton* remove;
        QToolButton* edit;
        QToolButton* post;
        QToolButton* cancel;
    };

    // Parented to the view, so the grid lives and dies with its table.
    ItemsGrid(QTableView* view, DataSource* source, const Buttons& buttons)
        : QObject(view)
        , m_view(view)
        , m_source(source)
        , m_model(new ItemsModel(source, this))
        , m_buttons(buttons)
    {
        view->setModel(m_model);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        view->verticalHeader()->hide();
        view->horizontalHeader()->setStretchLastSection(true);
        view->setColumnWidth(0, 282);

        // When the user moves the selection, the query moves. When the model resets or the data
        // changes without a field, the selection moves to the query's record.
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { followView(current); });
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followQuery(); });
        connect(source, &DataSource::DataChange, this, [this](DataSource*, tsln::db::Field* field) {
            if (!field)
                followQuery();
        });
        // State and data set changes only refresh which buttons are enabled.
        connect(source, &DataSource::StateChange, this, [this] { updateButtons(); });
        connect(source, &DataSource::DataSetChanged, this, [this] { updateButtons(); });
        // Whoever saves the row gets what is still in the cell editor.
        source->AddUpdateDataHandler(view, [this] { commitEditor(); });

        // A refused value is put back into the cell's editor rather than lost.
        m_model->onRefused([this](const QModelIndex& cell, const QString& typed) { editAgain(cell, typed); });
        connect(buttons.insert, &QToolButton::clicked, this, [this] { insertRow(); });
        connect(buttons.remove, &QToolButton::clicked, this, [this] { deleteRow(); });
        connect(buttons.edit, &QToolButton::clicked, this, [this] { editRow(); });
        connect(buttons.post, &QToolButton::clicked, this, [this] { postRow(); });
        connect(buttons.cancel, &QToolButton::clicked, this, [this] { cancelRow(); });
        updateButtons();
    }

    Query* query() const { return m_source->DataSet(); }

    // Writes what the cell editor holds into the row it edits.
    void commitEditor()
    {
        // The flag stops a nested call while the delegate writes into the model, since that write
        // reaches the query and can run its update-data handler again.
        if (m_committing)
            return;
        const QModelIndex cell = m_view->currentIndex();
        QWidget* editor = m_view->indexWidget(cell);
        // No editor is open on the current cell, so there is nothing to write.
        if (!editor)
            return;
        m_committing = true;
        QAbstractItemDelegate* delegate = m_view->itemDelegateForIndex(cell);
        delegate->setModelData(editor, m_model, cell);
        // The delegate wrote the data directly, so the editor is closed by hand; NoHint leaves the
        // current cell where it is.
        emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
        m_committing = false;
    }

    void insertRow()
    {
        // Pending text is written first, so it lands in the row being left and not in the new one.
        commitEditor();
        query()->Append();
        editCell(m_model->bufferRow());
    }

    void deleteRow()
    {
        // The open editor is closed without writing, so its text cannot change the row about to
        // go.
        discardEditor();
        Query* q = query();
        // A new unsaved row can be deleted even when the table is empty. With nothing being added,
        // an empty table has nothing to delete.
        if (q->State() == DataSetState::Insert || !q->IsEmpty())
            q->Delete();
    }

    void editRow()
    {
        Query* q = query();
        if (q->IsEmpty())
            return;
        q->Edit();
        editCell(m_model->bufferRow());
    }

    void postRow()
    {
        // Text still in the editor is written before Post, so the last cell typed is saved too.
        commitEditor();
        if (isEditing(*query()))
            query()->Post();
    }

    void cancelRow()
    {
        // RevertModelCache closes the editor without writing, so Cancel restores the stored
        // values.
        discardEditor();
        query()->Cancel();
    }

private:
    void discardEditor()
    {
        const QModelIndex cell = m_view->currentIndex();
        if (QWidget* editor = m_view->indexWidget(cell))
            emit m_view->itemDelegateForIndex(cell)->closeEditor(
                editor, QAbstractItemDelegate::RevertModelCache);
    }

    // The refused text comes back into the cell's editor, once the editor that held it is closed.
    void editAgain(const QModelIndex& cell, const QString& typed)
    {
        // Queued so it runs after the view has closed the editor that held the refused text. The
        // persistent index turns invalid if the row goes away meanwhile.
        QMetaObject::invokeMethod(
            m_view,
            [this, cell = QPersistentModelIndex(cell), typed] {
                if (!cell.isValid())
                    return;
                m_view->setCurrentIndex(cell);
                m_view->setFocus();
                m_view->edit(cell);
                // The text is put back only when the editor is a QLineEdit.
                if (auto* editor = qobject_cast<QLineEdit*>(m_view->indexWidget(cell)))
                    editor->setText(typed);
            },
            Qt::QueuedConnection);
    }

    void editCell(int row)
    {
        // -1 means no buffer row, for example when Append or Edit raised no editable row.
        if (row < 0)
            return;
        const QModelIndex cell = m_model->index(row, 0);
        m_view->setCurrentIndex(cell);
        m_view->setFocus();
        m_view->edit(cell);
    }

    // The user picked another row: the query moves there, saving the row it leaves.
    void followView(const QModelIndex& current)
    {
        Query* q = query();
        // The query is not moved when the grid is following the query itself, when the row is the
        // buffer row or already current, or when the row lies past the stored ones.
        if (m_following || !current.isValid() || !q || !q->Active() || current.row() == m_model->bufferRow()
            || current.row() + 1 == q->RecNo() || current.row() >= q->RecordCount())
            return;
        try {
            q->SetRecNo(current.row() + 1);
        } catch (const std::exception& error) {
            // On failure the selection returns to the query's row. This is queued so it runs after
            // the selection model finishes its own change.
            QMetaObject::invokeMethod(
                this, [this] { followQuery(); }, Qt::QueuedConnection);
            tsln::ui::showWarning(QString::fromUtf8(error.what()));
        }
    }

    // The query moved: the grid selects its row (the new one while adding).
    void followQuery()
    {
        Query* q = query();
        if (!q || !q->Active())
            return;
        const int buffer = m_model->bufferRow();
        // While adding, the new row is selected; otherwise the zero-based row of RecNo.
        const int row = buffer >= 0 ? buffer : q->RecNo() - 1;
        // Set while the selection changes, so followView does not move the query back.
        m_following = true;
        if (row >= 0 && row < m_model->rowCount())
            m_view->selectionModel()->setCurrentIndex(
                m_model->index(row, std::max(m_view->currentIndex().column(), 0)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            m_view->selectionModel()->clear();
        m_following = false;
    }

    void updateButtons()
    {
        Query* q = query();
        const bool active = q && q->Active();
        const bool editing = active && isEditing(*q);
        // Insert needs an open query; delete needs a row or an edit; edit needs rows and no edit
        // yet; save and cancel need an edit.
        const bool rows = active && !q->IsEmpty();
        m_buttons.insert->setEnabled(active);
        m_buttons.remove->setEnabled(rows || editing);
        m_buttons.edit->setEnabled(rows && !editing);
        m_buttons.post->setEnabled(editing);
        m_buttons.cancel->setEnabled(editing);
    }

    QTableView* m_view;
    DataSource* m_source;
    ItemsModel* m_model;
    Buttons m_buttons;
    bool m_following = false;
    bool m_committing = false;
};

// Currency arithmetic: amounts in ten-thousandths, as the database's money type keeps them.
qint64 tenThousandthsOf(const QVariant& value)
{
    // 12.345 becomes 123450. llround keeps a value like 123449.9999 from the double product from
    // losing a unit. A null or missing value counts as 0.
    return value.isValid() && !value.isNull() ? std::llround(value.toDouble() * 10000.0) : 0;
}

// Hundredths of a sum of ten-thousandths, halves away from zero.
qint64 roundedCents(qint64 tenThousandths)
{
    // 123450 gives (123450 + 50) / 100 = 1235, and -123450 gives -1235. Plain integer division
    // would round towards zero instead.
    return tenThousandths >= 0 ? (tenThousandths + 50) / 100 : -((-tenThousandths + 50) / 100);
}

qint64 totalOf(const Query& q)
{
    if (!q.Active())
        return 0;
    const tsln::db::Field* amount = q.FieldByName(kAmount);
    qint64 total = 0;
    // Sums the RecordCount rows, so the row being added is not counted.
    for (int row = 0; row < q.RecordCount(); ++row)
        total += tenThousandthsOf(amount->ValueAt(row));
    return total;
}

QString moneyText(qint64 cents)
{
    return tsln::db::formatNumber(double(cents) / 100.0, kMoneyFormat);
}

Query* newItemsQuery(TfrmUserWorksheet* form, const QString& name, const QString& itemType)
{
    // The query is owned by the form.
    auto* q = new Query(Data ? Data->ConnectionOrNull() : nullptr, form);
    q->SetName(name);
    // The item type is written into the SQL text; the user id comes from the :CurrentUserId
    // parameter filled before each open.
    q->SetSQL({ QStringLiteral("SELECT * FROM USERWSITEM"), QStringLiteral("WHERE"),
        QStringLiteral("USERID = :CurrentUserId AND ITEMTYPE = '%1'").arg(itemType),
        QStringLiteral("ORDER BY NAME") });
    q->SetHandler(tsln::db::DataSetEvent::BeforeOpen, [](Query& dataSet) { SetCurrentUserParam(dataSet); });
    q->SetHandler(tsln::db::DataSetEvent::AfterOpen,
        [](Query& dataSet) { dataSet.FieldByName(kAmount)->SetDisplayFormat(kMoneyFormat); });
    q->SetHandler(tsln::db::DataSetEvent::OnNewRecord, [itemType](Query& dataSet) {
        dataSet.FieldByName(QStringLiteral("ITEMTYPE"))->SetAsString(itemType);
        dataSet.FieldByName(QStringLiteral("USERID"))->SetAsInteger(CurrentUserId);
    });
    // The totals follow each save and each delete.
    QObject::connect(q, &Query::AfterPost, form, [form] { form->RecalcTotals(); });
    QObject::connect(q, &Query::AfterDelete, form, [form] { form->RecalcTotals(); });
    return q;
}

} // namespace

TfrmUserWorksheet::TfrmUserWorksheet(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
    , ui(std::make_unique<Ui::UserWorksheet>())
{
    ui->setupUi(pnlClient);
    SetCaption(QStringLiteral("Worksheet"));
    SetDesignSize(461, 366);
    // Both queries differ only in name and item type.
    Income = newItemsQuery(this, QStringLiteral("Income"), QStringLiteral("I"));
    Expenses = newItemsQuery(this, QStringLiteral("Expenses"), QStringLiteral("E"));
    IncomeSource = new DataSource(this);
    IncomeSource->SetDataSet(Income);
    ExpensesSource = new DataSource(this);
    ExpensesSource->SetDataSet(Expenses);
    // Each grid is owned by its view and needs no pointer kept here.
    new ItemsGrid(ui->DBGrid1, IncomeSource,
        { ui->btnInsert1, ui->btnDelete1, ui->btnEdit1, ui->btnPost1, ui->btnCancel1 });
    new ItemsGrid(ui->DBGrid2, ExpensesSource,
        { ui->btnInsert2, ui->btnDelete2, ui->btnEdit2, ui->btnPost2, ui->btnCancel2 });

    const std::pair<QObject*, int> contexts[] = { { this, 2700 }, { pnlMain, 2701 }, { pnlButtons, 2702 },
        { btnClose, 2703 }, { ui->pnl1, 2704 }, { ui->lblTotalIncome, 2705 }, { ui->lblIncomeHeader, 2706 },
        { ui->DBGrid1, 2707 }, { ui->lblIncome, 2719 }, { ui->pnl2, 2720 }, { ui->lblTotalExpend, 2721 },
        { ui->lblTotalBalance, 2722 }, { ui->lblExpensesHeader, 2723 }, { ui->DBGrid2, 2724 },
        { ui->lblExpend, 2736 }, { ui->lblBalance, 2737 } };
    // Each component gets the help context paired with it above.
    for (const auto& [component, context] : contexts)
        tsln::ui::setHelpContext(component, context);
}

TfrmUserWorksheet::~TfrmUserWorksheet()
{
    // Freed without a close (another user was selected): a typed row is still worth keeping.
    try {
        // Any exception is swallowed, because one escaping a destructor would end the program.
        PostPendingRows();
    } catch (...) {
    }
}

void TfrmUserWorksheet::FormCreate()
{
    TfrmBaseEmbeddedClosable::FormCreate();
    HeightRatio = 0.9;
}

bool TfrmUserWorksheet::PrepareWindow()
{
    const bool result = TfrmBaseEmbeddedClosable::PrepareWindow();
    // Both queries must be open before totals are counted, since totalOf gives 0 for a closed
    // query.
    Income->Open();
    Expenses->Open();
    RecalcTotals();
    return result;
}

void TfrmUserWorksheet::RecalcTotals()
{
    const qint64 income = totalOf(*Income);
    const qint64 expenses = totalOf(*Expenses);
    // The balance is rounded from unrounded sums. With 10.005 income and 0.005 expenses, the
    // labels read 10.01, 0.01 and 10.00.
    ui->lblIncome->setText(moneyText(roundedCents(income)));
    ui->lblExpend->setText(moneyText(roundedCents(expenses)));
    ui->lblBalance->setText(moneyText(roundedCents(income - expenses)));
}

void TfrmUserWorksheet::PostPendingRows()
{
    for (Query* q : { Income, Expenses }) {
        // Closed queries are skipped, since they hold no row to save. An error from a query
        // reaches the caller.
        if (q->Active())
            q->CheckBrowseMode();
    }
}

bool TfrmUserWorksheet::FormCloseQuery()
{
    try {
        // When a row cannot be saved, the form stays open and the base close check is not run.
        PostPendingRows();
    } catch (const std::exception& error) {
        tsln::ui::showError(QString::fromUtf8(error.what()), this);
        return false;
    }
    return TfrmBaseEmbeddedClosable::FormCloseQuery();
}
