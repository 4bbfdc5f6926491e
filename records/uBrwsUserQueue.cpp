/*
 * The maintenance queue screen shows six lists, one per queue, of the current user's disputes,
 * with a single panel of move actions placed beside the list in use. LoadDisputes reads only each
 * dispute's id, queue and bureau into m_slots. DisputeOf reads the full dispute the first time a
 * row or a move needs it, and m_disputes owns it from then on. Rows point at slots and slots at
 * disputes, so rows are cleared before slots, and slots before disputes. Each move acts on the
 * selected row, and finishMove then refiles or redraws the row before UpdateControls re-enables
 * the actions.
 */
#include "records/uBrwsUserQueue.h"

#include "core/forms/FormRegistry.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "core/data/uConsts.h"
#include "core/data/uData.h"
#include "core/data/uTSLNObjects.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Statement.h"
#include "platform/ui/IdCombo.h"
#include "platform/ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

// Geometry of the queues inside the scroll box: a title row above each list.
constexpr int Margin = 4;
// All sizes are in pixels. TitleHeight is shared by each queue's title row and its expand button.
constexpr int ListWidth = 424;
constexpr int TitleHeight = 17;
constexpr int QueueGap = 8;
constexpr int ExpandedTitleTop = 2;
constexpr int ControlsGap = 6;
constexpr int ButtonSize = 17;
constexpr int ToolButtonWidth = 31;
constexpr int ToolButtonHeight = 30;

// Indexed by queue id minus 1. The '&' marks a mnemonic and is stripped for the accessible names.
const char* const QueueTitles[TfrmBrwsUserQueue::QueueCount] = { "F&irst Letter", "F&ollow Up Letter",
    "&Demand Letter", "F&TC Letter", "Consumer &Statement", "Resol&ved" };

struct Column {
    const char* title;
    int width; // 0: fills the rest
};

// The first and Resolved queues each have their own columns; every other queue shows the date due.
QList<Column> columnsOf(int queueId)
{
    // The account name takes what the list gains when it grows.
    if (queueId == TDispute::FirstQueue)
        return { { "Bureau Name", 105 }, { "Date Entered", 85 }, { "Account Name", 0 } };
    if (queueId == TDispute::ResolvedQueue)
        return { { "Date Complete", 97 }, { "Account Name", 0 }, { "Resolved", 85 } };
    return { { "Bureau Name", 105 }, { "Date Due", 85 }, { "Account Name", 0 } };
}

// The state images, in the order TDispute numbers them: on hold, due, waiting for its letter,
// over due.
QList<QIcon> makeStateImages()
{
    const QColor colours[]
        = { QColor(70, 110, 200), QColor(230, 180, 20), QColor(120, 120, 120), QColor(200, 40, 40) };
    QList<QIcon> images;
    for (const QColor& colour : colours) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(colour.darker(140));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        images << QIcon(pixmap);
    }
    return images;
}

// A row of a queue list: its dispute is read when the list first shows it (a list draws a
// screenful of its thousands of rows) or a move needs it.
class QueueRow : public TDisputeListItem
{
public:
    // The row keeps references to the screen and its slot, so the slot must outlive the row. Rows
    // are made only after LoadDisputes has filled m_slots, and they are cleared before m_slots is
    // emptied.
    QueueRow(const TfrmBrwsUserQueue& Screen, TfrmBrwsUserQueue::DisputeSlot& Slot)
        : TDisputeListItem(Screen.StateImages)
        , m_screen(Screen)
        , m_slot(Slot)
    {
    }
    TfrmBrwsUserQueue::DisputeSlot& slot() const { return m_slot; }

protected:
    // The first call reads the dispute from the database and caches it in the slot; later calls
    // return the cached dispute.
    TDispute& dispute() const override { return m_screen.DisputeOf(m_slot); }

private:
    const TfrmBrwsUserQueue& m_screen;
    TfrmBrwsUserQueue::DisputeSlot& m_slot;
};

// The cast holds because FillQueues and addToQueue are the only places rows are added, and both
// add QueueRow.
TfrmBrwsUserQueue::DisputeSlot& slotOf(QTreeWidgetItem& row)
{
    return static_cast<QueueRow&>(row).slot();
}

