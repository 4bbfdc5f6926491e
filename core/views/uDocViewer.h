#pragma once

#include "core/forms/uBaseEmbeddedClosable.h"

#include <QByteArray>
#include <QPointer>

#include <functional>

class QFrame;
class QTextEdit;

// A DOCUMENT row's title, summary and rich-text body in the main window, optionally with a tool
// form below the text (the row's "Tool"), and a Print button for the body.
class TfrmDocViewer : public TfrmBaseEmbeddedClosable
{
    Q_OBJECT
public:
    explicit TfrmDocViewer(QObject* AOwner = nullptr);
    ~TfrmDocViewer() override;

    // Loads everything again from the action; a row that is not there leaves the texts as they were.
    bool PrepareWindow() override;
    void btnPrintClick();

    QGroupBox* pnlSummary = nullptr;
    QTextEdit* rtfSummary = nullptr;
    QFrame* Panel1 = nullptr;
    QTextEdit* rtfMain = nullptr;
    QWidget* pnlTool = nullptr;
    QPushButton* btnPrint = nullptr;
    // The tool form of the document shown; it may close itself, so it is only watched.
    QPointer<TfrmBase> ToolForm;

protected:
    void FormResize() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeToolForm();
};

// The print preview the document viewer hands its text to (RTF bytes and the document's title);
// the user prints from there. The letters part of the program sets it; while it is not set the
// Print button stays disabled.
using DocumentPrintPreview = std::function<void(const QByteArray& Rtf, const QString& Title)>;
void SetDocumentPrintPreview(DocumentPrintPreview Preview);

// The DOCUMENT row a viewer shows.
struct TDocumentRow {
    bool Found = false;
    QString Title;
    QByteArray Body;
    QByteArray Summary;
};
// Reads the row of DocumentId; raises when the database cannot be read.
TDocumentRow ReadDocumentRow(int DocumentId);

// Fills the summary box from stored text and shows it exactly when the text is not empty.
void ShowDocumentSummary(QGroupBox* Box, QTextEdit* Summary, const QByteArray& Text);
// Builds the summary box at the top of Parent's layout.
QGroupBox* NewSummaryBox(QWidget* Parent, QTextEdit*& Summary);
