/*
 * TfrmBaseEmbedded is a form shown inside a parent widget. ExecuteWindow stretches it over the
 * parent, and every resize keeps its pnlMain group box centred, at HeightRatio of the form's
 * height but never below the design size. An accepted close deletes the form later.
 */
#include "core/uBaseEmbedded.h"

#include "core/uData.h"
#include "core/uTSLNActionDoc.h"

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
    pnlMain = new QGroupBox(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    SetDesignSize(560, 360);
}

TfrmBaseEmbedded::~TfrmBaseEmbedded() = default;

void TfrmBaseEmbedded::SetDesignSize(int width, int height)
{
    // The design size also becomes the minimum size, which FormResize keeps as the lower bound for
    // the height.
    pnlMain->resize(width, height);
    pnlMain->setMinimumSize(width, height);
}

void TfrmBaseEmbedded::FormCreate()
{
    TfrmBase::FormCreate();
    // Set after the base FormCreate, so the 0.75 ratio holds from the first resize on.
    HeightRatio = 0.75;
}

bool TfrmBaseEmbedded::PrepareWindow()
{
    const bool result = TfrmBase::PrepareWindow();
    // The panel title is the action document's caption when the form has one, else the form's own
    // caption.
    pnlMain->setTitle(ActionDoc() ? ActionDoc()->Caption() : Caption());
    return result;
}

bool TfrmBaseEmbedded::ExecuteWindow()
{
    if (QWidget* parent = parentWidget())
        setGeometry(0, 0, parent->width(), parent->height());
    show();
    return true;
}

void TfrmBaseEmbedded::resizeEvent(QResizeEvent* event)
{
    TfrmBase::resizeEvent(event);
    FormResize();
}

void TfrmBaseEmbedded::FormResize()
{
    // Example: a form 600 high gives round(450) = 450; a form 400 high gives 300, raised to the
    // minimum of 360. The width is left unchanged.
    const int height = std::max(int(std::lround(this->height() * HeightRatio)), pnlMain->minimumHeight());
    pnlMain->resize(pnlMain->width(), height);
    // Centres the panel; the offsets turn negative when the form is smaller than the panel.
    pnlMain->move((width() - pnlMain->width()) / 2, (this->height() - pnlMain->height()) / 2);
}

void TfrmBaseEmbedded::closeEvent(QCloseEvent* event)
{
    TfrmBase::closeEvent(event);
    if (event->isAccepted())
        deleteLater(); // a closed embedded form frees itself
}

void TfrmBaseEmbedded::keyPressEvent(QKeyEvent* event)
{
    // Calls QWidget's handler directly, skipping TfrmBase's key handling.
    QWidget::keyPressEvent(event);
}