// Copies the field of the same name into the dispute, keeping a null as a null instead of turning
// it into empty text.
void setTextOrNull(TDispute& dispute, const tsln::db::Query& query, const QString& name)
{
    const tsln::db::Field* field = query.FieldByName(name);
    if (field->IsNull())
        dispute.SetNull(name);
    else
        dispute.SetString(name, field->AsString());
}

} // namespace

QString QueueText::DisputeNotFound(int Id)
{
    return QStringLiteral("Unable to Locate Dispute # ") + QString::number(Id);
}

QString QueueText::NoLetterForQueue(int QueueId)
{
    return QStringLiteral("Unable to determine Letter to Print for QId ") + QString::number(QueueId);
}

TfrmBrwsUserQueue::TfrmBrwsUserQueue(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
{
    setObjectName(QStringLiteral("frmBrwsUserQueue"));
    SetCaption(QStringLiteral("Maintenance Queue"));
    buildLayout();
}

TfrmBrwsUserQueue::~TfrmBrwsUserQueue()
{
    // The rows must go before the members they point at. Qt deletes the lists, as children, only
    // after m_slots and m_disputes are already destroyed.
    clearQueues();
}

void TfrmBrwsUserQueue::buildLayout()
{
    // Must come before any QueueRow exists, since each row takes these images in its constructor.
    StateImages = makeStateImages();
    m_glyphDown = style()->standardIcon(QStyle::SP_ArrowDown);
    m_glyphUp = style()->standardIcon(QStyle::SP_ArrowUp);

    auto* clientLayout = new QVBoxLayout(pnlClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    pnl1 = new QWidget(pnlClient);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    auto* filterRow = new QHBoxLayout(pnl1);
    filterRow->setContentsMargins(0, 0, 0, 0);
    lbl1 = new QLabel(QStringLiteral("Filter By &Bureau"), pnl1);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    cmbxBureauId = new QComboBox(pnl1);
    cmbxBureauId->setObjectName(QStringLiteral("cmbxBureauId"));
    cmbxBureauId->setMinimumWidth(200);
    lbl1->setBuddy(cmbxBureauId);
    filterRow->addWidget(lbl1);
    filterRow->addWidget(cmbxBureauId);
    filterRow->addStretch(1);
    clientLayout->addWidget(pnl1);

    // The queues share the box's height, so a larger window shows more rows; the tool bar stands
    // beside the list in use, in a column each queue keeps for it.
    ScrollBox1 = new QScrollArea(pnlClient);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The lists inside take the focus; the box around them only scrolls.
    ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ScrollBox1->setWidgetResizable(true);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("ScrollBox1Content"));
    auto* queueColumn = new QVBoxLayout;
    queueColumn->setSpacing(QueueGap);
    QFont bold = font();
    bold.setBold(true);
    for (int queue = 1; queue <= QueueCount; ++queue) {
        auto* block = new QWidget(content);
        block->setObjectName(QStringLiteral("pnlQ%1").arg(queue));
        auto* blockLayout = new QGridLayout(block);
        blockLayout->setContentsMargins(0, 0, 0, 0);
        blockLayout->setVerticalSpacing(1);
        // No spacing: a grid leaves it out beside an empty column, the tool bar keeps its own gap.
        blockLayout->setHorizontalSpacing(0);
        // The list row takes the block's extra height and column 0 takes its extra width, so the
        // list grows with the window.
        blockLayout->setRowStretch(1, 1);
        blockLayout->setColumnStretch(0, 1);
        QueueBlocks[queue - 1] = block;

        auto* label = new QLabel(QString::fromLatin1(QueueTitles[queue - 1]), block);
        label->setObjectName(QStringLiteral("lblQ%1").arg(queue));
        label->setFont(bold);
        blockLayout->addWidget(label, 0, 0);

        auto* button = new QToolButton(block);
        // btnQ1Click reads the queue number back from this name after its first four characters,
        // so the "btnQ" prefix must keep its length.
        button->setObjectName(QStringLiteral("btnQ%1").arg(queue));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        button->setIcon(m_glyphDown);
        button->setToolTip(QStringLiteral("Expand or restore this queue"));
        button->setAccessibleName(QStringLiteral("Expand or restore the %1 queue")
                                      .arg(QString::fromLatin1(QueueTitles[queue - 1]).remove(QLatin1Char('&'))));
        button->setFixedSize(ButtonSize, TitleHeight);
        blockLayout->addWidget(button, 0, 1);
        connect(button, &QToolButton::clicked, this, [this, button] { btnQ1Click(button); });

        auto* list = new QTreeWidget(block);
        list->setObjectName(QStringLiteral("Q%1").arg(queue));
        // Holds the queue id. UpdateControls reads it to decide which moves apply.
        list->setProperty("Tag", queue);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setIconSize(QSize(16, 16));
        // A style sheet on the items replaces their selected look too: it is given back here.
        list->setStyleSheet(QStringLiteral("QTreeWidget::item { border-bottom: 1px solid #d8d8d8; "
                                           "border-right: 1px solid #d8d8d8; }"
                                           "QTreeWidget::item:selected { background: palette(highlight); "
                                           "color: palette(highlighted-text); }"));
        const QList<Column> columns = columnsOf(queue);
        QStringList titles;
        for (const Column& column : columns)
            titles << QString::fromLatin1(column.title);
        list->setHeaderLabels(titles);
        list->header()->setSectionsClickable(false);
        list->header()->setStretchLastSection(false);
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].width > 0)
                list->setColumnWidth(i, columns[i].width);
            else
                list->header()->setSectionResizeMode(i, QHeaderView::Stretch);
        }
        // btnQ1Click switches this minimum between CollapsedHeight and ExpandedHeight.
        list->setMinimumSize(ListWidth, CollapsedHeight);
        // The list spans the title and button columns. Column 2 is left free for the move panel.
        blockLayout->addWidget(list, 1, 0, 1, 2);
        queueColumn->addWidget(block, 1);
        label->setBuddy(list);
        // Watched for Resize, to keep the selection in view, and for FocusIn, to make the list
        // current.
        list->installEventFilter(this);
        // Only a real selection in another list takes the moves over. Clearing a selection, or
        // selecting within the current list, just refreshes the actions.
        connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
            if (CurrentQueue != list && !list->selectedItems().isEmpty())
                Q1Enter(list);
            else
                UpdateControls();
        });
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { actOpenExecute(); });

        QueueLabels[queue - 1] = label;
        QueueButtons[queue - 1] = button;
        QueueLists[queue - 1] = list;
    }

    pnlControls = new QWidget(content);
    pnlControls->setObjectName(QStringLiteral("pnlControls"));
    auto* controlsLayout = new QVBoxLayout(pnlControls);
    // The left margin is the only gap between the list and the panel, because the grid has no
    // horizontal spacing.
    controlsLayout->setContentsMargins(ControlsGap, 0, 0, 0);
    ToolBar1 = new QToolBar(pnlControls);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(22, 22));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    controlsLayout->addWidget(ToolBar1);
    // Each entry names the member that receives the action and the slot its triggered signal
    // calls.
    const struct {
        QAction** action;
        const char* name;
        const char* text;
        QStyle::StandardPixmap icon;
        void (TfrmBrwsUserQueue::*handler)();
    } actions[] = {
        { &actBack, "actBack", "&Back", QStyle::SP_ArrowBack, &TfrmBrwsUserQueue::actBackExecute },
        { &actOpen, "actOpen", "&Open", QStyle::SP_FileDialogContentsView,
            &TfrmBrwsUserQueue::actOpenExecute },
        { &actHold, "actHold", "&Hold", QStyle::SP_MediaPause, &TfrmBrwsUserQueue::actHoldExecute },
        { &actNext, "actNext", "&Next", QStyle::SP_ArrowForward, &TfrmBrwsUserQueue::actNextExecute },
        { &actResolve, "actResolve", "&Resolve", QStyle::SP_DialogApplyButton,
            &TfrmBrwsUserQueue::actResolveExecute },
        { &actSkipNext, "actSkipNext", "S&kip Next", QStyle::SP_MediaSkipForward,
            &TfrmBrwsUserQueue::actSkipNextExecute },
    };
    // Two rows of three: Back, Open, Hold / Next, Resolve, Skip Next.
    auto* grid = new QWidget(ToolBar1);
    auto* rows = new QVBoxLayout(grid);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QHBoxLayout* row = nullptr;
    int index = 0;
    for (const auto& a : actions) {
        QAction* action = new QAction(style()->standardIcon(a.icon), QString::fromLatin1(a.text), this);
        action->setObjectName(QString::fromLatin1(a.name));
        action->setToolTip(QString(QString::fromLatin1(a.text)).remove(QLatin1Char('&')));
        action->setProperty("Category", QStringLiteral("DisputeControls"));
        // The action's position in this table, 0 to 5.
        action->setProperty("ImageIndex", index);
        connect(action, &QAction::triggered, this, a.handler);
        *a.action = action;
        // A new row starts at entries 0 and 3, giving two rows of three buttons.
        if (index % 3 == 0) {
            row = new QHBoxLayout;
            row->setSpacing(0);
            rows->addLayout(row);
        }
        auto* button = new QToolButton(grid);
        // The name is "tb" followed by the action's name after "act"; for example, "actBack" gives
        // "tbBack".
        button->setObjectName(QStringLiteral("tb") + QString::fromLatin1(a.name).mid(3));
        button->setDefaultAction(action);
        button->setFixedSize(ToolButtonWidth, ToolButtonHeight);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::TabFocus);
        row->addWidget(button);
        ++index;
    }
    ToolBar1->addWidget(grid);
    // Every queue keeps the tool bar's room, so the lists line up whichever queue holds it.
    for (QWidget* block : QueueBlocks)
        static_cast<QGridLayout*>(block->layout())->setColumnMinimumWidth(2, pnlControls->sizeHint().width());

    content->setLayout(queueColumn);
    queueColumn->setContentsMargins(Margin, ExpandedTitleTop, Margin, Margin);
    ScrollBox1->setWidget(content);
    clientLayout->addWidget(ScrollBox1, 1);

    btnPrintPending = new QPushButton(QStringLiteral("&Print Pending"), pnlButtons);
    btnPrintPending->setObjectName(QStringLiteral("btnPrintPending"));
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(0, btnPrintPending);
    lblPrintPending = new QLabel(pnlButtons);
    lblPrintPending->setObjectName(QStringLiteral("lblPrintPending"));
    lblPrintPending->setWordWrap(true);
    // The hint label takes stretch 1, so it wraps its text in the room left beside the buttons.
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(1, lblPrintPending, 1);
    connect(btnPrintPending, &QPushButton::clicked, this, [this] { btnPrintPendingClick(); });
    // Changing the bureau rebuilds all six lists. LoadDisputes blocks this signal while it refills
    // the combo.
    connect(cmbxBureauId, &QComboBox::currentIndexChanged, this, [this] {
        FillQueues();
        UpdateControls();
    });

    // Reading order: the filter, the queues from the top, the moves, then the buttons.
    QWidget* previous = cmbxBureauId;
    for (int queue = 0; queue < QueueCount; ++queue) {
        setTabOrder(previous, QueueButtons[queue]);
        setTabOrder(QueueButtons[queue], QueueLists[queue]);
        previous = QueueLists[queue];
    }
    for (QToolButton* button : grid->findChildren<QToolButton*>()) {
        setTabOrder(previous, button);
        previous = button;
    }
    setTabOrder(previous, btnPrintPending);
    setTabOrder(btnPrintPending, btnClose);

    // The moves start beside the first queue.
    CurrentQueue = QueueList(1);
    placeControls();
    // The design width is the queues' minimum width plus 40; the design height is 200.
    SetDesignSize(content->minimumSizeHint().width() + 40, 200);
}

