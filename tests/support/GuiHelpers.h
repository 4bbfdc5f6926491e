#pragma once

#include <functional>

class QWidget;

namespace tsln::test {

// Waits, processing events, until a modal widget is active; nullptr when none came in time.
QWidget* waitForActiveModal(int timeoutMs = 5000);

// Runs work on the next modal widget to appear (a message box, a dialog run with exec), from the
// event loop that the modal widget runs. Call it before the code that opens the widget. When no
// modal widget appears within the time-out, work is not run.
void onNextModal(std::function<void(QWidget* modal)> work, int timeoutMs = 5000);

} // namespace tsln::test
