#include "core/forms/uBaseEmbedded.h"

#include "platform/ui/TabOrder.h"

#include "core/data/uData.h"
#include "core/data/uTSLNActionDoc.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

TfrmBaseEmbedded::TfrmBaseEmbedded(QObject* AOwner)
    : TfrmBase(AOwner)
{
    setWindowFlags(Qt::Widget);
    // The form in front covers the main panel: nothing of a form behind it shows through.
    setAutoFillBackground(true);
    pnlMain = new QGroupBox(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    SetDesignSize(560, 360);
}

TfrmBaseEmbedded::~TfrmBaseEmbedded() = default;

void TfrmBaseEmbedded::SetDesignSize(int width, int height)
{
    m_designSize = QSize(width, height);
    pnlMain->resize(width, height);
}

void TfrmBaseEmbedded::FormCreate()
{
    TfrmBase::FormCreate();
    HeightRatio = 0.75;
}

bool TfrmBaseEmbedded::PrepareWindow()
{
    const bool result = TfrmBase::PrepareWindow();
    pnlMain->setTitle(ActionDoc() ? ActionDoc()->Caption() : Caption());
    return result;
}

bool TfrmBaseEmbedded::ExecuteWindow()
{
    if (QWidget* parent = parentWidget()) {
        setGeometry(0, 0, parent->width(), parent->height());
        // One embedded form at a time: the others wait behind it, hidden.
        for (TfrmBaseEmbedded* other : parent->findChildren<TfrmBaseEmbedded*>(Qt::FindDirectChildrenOnly)) {
            if (other != this)
                other->hide();
        }
    }
    raise();
    show();
    // The user goes on in the form just opened, not on the menu or the navigator behind it; the
    // window gives the focus back here when a dialog that opened the form closes.
    const QList<QWidget*> stops = tsln::ui::tabStops(this);
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::OtherFocusReason);
    return true;
}

void TfrmBaseEmbedded::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    FormResize();
}

void TfrmBaseEmbedded::FormResize()
{
    // Where the form is smaller than the design, the box takes the form's size, but never less
    // than its contents need (the buttons stay whole). Where it is larger, the box grows with it,
    // by the same share in both directions, so a larger window shows more rows and columns.
    const QSize least = pnlMain->minimumSizeHint().expandedTo(QSize(0, 0));
    const int ratioWidth = std::max(int(std::lround(this->width() * HeightRatio)), m_designSize.width());
    const int width = std::max(std::min(ratioWidth, this->width()), least.width());
    const int ratioHeight = std::max(int(std::lround(this->height() * HeightRatio)), m_designSize.height());
    const int height = std::max(std::min(ratioHeight, this->height()), least.height());
    pnlMain->resize(width, height);
    pnlMain->move(std::max(0, (this->width() - width) / 2), std::max(0, (this->height() - height) / 2));
}

void TfrmBaseEmbedded::closeEvent(QCloseEvent* event)
{
    TfrmBase::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_closed = true;
    deleteLater(); // a closed embedded form frees itself
    // The form that was in front before this one comes back.
    if (QWidget* parent = parentWidget()) {
        const QObjectList siblings = parent->children();
        for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
            auto* other = qobject_cast<TfrmBaseEmbedded*>(*it);
            if (other && other != this && !other->m_closed) {
                other->setGeometry(0, 0, parent->width(), parent->height());
                other->show();
                break;
            }
        }
    }
}

void TfrmBaseEmbedded::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}