void TfrmBrwsUserQueue::FormCreate()
{
    TfrmBaseEmbeddedClosable::FormCreate();
    // Zero means no queue is expanded, so all six are shown.
    ExpandedQueue = 0;
    Q1Enter(QueueList(1));
    pnlMain->setMinimumHeight(200);
    HeightRatio = 0.9;
}

bool TfrmBrwsUserQueue::PrepareWindow()
{
    // The base preparation runs first. Its result is returned after the queues are reloaded.
    const bool result = TfrmBaseEmbeddedClosable::PrepareWindow();
    // Waiting moves are kept in the database, so reading the disputes again loses none of them.
    // The rows point at the slots, the slots at the disputes: they go in that order.
    clearQueues();
    m_slots.clear();
    m_disputes.clear();
    LoadDisputes();
    FillQueues();
    UpdateControls();
    return result;
}

// The slots begin without a dispute, in DATEDUE then DATEENTERED order. FillQueues keeps this
// order within each list.
void TfrmBrwsUserQueue::LoadDisputes()
{
    // Where each dispute stands, from an index in load order; the rows are read as they are shown.
    tsln::db::Statement places(Data->DatabaseConnection(),
        QStringLiteral("SELECT USERDISPUTEITEMID, QUEUEID, USERBUREAUID FROM USERDISPUTEITEM "
                       "WHERE USERID = ?1 ORDER BY DATEDUE, DATEENTERED"));
    places.bind(1, CurrentUserId);
    while (places.step())
        m_slots.push_back({ int(places.columnInt64(0)), int(places.columnInt64(1)),
            int(places.columnInt64(2)), nullptr });
    // Moves kept waiting for their letters (by an earlier run) are read now: their disputes show in
    // the queue they move to, and Print Pending counts them.
    tsln::db::Statement waiting(Data->DatabaseConnection(),
        QStringLiteral("SELECT W.USERDISPUTEITEMID FROM WAITINGMOVE W JOIN USERDISPUTEITEM D "
                       "ON D.USERDISPUTEITEMID = W.USERDISPUTEITEMID WHERE D.USERID = ?1"));
    waiting.bind(1, CurrentUserId);
    // FindDispute reads each of these disputes in full. CountNeedsPrinting only looks at disputes
    // already read, so reading them here is what puts them in the count. An id missing from
    // m_slots throws.
    while (waiting.step())
        FindDispute(int(waiting.columnInt64(0)));

    tsln::db::Query bureaus(&Data->DatabaseConnection());
    bureaus.SetSQL(
        { QStringLiteral("SELECT DISTINCT USERBUREAUID, DSPBUREAUNAME AS TITLE FROM USERBUREAU Where "
                         "UserId = :CurrentUserId ORDER BY DSPBUREAUNAME") });
    bureaus.ParamByName(QStringLiteral("CurrentUserId"))->SetAsInteger(CurrentUserId);
    // Without the blocker, clear and fill would each run FillQueues early. PrepareWindow calls
    // FillQueues itself once the combo is filled.
    const QSignalBlocker quiet(cmbxBureauId);
    cmbxBureauId->clear();
    tsln::ui::fillIdCombo(cmbxBureauId, bureaus, QueueText::AllBureaus);
    cmbxBureauId->setCurrentIndex(0);
}

