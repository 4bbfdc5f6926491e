/*
 * Test helpers for Qt widgets, most of them for modal widgets that block in their own event loop.
 * onNextModal raises a count of pending steps and polls on a timer until a modal appears. The
 * guard timer from installModalGuards treats a modal as unanswered only while that count is zero.
 * Each test gets a fresh scope object, and timers parented to it die with it, so polls from a
 * finished test never run in the next. The count is reset at both ends of a test because those
 * cancelled polls never lower it.
 */
#include "tests/support/GuiHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace tsln::test
{
namespace
{
constexpr int kPollMs = 10;
constexpr int kUnansweredMs = 10000;

int& pendingSteps()
{
    static int pending = 0;
    return pending;
}

QPointer<QObject>& scope()
{
    static QPointer<QObject> current;
    return current;
}

class ScopeListener : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo&) override
    {
        pendingSteps() = 0;
        scope() = new QObject(qApp);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        delete scope().data();
        pendingSteps() = 0;
    }
};

void pollForModal(std::function<void(QWidget*)> work, QDeadlineTimer deadline)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The step is lowered before work runs, so a modal that work leaves open comes under the
        // guard.
        --pendingSteps();
        work(modal);
        return;
    }
    if (deadline.hasExpired()) {
        --pendingSteps();
        ADD_FAILURE() << "a modal widget the test waited for never came";
        return;
    }
    QTimer::singleShot(kPollMs, testScope(),
        [work = std::move(work), deadline]() mutable { pollForModal(std::move(work), deadline); });
}
} // namespace

QRect rectIn(const QWidget& Child, const QWidget& Form)
{
    return QRect(Child.mapTo(&Form, QPoint(0, 0)), Child.size());
}

QStringList textsCutOff(const QTableView& Grid, int Column)
{
    QStringList cut;
    const QAbstractItemModel* model = Grid.model();
    // One pixel goes to the grid line when it is shown: a 100-pixel column with a grid fits a hint
    // of 99 but cuts one of 100.
    const int room = Grid.columnWidth(Column) - (Grid.showGrid() ? 1 : 0);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, Column);
        QStyleOptionViewItem option;
        option.initFrom(&Grid);
        option.font = Grid.font();
        option.widget = &Grid;
        if (Grid.itemDelegateForIndex(index)->sizeHint(option, index).width() > room)
            cut << index.data().toString();
    }
    return cut;
}

QObject* testScope()
{
    if (!scope())
        scope() = new QObject(qApp);
    return scope();
}

QWidget* waitForActiveModal(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!QApplication::activeModalWidget() && !deadline.hasExpired())
        QTest::qWait(kPollMs);
    return QApplication::activeModalWidget();
}

void onNextModal(std::function<void(QWidget*)> work, int timeoutMs)
{
    ++pendingSteps();
    const QDeadlineTimer deadline(timeoutMs);
    QTimer::singleShot(0, testScope(),
        [work = std::move(work), deadline]() mutable { pollForModal(std::move(work), deadline); });
}

void installModalGuards()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScopeListener);
    static QPointer<QWidget> watched;
    static QDeadlineTimer since;
    auto* timer = new QTimer(qApp);
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        // A pending step means the test still plans to answer; forgetting the widget restarts its
        // clock once the step is done.
        if (!modal || pendingSteps() > 0) {
            watched = nullptr;
            return;
        }
        if (modal != watched) {
            watched = modal;
            // The first tick that sees a new modal only starts its 10-second wait.
            since = QDeadlineTimer(kUnansweredMs);
            return;
        }
        if (!since.hasExpired())
            return;
        ADD_FAILURE() << "a modal " << modal->metaObject()->className() << " ("
                      << modal->windowTitle().toStdString() << ") stayed open with no test step for it";
        watched = nullptr;
        // Rejecting a dialog ends its exec loop, so the blocked test code can go on.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start();
}

} // namespace tsln::test
