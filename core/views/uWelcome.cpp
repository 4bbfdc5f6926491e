/*
 * Builds the welcome page: a fixed-width picture on the left and a read-only rich text view beside
 * it, both in the main panel. PrepareWindow fills them from the action document: the picture named
 * by its "Image" info from the images folder, then the title and rich-text body of its DOCUMENT
 * row.
 */
#include "core/views/uWelcome.h"

#include "core/data/uData.h"
#include "platform/rtf/LoadRichText.h"
#include "core/data/ErrorReporting.h"
#include "core/views/uDocViewer.h"
#include "core/data/uMy.h"
#include "core/data/uTSLNActionDoc.h"

#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QTextEdit>

#include <stdexcept>

TfrmWelcome::TfrmWelcome(QObject* AOwner)
    : TfrmBaseEmbedded(AOwner)
{
    setObjectName(QStringLiteral("frmWelcome"));
    auto* layout = new QHBoxLayout(pnlMain);
    Image = new QLabel(pnlMain);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setFixedWidth(170);
    Image->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(Image);

    Panel1 = new QFrame(pnlMain);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    rtfMain = new QTextEdit(Panel1);
    rtfMain->setObjectName(QStringLiteral("rtfMain"));
    rtfMain->setAccessibleName(QStringLiteral("Welcome"));
    rtfMain->setReadOnly(true);
    rtfMain->setFrameStyle(QFrame::NoFrame);
    auto* panelLayout = new QHBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(rtfMain);
    layout->addWidget(Panel1, 1);
}

void TfrmWelcome::FormResize()
{
    // Centred at its own size.
    pnlMain->move((width() - pnlMain->width()) / 2, (height() - pnlMain->height()) / 2);
}

void TfrmWelcome::loadPicture(const QString& name)
{
    // The name is appended directly to ImagesPath; a failed read throws with the reader's error,
    // which PrepareWindow catches and reports.
    const QString file = My->ImagesPath() + name;
    QImageReader reader(file);
    const QImage picture = reader.read();
    if (picture.isNull())
        throw std::runtime_error(
            QStringLiteral("Cannot load the picture %1: %2").arg(file, reader.errorString()).toStdString());
    Image->setPixmap(QPixmap::fromImage(picture));
}

bool TfrmWelcome::PrepareWindow()
{
    // The base class is prepared first; if it fails, the page does not show.
    if (!TfrmBaseEmbedded::PrepareWindow())
        return false;
    TActionDoc* action = ActionDoc();
    if (!action)
        return true;
    try {
        // Cleared first so a picture from an earlier document never stays beside new text.
        Image->clear();
        const QString picture = action->InfoValue(QStringLiteral("Image"));
        if (!picture.isEmpty()) {
            try {
                loadPicture(picture);
            } catch (...) {
                ShowError(this, QStringLiteral("WELCOME.LOADPICTURE"));
            }
        }
        // A page without a picture is text alone.
        Image->setVisible(!Image->pixmap().isNull());
        const TDocumentRow row = ReadDocumentRow(action->DocumentId);
        // When the row is not found, the title and text are left as they were.
        if (row.Found) {
            pnlMain->setTitle(row.Title);
            rtfMain->clear();
            tsln::rtf::loadRichText(rtfMain, row.Body);
        }
        return true;
    } catch (...) {
        return false;
    }
}