void TfrmBrwsUserQueue::clearQueues()
{
    // The null check covers list entries that have not been built yet.
    for (QTreeWidget* list : QueueLists)
        if (list)
            list->clear();
}

void TfrmBrwsUserQueue::FillQueues()
{
    clearQueues();
    // Any selected id below 1 becomes 0, which shows every bureau.
    const int bureau = std::max(0, tsln::ui::selectedId(cmbxBureauId));
    std::array<QList<QTreeWidgetItem*>, QueueCount> rows;
    for (DisputeSlot& slot : m_slots) {
        const TDispute* dispute = slot.dispute;
        // A dispute already read is filed by its current bureau and queue; a slot not yet read
        // uses the values from load. For example, with bureau 7 selected, a dispute loaded under
        // bureau 7 and then edited to bureau 9 is left out. A queue outside 1 to 6 is shown in no
        // list.
        if (bureau != 0 && (dispute ? dispute->AsInteger(QStringLiteral("UserBureauId")) : slot.bureau) != bureau)
            continue;
        const int queue = dispute ? dispute->CurrentQueue() : slot.queue;
        if (queue < 1 || queue > QueueCount)
            continue;
        // Rows are collected per queue and added in one call per list.
        rows[queue - 1] << new QueueRow(*this, slot);
    }
    for (int queue = 1; queue <= QueueCount; ++queue)
        QueueList(queue)->addTopLevelItems(rows[queue - 1]);
}

