#pragma once

#include <QWidget>

class QCalendarWidget;
class QPushButton;

// A month calendar opened from the status bar's date. At most one exists; closing it frees it.
class TfrmCalendar : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmCalendar(QWidget* parent = nullptr);
    ~TfrmCalendar() override;

    QCalendarWidget* MonthCalendar1 = nullptr;
    // Closes the calendar, as Escape does.
    QPushButton* btnClose = nullptr;
};

// Shows the calendar, creating it when none is open; an open one comes to the front.
void ShowCalendar();
// The open calendar, or null.
TfrmCalendar* CurrentCalendar();
