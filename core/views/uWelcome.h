#pragma once

#include "core/forms/uBaseEmbedded.h"

class QFrame;
class QLabel;
class QTextEdit;

// A DOCUMENT row's text beside a picture (the row's "Image"), centred in the main window: the
// page the program starts with.
class TfrmWelcome : public TfrmBaseEmbedded
{
    Q_OBJECT
public:
    explicit TfrmWelcome(QObject* AOwner = nullptr);

    // A picture that cannot be shown is reported and the text still shows; any other failure
    // keeps the page from showing.
    bool PrepareWindow() override;

    QLabel* Image = nullptr;
    QFrame* Panel1 = nullptr;
    QTextEdit* rtfMain = nullptr;

protected:
    void FormResize() override;

private:
    void loadPicture(const QString& name);
};