void TfrmBrwsUserQueue::addToQueue(DisputeSlot& slot)
{
    // Reads the dispute if needed, since the new queue is known only from the dispute itself.
    // addTopLevelItem puts the row at the end of that list.
    const TDispute& dispute = DisputeOf(slot);
    const int queue = dispute.CurrentQueue();
    if (queue < 1 || queue > QueueCount)
        return;
    QueueList(queue)->addTopLevelItem(new QueueRow(*this, slot));
    // A date of the new queue that cannot be read is reported now, not when the row is drawn.
    dispute.ListDate();
}

// The method is const but reads on demand. The reader is built once with a key filter and reused
// for every slot.
TDispute& TfrmBrwsUserQueue::DisputeOf(DisputeSlot& slot) const
{
    if (slot.dispute)
        return *slot.dispute;
    if (!m_reader)
        m_reader = std::make_unique<TDisputeReader>(QStringLiteral("UserDisputeItemId = ?1"));
    std::unique_ptr<TDispute> dispute = m_reader->ReadFirst(slot.id);
    // An id with no stored row throws, and the slot stays unread.
    if (!dispute)
        throw std::runtime_error(QueueText::DisputeNotFound(slot.id).toStdString());
    // A row read after the list was filled and never read before holds what was stored.
    slot.dispute = dispute.get();
    // m_disputes holds the dispute by unique_ptr, so growing the container never moves the dispute
    // the slot points at.
    m_disputes.push_back(std::move(dispute));
    return *slot.dispute;
}

