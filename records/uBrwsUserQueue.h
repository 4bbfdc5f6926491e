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

class TfrmBrwsUserQueue : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    static constexpr int QueueCount = 6;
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

    // The disputes as loaded, in load order (due date, then date entered).
    const std::vector<std::unique_ptr<TDispute>>& DisputeList() const { return m_disputes; }
    QTreeWidget* QueueList(int QueueId) const { return QueueLists[QueueId - 1]; }

    QWidget* pnl1 = nullptr;
    QLabel* lbl1 = nullptr;
    QComboBox* cmbxBureauId = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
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
    int SavedTop = 0;

protected:
    // Moves that wait for their letter are lost when the screen closes: the user is asked first.
    bool FormCloseQuery() override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void buildLayout();
    void addToQueue(TDispute& Dispute);
    // Moves the selected row to the list of the dispute's queue when Moved, redraws it otherwise.
    void finishMove(TDispute& Dispute, bool Moved);
    QTreeWidgetItem* rowOf(const TDispute& Dispute) const;
    void redrawRow(const TDispute& Dispute);
    // After the dispute's dialog: the fields it may change are read again (not the queue fields,
    // which may hold a move waiting for its letter).
    void reloadDetails(TDispute& Dispute);
    bool dropWaitingMovesAsked() const;
    void clearQueues();
    void placeControls();

    std::vector<std::unique_ptr<TDispute>> m_disputes;
    QIcon m_glyphDown;
    QIcon m_glyphUp;
};

// Texts of the queue screen.
namespace QueueText
{
inline const QString NoCurrentQueue = QStringLiteral("No Current Queue!!!");
inline const QString SelectItem = QStringLiteral("Please select an Item.");
inline const QString AllBureaus = QStringLiteral("All Bureaus");
inline const QString DropWaitingMoves
    = QStringLiteral("Some disputes have been moved on but their letters have not been printed yet. "
                     "If you go on, these moves are lost and the disputes stay in their queues.\n\n"
                     "Do you want to go on without printing them?");
QString DisputeNotFound(int Id);
QString NoLetterForQueue(int QueueId);
} // namespace QueueText
