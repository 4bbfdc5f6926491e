/*
 * A single calendar window. ShowCalendar creates a TfrmCalendar on first use, keeps it in a
 * guarded pointer, then shows it, raises it and activates it. The window deletes itself when
 * closed, which clears the pointer, so the next call builds a fresh one. The constructor sets up a
 * gridded month view on today's date, a Close button and an Escape shortcut that both close the
 * window, and centres it on the primary screen.
 */
#include "core/views/uCalendar.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

namespace
{
// A QPointer sets itself to null when the window is deleted on close, so CurrentCalendar returns
// null and ShowCalendar builds a new window.
QPointer<TfrmCalendar> frmCalendar;

void centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        // Moves the frame rectangle's centre to the centre of the screen's available area, which
        // leaves out task bars, then moves the window to that rectangle's top-left corner.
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
    // Closing with the button, with Escape or with the title bar frees the window, so no hidden
    // calendar is kept.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(530, 472);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(QStringLiteral("MonthCalendar1"));
    MonthCalendar1->setGridVisible(true);
    // A plain window has no Escape of its own: the calendar gets a Close button and the key.
    auto* buttons = new QDialogButtonBox(this);
    btnClose = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(MonthCalendar1, 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(6, 0, 6, 0);
    row->addWidget(buttons);
    layout->addLayout(row);

    MonthCalendar1->setSelectedDate(QDate::currentDate());
    centreOnScreen(this);
}

TfrmCalendar::~TfrmCalendar() = default;

void ShowCalendar()
{
    // Either the first call or one made after a close; an open calendar is reused and brought
    // forward.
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