void TfrmBrwsUserQueue::Q1Enter(QTreeWidget* list)
{
    CurrentQueue = list;
    placeControls();
    UpdateControls();
}

void TfrmBrwsUserQueue::UpdateControls()
{
    // The queue id is 0 when there is no current queue, and d is null when nothing is selected.
    const int t = CurrentQueue ? CurrentQueue->property("Tag").toInt() : 0;
    const QList<QTreeWidgetItem*> selected
        = CurrentQueue ? CurrentQueue->selectedItems() : QList<QTreeWidgetItem*>();
    const TDispute* d = selected.isEmpty() ? nullptr : TDispute::FromListItem(*selected.first());
    // A row whose letter waits for printing moves on only by Print Pending, whichever way it
    // would be moved.
    const bool mayMoveOn = !d || DemonstrationMode || !d->NeedsPrinting();

    // For example, a selected dispute in queue 3 whose letter needs printing, outside
    // DemonstrationMode, leaves only Back and Open enabled. Next, Skip Next and Hold are off
    // through mayMoveOn, and Resolve is off through NeedsPrinting.
    actBack->setEnabled(t >= 2);
    actSkipNext->setEnabled(t == 4 && mayMoveOn);
    // Resolve ignores DemonstrationMode: a letter that needs printing always blocks it.
    actResolve->setEnabled(t < 6 && (!d || !d->NeedsPrinting()));
    actNext->setEnabled(t < 6 && mayMoveOn);
    actHold->setEnabled(t > 1 && t < 6 && (!d || actNext->isEnabled()));
    actOpen->setEnabled(true);
    // This counts only disputes read so far, so a slot never read is not counted.
    btnPrintPending->setEnabled(CountNeedsPrinting() >= 1);
    // Called last because the hint follows the enabled state set on the line before.
    ShowPrintPendingHint();
}

void TfrmBrwsUserQueue::ShowPrintPendingHint()
{
    // The first letters wait for moves made one by one: the screen says so where Print Pending is.
    const bool waiting = btnPrintPending->isEnabled();
    btnPrintPending->setToolTip(waiting
            ? QStringLiteral("Print the letters of the disputes moved on, and save their moves.")
            : QStringLiteral("Nothing waits for printing yet: select a dispute and move it on with Next, one "
                             "dispute at a time; its letter then waits here."));
    lblPrintPending->setText(waiting
            ? QStringLiteral("Letters wait for printing: press Print Pending.")
            : QStringLiteral("To print letters, move each dispute on with Next (one at a time), then press "
                             "Print Pending."));
}

