/*
 * Shows a DOCUMENT row inside the main window. PrepareWindow reads the row for the current
 * action's DocumentId, loads the rich-text body into a read-only editor and fills the summary box,
 * which shows only when the summary has text. When the action carries "Tool" info, the registered
 * form named there is built inside pnlTool. That tool form is deleted before each new document and
 * in the destructor, and an event filter keeps it at the panel's size. Print turns the editor's
 * text back into RTF and passes it, with a title, to one preview callback shared by every viewer.
 */
#include "core/views/uDocViewer.h"

#include "core/forms/FormRegistry.h"
#include "core/data/uData.h"
#include "core/data/ErrorReporting.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/db/Query.h"
#include "platform/rtf/LoadRichText.h"
#include "platform/rtf/RtfWriter.h"
#include "platform/ui/FormComponents.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace
{
// A function-local static, so every viewer shares one callback. An empty std::function means no
// preview is set.
DocumentPrintPreview& printPreview()
{
    static DocumentPrintPreview preview;
    return preview;
}

QTextEdit* newReadOnlyText(const QString& name, QWidget* parent)
{
    auto* edit = new QTextEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return edit;
}
} // namespace

void SetDocumentPrintPreview(DocumentPrintPreview Preview)
{
    // Viewers that are already open see the change only at their next PrepareWindow, where
    // btnPrint's enabled state is set.
    printPreview() = std::move(Preview);
}

TDocumentRow ReadDocumentRow(int DocumentId)
{
    auto query = NewTempQuery();
    query->SetSQL({ QStringLiteral("SELECT DOCUMENTID,TITLE,BODY,SUMMARY FROM DOCUMENT"),
        QStringLiteral("WHERE DOCUMENTID = :DOCUMENTID") });
    query->ParamByName(QStringLiteral("DOCUMENTID"))->SetAsInteger(DocumentId);
    query->Open();
    TDocumentRow row;
    // Found is set only when a row came back and its first column, DOCUMENTID, equals the id asked
    // for. Otherwise the title and both byte arrays stay empty.
    if (!query->IsEmpty() && query->Fields(0)->AsInteger() == DocumentId) {
        row.Found = true;
        row.Title = query->FieldByName(QStringLiteral("TITLE"))->AsString();
        row.Body = query->FieldByName(QStringLiteral("BODY"))->AsBytes();
        row.Summary = query->FieldByName(QStringLiteral("SUMMARY"))->AsBytes();
    }
    query->Close();
    return row;
}

QGroupBox* NewSummaryBox(QWidget* Parent, QTextEdit*& Summary)
{
    auto* box = new QGroupBox(QStringLiteral("Summary"), Parent);
    box->setObjectName(QStringLiteral("pnlSummary"));
    box->setFixedHeight(100);
    Summary = newReadOnlyText(QStringLiteral("rtfSummary"), box);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(Summary);
    // The box stays hidden until ShowDocumentSummary finds text for it.
    box->hide();
    return box;
}

void ShowDocumentSummary(QGroupBox* Box, QTextEdit* Summary, const QByteArray& Text)
{
    // Cleared first, so the visibility check looks only at this Text. Text that is blank or only
    // whitespace keeps the box hidden.
    Summary->clear();
    tsln::rtf::loadRichText(Summary, Text);
    Box->setVisible(!Summary->toPlainText().trimmed().isEmpty());
}

