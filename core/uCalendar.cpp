/*
 * Keeps at most one calendar window alive. ShowCalendar creates it on first use, then shows,
 * raises and activates it. The window deletes itself when closed, so the guarded pointer empties
 * and the next call builds a fresh window with today selected, centred on the primary screen.
 */
#include "core/uCalendar.h"

#include <QCalendarWidget>
#include <QDate>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace
{
// Becomes null by itself once the window closes and deletes itself. ShowCalendar then knows to
// create a new one, and CurrentCalendar answers nullptr in the meantime.
QPointer<TfrmCalendar> frmCalendar;

void centreOnScreen(QWidget* window)
{
    // Without a primary screen the window keeps the position it was given.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}
} // namespace

TfrmCalendar::TfrmCalendar(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(530, 472);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setGridVisible(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MonthCalendar1);

    MonthCalendar1->setSelectedDate(QDate::currentDate());
    centreOnScreen(this);
}

TfrmCalendar::~TfrmCalendar() = default;

void ShowCalendar()
{
    if (!frmCalendar)
        frmCalendar = new TfrmCalendar;
    frmCalendar->show();
    frmCalendar->raise();
    frmCalendar->activateWindow();
}

TfrmCalendar* CurrentCalendar()
{
    return frmCalendar;
}
