#include "tests/support/GuiHelpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace tsln::test {
namespace {
constexpr int kPollMs = 10;

void pollForModal(std::function<void(QWidget*)> work, QDeadlineTimer deadline)
{
    if (QWidget* modal = QApplication::activeModalWidget()) {
        work(modal);
        return;
    }
    if (deadline.hasExpired())
        return;
    QTimer::singleShot(kPollMs, [work = std::move(work), deadline]() mutable {
        pollForModal(std::move(work), deadline);
    });
}
} // namespace

QWidget* waitForActiveModal(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!QApplication::activeModalWidget() && !deadline.hasExpired())
        QTest::qWait(kPollMs);
    return QApplication::activeModalWidget();
}

void onNextModal(std::function<void(QWidget*)> work, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer::singleShot(0, [work = std::move(work), deadline]() mutable {
        pollForModal(std::move(work), deadline);
    });
}

} // namespace tsln::test