TfrmDocViewer::TfrmDocViewer(QObject* AOwner)
    : TfrmBaseEmbeddedClosable(AOwner)
{
    setObjectName(QStringLiteral("frmDocViewer"));
    auto* layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(0, 0, 0, 0);
    pnlSummary = NewSummaryBox(pnlClient, rtfSummary);
    layout->addWidget(pnlSummary);

    Panel1 = new QFrame(pnlClient);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    rtfMain = newReadOnlyText(QStringLiteral("rtfMain"), Panel1);
    rtfMain->setAccessibleName(QStringLiteral("Document"));
    rtfMain->setTabChangesFocus(false);
    auto* panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(rtfMain);
    layout->addWidget(Panel1, 1);

    pnlTool = new QWidget(pnlClient);
    pnlTool->setObjectName(QStringLiteral("pnlTool"));
    pnlTool->setMinimumHeight(48);
    pnlTool->hide();
    // eventFilter uses the panel's Resize events to keep the tool form the same size as the panel.
    pnlTool->installEventFilter(this);
    // A tool's text grows with the window as the document's does.
    layout->addWidget(pnlTool, 1);

    btnPrint = new QPushButton(QStringLiteral("Print"), pnlButtons);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    // Placed first in the button row, ahead of the inherited buttons. This needs pnlButtons'
    // layout to be a QHBoxLayout.
    static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(0, btnPrint);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmDocViewer::btnPrintClick);

    const std::pair<QObject*, int> contexts[]
        = { { this, 500 }, { pnlMain, 501 }, { pnlButtons, 502 }, { btnClose, 503 }, { btnPrint, 504 },
              { Panel1, 505 }, { rtfMain, 506 }, { pnlTool, 507 }, { pnlSummary, 508 }, { rtfSummary, 510 } };
    for (const auto& [component, context] : contexts)
        tsln::ui::setHelpContext(component, context);
}

TfrmDocViewer::~TfrmDocViewer()
{
    // data() is null when the tool has already closed itself, and deleting null does nothing.
    delete ToolForm.data();
}

void TfrmDocViewer::FormResize()
{
    pnlMain->setGeometry(rect());
}

bool TfrmDocViewer::PrepareWindow()
{
    TActionDoc* action = ActionDoc();
    // The tool of the previous document goes first; it may have closed itself already.
    delete ToolForm.data();
    // isVisibleTo(this) checks the panel's own visible flag against this form, so it holds even
    // before the form itself is on screen.
    pnlTool->setVisible(action && action->HasInfo(QStringLiteral("Tool")));
    if (pnlTool->isVisibleTo(this))
        makeToolForm();

    btnPrint->setEnabled(static_cast<bool>(printPreview()));
    // Without an action the tool is gone and its panel hidden, but the texts and title stay as
    // they were.
    if (!action)
        return true;
    const TDocumentRow row = ReadDocumentRow(action->DocumentId);
    if (row.Found) {
        pnlMain->setTitle(row.Title);
        rtfMain->clear();
        tsln::rtf::loadRichText(rtfMain, row.Body);
        ShowDocumentSummary(pnlSummary, rtfSummary, row.Summary);
    }
    return true;
}

void TfrmDocViewer::makeToolForm()
{
    const TFormRegistration* registration
        = FindRegisteredForm(ActionDoc()->InfoValue(QStringLiteral("Tool")));
    // An unknown name leaves the panel visible and empty, and ToolForm stays null.
    if (!registration)
        return; // the panel stays, empty
    // Created with no owner, then made a plain child widget, since Qt::Widget drops the window
    // flags, so it draws inside the panel. It is sized to the panel only after its own
    // PrepareWindow and before ExecuteWindow.
    TfrmBase* tool = registration->FormClass.Create(nullptr);
    ToolForm = tool;
    tool->setParent(pnlTool, Qt::Widget);
    tool->move(0, 0);
    tool->PrepareWindow();
    tool->resize(pnlTool->size());
    tool->ExecuteWindow();
}

bool TfrmDocViewer::eventFilter(QObject* watched, QEvent* event)
{
    // ToolForm is checked because the tool may have closed itself or may never have been made.
    if (watched == pnlTool && event->type() == QEvent::Resize && ToolForm)
        ToolForm->resize(pnlTool->size());
    return TfrmBaseEmbeddedClosable::eventFilter(watched, event);
}

void TfrmDocViewer::btnPrintClick()
{
    // Checked again because the button only reflects the callback as it was at the last
    // PrepareWindow.
    if (!printPreview())
        return;
    const QByteArray rtf = tsln::rtf::RtfWriter().write(*rtfMain->document());
    // The title is the action's caption when there is an action, otherwise the title already on
    // the panel.
    printPreview()(rtf, ActionDoc() ? ActionDoc()->Caption() : pnlMain->title());
}
