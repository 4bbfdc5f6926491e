#pragma once

#include "core/forms/uBaseEmbeddedClosable.h"

class PageView;
class QTextEdit;

// An HTML page of the images folder named by a DOCUMENT row's body, with the row's summary.
class TfrmDocViewerHTML : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    explicit TfrmDocViewerHTML(QObject* AOwner = nullptr);

    bool PrepareWindow() override;

    QGroupBox* pnlSummary = nullptr;
    QTextEdit* rtfSummary = nullptr;
    PageView* WebBrowser = nullptr;

protected:
    void FormResize() override;
};
