#pragma once

// The dispute queue screen: every dispute of the current user in the list of its queue (first
// letter, follow-up, demand, FTC, consumer statement, resolved), the moves on the selected one,
// a bureau filter, and Print Pending for the moves that wait for their letter.

#include "core/forms/uBaseEmbeddedClosable.h"

#include <QIcon>
#include <QList>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDispute;
class TDisputeReader;

class TfrmBrwsUserQueue : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    static constexpr int QueueCount = 6;
    // The least heights of a list: among the six, and expanded alone; both grow with the window.
    static constexpr int CollapsedHeight = 65;
    static constexpr int ExpandedHeight = 467;

    explicit TfrmBrwsUserQueue(QObject* AOwner = nullptr);
    ~TfrmBrwsUserQueue() override;

    void FormCreate() override;
    // Loads the current user's disputes into their queues. When moves still wait for Print
    // Pending, the user is asked first; keeping them keeps the loaded disputes as they are.
    bool PrepareWindow() override;

    void LoadDisputes();
    void FillQueues();
    void UpdateControls();
    // Print Pending's hint and the line beside it: what prints now, or how letters come to wait.
    void ShowPrintPendingHint();
    // The dispute of the current queue's selected row; raises when there is none.
    TDispute* SelectedDispute() const;
    // Reads the dispute when the screen has not read it yet; raises for a dispute not listed.
    TDispute* FindDispute(int Id) const;
    int CountNeedsPrinting() const;
    // The LETTERID printed when a dispute enters the queue.
    int LetterForQueue(int QueueId) const;

    // The list becomes the one worked on: the tool bar moves beside it.
    void Q1Enter(QTreeWidget* List);
    void btnQ1Click(QToolButton* Button);

    void actBackExecute();
    void actOpenExecute();
    void actHoldExecute();
    void actNextExecute();
    void actResolveExecute();
    void actSkipNextExecute();
    void btnPrintPendingClick();

    // The disputes read so far: a row's dispute is read when the list shows it or a move needs it.
    const std::vector<std::unique_ptr<TDispute>>& DisputeList() const { return m_disputes; }
    QTreeWidget* QueueList(int QueueId) const { return QueueLists[QueueId - 1]; }

    QWidget* pnl1 = nullptr;
    QLabel* lbl1 = nullptr;
    QComboBox* cmbxBureauId = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    // Each queue's title, button and list, shown or hidden together.
    std::array<QWidget*, QueueCount> QueueBlocks {};
    std::array<QLabel*, QueueCount> QueueLabels {};
    std::array<QToolButton*, QueueCount> QueueButtons {};
    std::array<QTreeWidget*, QueueCount> QueueLists {};
    QWidget* pnlControls = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QAction* actBack = nullptr;
    QAction* actOpen = nullptr;
    QAction* actHold = nullptr;
    QAction* actNext = nullptr;
    QAction* actResolve = nullptr;
    QAction* actSkipNext = nullptr;
    QPushButton* btnPrintPending = nullptr;
    QLabel* lblPrintPending = nullptr;
    QList<QIcon> StateImages;

    QTreeWidget* CurrentQueue = nullptr;
    // The queue shown alone (1 to QueueCount); 0 while every queue is shown.
    int ExpandedQueue = 0;

    // A dispute of the user as the lists place it: the queue and bureau as stored until its row
    // is read (whose values then count), in load order (due date, then date entered).
    struct DisputeSlot {
        int id = 0;
        int queue = 0;
        int bureau = 0;
        TDispute* dispute = nullptr;
    };
    // The slot's dispute, read the first time it is needed.
    TDispute& DisputeOf(DisputeSlot& Slot) const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildLayout();
    void addToQueue(DisputeSlot& Slot);
    // Moves the selected row to the list of the dispute's queue when Moved, redraws it otherwise.
    void finishMove(TDispute& Dispute, bool Moved);
    QTreeWidgetItem* rowOf(const TDispute& Dispute) const;
    void redrawRow(const TDispute& Dispute);
    // After the dispute's dialog: the fields it may change are read again (not the queue fields,
    // which may hold a move waiting for its letter).
    void reloadDetails(TDispute& Dispute);
    void clearQueues();
    void placeControls();

    // Reading a row on demand changes nothing shown: the slots and disputes are mutable.
    mutable std::vector<DisputeSlot> m_slots;
    mutable std::vector<std::unique_ptr<TDispute>> m_disputes;
    mutable std::unique_ptr<TDisputeReader> m_reader;
    QIcon m_glyphDown;
    QIcon m_glyphUp;
};

// Texts of the queue screen.
namespace QueueText
{
inline const QString NoCurrentQueue = QStringLiteral("No Current Queue!!!");
inline const QString SelectItem = QStringLiteral("Please select an Item.");
inline const QString AllBureaus = QStringLiteral("All Bureaus");
QString DisputeNotFound(int Id);
QString NoLetterForQueue(int QueueId);
} // namespace QueueText
