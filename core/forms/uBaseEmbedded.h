#pragma once

#include "core/forms/uBase.h"

class QGroupBox;
class QPushButton;

// A feature shown inside the main window: a borderless child of the main window's panel with a
// centred group box that takes HeightRatio of its height and width (at least its design size, where
// there is room). Closing it frees it.
class TfrmBaseEmbedded : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseEmbedded(QObject* AOwner = nullptr);
    ~TfrmBaseEmbedded() override;

    void FormCreate() override;
    bool PrepareWindow() override;
    bool ExecuteWindow() override;

    QGroupBox* pnlMain = nullptr;
    double HeightRatio = 0.75;

    // The group box's size as designed.
    QSize DesignSize() const { return m_designSize; }

protected:
    // The group box's size as designed: it keeps this width and at least this height where the
    // form has room, and shrinks to the form (never below what its contents need) where not.
    void SetDesignSize(int width, int height);
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A page of the main window is no dialog: Escape and Enter do not end it.
    void keyPressEvent(QKeyEvent* event) override;
    virtual void FormResize();

private:
    QSize m_designSize;
    bool m_closed = false;
};
