#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The program's one clock for "now" and "today": dispute moves, history rows, the status sweep and
// the main window's date read it, so a test that sets it sees every one of them agree.
namespace Clock
{

using Source = std::function<QDateTime()>;

QDateTime now();
QDate today();
// Tests set their own time; an empty source goes back to the system's.
void set(Source source);

} // namespace Clock