// Throws TNonReportableException with SelectItem when nothing is selected, and a runtime error
// when there is no current queue. The dispute is read if it was not read before.
TDispute* TfrmBrwsUserQueue::SelectedDispute() const
{
    if (!CurrentQueue)
        throw std::runtime_error(QueueText::NoCurrentQueue.toStdString());
    const QList<QTreeWidgetItem*> selected = CurrentQueue->selectedItems();
    if (selected.isEmpty())
        throw TNonReportableException(QueueText::SelectItem);
    return &DisputeOf(slotOf(*selected.first()));
}

// A linear search over the slots. The match is read in full, and an unknown id throws.
TDispute* TfrmBrwsUserQueue::FindDispute(int id) const
{
    for (DisputeSlot& slot : m_slots)
        if (slot.id == id)
            return &DisputeOf(slot);
    throw std::runtime_error(QueueText::DisputeNotFound(id).toStdString());
}

int TfrmBrwsUserQueue::CountNeedsPrinting() const
{
    return int(std::count_if(
        m_disputes.begin(), m_disputes.end(), [](const auto& dispute) { return dispute->NeedsPrinting(); }));
}

// Only the list of the dispute's current queue is searched, matching by the slot's dispute
// pointer. A dispute with no row there gives null.
QTreeWidgetItem* TfrmBrwsUserQueue::rowOf(const TDispute& dispute) const
{
    const int queue = dispute.CurrentQueue();
    if (queue < 1 || queue > QueueCount)
        return nullptr;
    QTreeWidget* list = QueueList(queue);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (slotOf(*list->topLevelItem(i)).dispute == &dispute)
            return list->topLevelItem(i);
    return nullptr;
}

void TfrmBrwsUserQueue::redrawRow(const TDispute& dispute)
{
    if (QTreeWidgetItem* row = rowOf(dispute))
        static_cast<QueueRow*>(row)->Redraw();
}

// A moved row is added to its new queue's list before the old row is deleted, because slotOf needs
// the old row. The row goes to the end of the new list, not into date order. A dispute that did
// not move is redrawn where it is.
void TfrmBrwsUserQueue::finishMove(TDispute& dispute, bool moved)
{
    if (moved) {
        QTreeWidgetItem* row = CurrentQueue->selectedItems().value(0);
        addToQueue(slotOf(*row));
        delete row;
    } else {
        redrawRow(dispute);
    }
    UpdateControls();
}

void TfrmBrwsUserQueue::actNextExecute()
{
    TDispute* dispute = SelectedDispute();
    // Any count above 0 from MoveToNextQueue counts as a move. Skip Next passes false instead of
    // true.
    finishMove(*dispute, dispute->MoveToNextQueue(true) > 0);
}

void TfrmBrwsUserQueue::actSkipNextExecute()
{
    TDispute* dispute = SelectedDispute();
    finishMove(*dispute, dispute->MoveToNextQueue(false) > 0);
}

void TfrmBrwsUserQueue::actBackExecute()
{
    TDispute* dispute = SelectedDispute();
    // Back is always treated as a move. If the queue stays the same, the row is re-added and ends
    // up at the bottom of the same list.
    dispute->MoveToPreviousQueue();
    finishMove(*dispute, true);
}

void TfrmBrwsUserQueue::actResolveExecute()
{
    TDispute* dispute = SelectedDispute();
    finishMove(*dispute, dispute->Resolve() > 0);
}

void TfrmBrwsUserQueue::actHoldExecute()
{
    TDispute* dispute = SelectedDispute();
    // Hold leaves the dispute in its queue, so the row is only redrawn.
    dispute->ToggleHold();
    finishMove(*dispute, false);
}

void TfrmBrwsUserQueue::actOpenExecute()
{
    TDispute* dispute = SelectedDispute();
    const QString dialog = QStringLiteral("FrmEdtUserDisputeItem");
    const TFormRegistration* registration = FindRegisteredForm(dialog);
    if (!registration)
        throw std::runtime_error(("Form Class Doesn't Exist!!\r\n" + dialog).toStdString());
    // Only a confirmed edit re-reads the details. UpdateControls runs either way.
    if (EditRecord(nullptr, registration->FormClass, dispute->KeyValue(), QString())) {
        reloadDetails(*dispute);
        redrawRow(*dispute);
    }
    UpdateControls();
}

