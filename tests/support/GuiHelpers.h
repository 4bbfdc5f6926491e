#pragma once

#include <QStringList>

#include <functional>

class QObject;
class QRect;
class QTableView;
class QWidget;

namespace tsln::test
{

// Waits, processing events, until a modal widget is active; nullptr when none came in time.
QWidget* waitForActiveModal(int timeoutMs = 5000);

// Runs work on the next modal widget to appear (a message box, a dialog run with exec), from the
// event loop that the modal widget runs. Call it before the code that opens the widget. When no
// modal widget appears within the time-out, work is not run and the test fails.
void onNextModal(std::function<void(QWidget* modal)> work, int timeoutMs = 5000);

// Where Child stands in the coordinates of Form, one of its ancestors.
QRect rectIn(const QWidget& Child, const QWidget& Form);

// The texts of the column's cells that do not fit on one line of their cell, as the grid shows them.
QStringList textsCutOff(const QTableView& Grid, int Column);

// A context object that lives as long as the running test: timers and polls made on it end with
// the test, so none of them reaches into the next one.
QObject* testScope();

// Started by the test main: gives each test its scope, and fails a test whose modal widget stays
// open while no step waits for it (closing the widget), so a step that never comes fails the test
// instead of hanging it until the time-out.
void installModalGuards();

} // namespace tsln::test