// Re-reads the five fields the rows and moves use. A dispute with no stored row keeps its old
// values.
void TfrmBrwsUserQueue::reloadDetails(TDispute& dispute)
{
    tsln::db::Query query(&Data->DatabaseConnection());
    query.SetSQL({ QStringLiteral("select AcctName, dspBureauName, UserBureauId, BureauId, RPTMail"),
        QStringLiteral("from TitledUserDisputeItem"), QStringLiteral("Where UserDisputeItemId = :ID") });
    query.ParamByName(QStringLiteral("ID"))->SetAsInteger(dispute.KeyValue());
    query.Open();
    if (query.IsEmpty())
        return;
    for (const char* name : { "AcctName", "dspBureauName", "UserBureauId", "BureauId", "RPTMail" })
        setTextOrNull(dispute, query, QString::fromLatin1(name));
}

void TfrmBrwsUserQueue::placeControls()
{
    if (!CurrentQueue)
        return;
    // In the queue's own block, so the keyboard reaches the moves right after the list.
    auto* beside = static_cast<QGridLayout*>(CurrentQueue->parentWidget()->layout());
    // Nothing is done when the panel already sits in this queue's block.
    if (beside->indexOf(pnlControls) >= 0)
        return;
    if (QLayout* before = pnlControls->parentWidget() ? pnlControls->parentWidget()->layout() : nullptr)
        before->removeWidget(pnlControls);
    beside->addWidget(pnlControls, 1, 2, Qt::AlignTop);
    // Adding the panel to another block moves it to a new parent widget, which hides it, so it is
    // shown again here.
    pnlControls->show();
}

// When no queue is expanded, the clicked queue expands. Otherwise any click restores all six. For
// example, clicking btnQ3 with none expanded sets ExpandedQueue to 3, hides blocks 1, 2, 4, 5 and
// 6, gives Q3 the ExpandedHeight and the up arrow, and makes Q3 current.
void TfrmBrwsUserQueue::btnQ1Click(QToolButton* button)
{
    const int queue = button->objectName().mid(4).toInt();
    if (queue < 1 || queue > QueueCount)
        return;
    // Expanded, the queue is the only one shown and takes the whole box; restored, all six
    // share it again.
    const bool expand = ExpandedQueue == 0;
    ExpandedQueue = expand ? queue : 0;
    // Every queue is first reset to shown-or-hidden, the collapsed height and the down arrow, and
    // then the expanded queue is set apart.
    for (int other = 1; other <= QueueCount; ++other) {
        QueueBlocks[other - 1]->setVisible(!expand || other == queue);
        QueueList(other)->setMinimumHeight(CollapsedHeight);
        QueueButtons[other - 1]->setIcon(m_glyphDown);
    }
    if (expand) {
        QueueList(queue)->setMinimumHeight(ExpandedHeight);
        button->setIcon(m_glyphUp);
        Q1Enter(QueueList(queue));
    } else {
        // On restore, the current queue and its selection stay as they are; only the panel is
        // placed again.
        placeControls();
    }
}

bool TfrmBrwsUserQueue::eventFilter(QObject* watched, QEvent* event)
{
    // A list that shrinks (a queue restored) keeps its selected row, the one the moves take, in
    // sight; once the list has its new size.
    auto* resized = event->type() == QEvent::Resize ? qobject_cast<QTreeWidget*>(watched) : nullptr;
    // The scroll is queued so it runs after the layout has applied the new size. The selection is
    // checked again when it runs, since it may have been cleared by then.
    if (resized && !resized->selectedItems().isEmpty())
        QMetaObject::invokeMethod(
            resized,
            [resized] {
                if (!resized->selectedItems().isEmpty())
                    resized->scrollToItem(resized->selectedItems().first());
            },
            Qt::QueuedConnection);
    if (event->type() == QEvent::FocusIn) {
        if (auto* list = qobject_cast<QTreeWidget*>(watched)) {
            if (list != CurrentQueue)
                Q1Enter(list);
            // The list the keyboard reached is brought into view, with its title.
            ScrollBox1->ensureWidgetVisible(list, 0, TitleHeight + Margin);
        }
    }
    // No event is consumed here; every event also goes to the base filter.
    return TfrmBaseEmbeddedClosable::eventFilter(watched, event);
}
