#pragma once

#include <QByteArray>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QMenu;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTextDocument;
class QToolBar;
class TLetter;
class TfrmRichEdit;

namespace tsln::rtf
{
class RichTextEdit;
}

// A marker of the ruler: one of the paragraph's three indents, dragged with the mouse.
class TRulerMarker : public QLabel
{
    Q_OBJECT
public:
    TRulerMarker(TfrmRichEdit* form, const QString& glyph, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrmRichEdit* m_form;
};

// The letter-template editor: rich text with the toolbar, ruler and menus of a word processor,
// plus the columns of the letter's merge data set, which it inserts as merge tags. It changes
// nothing in the database: EditLetter hands the edited body back to its caller.
class TfrmRichEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRichEdit(QWidget* parent = nullptr);
    ~TfrmRichEdit() override;

    TLetter* Letter = nullptr; // not owned
    QString DocumentName;
    bool SyncingToolbar = false;
    int MarkerGrip = 0;
    bool DraggingMarker = false;

    // Takes the letter: its data set's fields, its body (not modified, caret at the start) and
    // its title as the document name.
    void LoadLetter(TLetter& Letter);

    // Fills the data-set list and the field lists from the columns of the named table or view.
    // An empty name, or one the database has neither as table nor as view, raises a plain
    // message (TNonReportableException).
    void LoadMergeLists(const QString& DataSet);
    QStringList MergeFields() const { return m_fields; }

    // The name shown in the caption and used as print title; a file path shows as its name.
    void SetDocumentName(const QString& Name, bool IsFile);

    // Commands of the menus, the toolbar and the pop-up menu.
    void FileNew();
    void FileOpen(); // asks for the file
    void LoadDroppedFile(const QString& FileName); // the same question, then the file
    // Asks "Save changes to ..?" for a modified text and saves it when told; false to stop.
    bool ConfirmReplace();
    // Replaces the text with the file's (RTF, or plain text for a .txt file).
    void LoadFile(const QString& FileName);
    void FileSaveAs();
    void FilePrint();
    void MergeTest();
    void CloseLooseChanges();
    void CloseSaveChanges();
    void InsertFieldTag(const QString& Column);
    void InsertFieldName(const QString& Column);
    void btnInsertFieldClick();
    void EditFont();

    // Brings the toolbar, the ruler markers and the status bar in line with the selection.
    void SyncToolbar();
    void UpdateStatusBar();
    void UpdateEditCommands();

    // The ruler marker's left edge, in ruler pixels, from the paragraph's indents; and the
    // indents set when a marker is let go at a left edge.
    void PlaceMarkers();
    void MarkerMouseDown(TRulerMarker* Marker, int X);
    void MarkerMouseMove(TRulerMarker* Marker, int X);
    void MarkerMouseUp(TRulerMarker* Marker);

    void done(int r) override;

    tsln::rtf::RichTextEdit* Editor = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolBar* FormatBar = nullptr; // font, size, styles, alignment, bullets
    QComboBox* FontName = nullptr;
    QSpinBox* FontSize = nullptr;
    QComboBox* cmbxDataSets = nullptr;
    QComboBox* cmbxMergeFields = nullptr;
    QPushButton* btnInsertField = nullptr;
    QWidget* Ruler = nullptr;
    QLabel* RulerLine = nullptr;
    TRulerMarker* FirstInd = nullptr;
    TRulerMarker* LeftInd = nullptr;
    TRulerMarker* RightInd = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusLine = nullptr; // panel 0
    QLabel* StatusModified = nullptr; // panel 1
    QLabel* StatusSpare = nullptr; // panel 2
    QMenu* PopupMenu = nullptr;
    QMenu* InsertFieldMenu = nullptr;
    QMenu* InsertFieldNameMenu = nullptr;

    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* LeftAlign = nullptr;
    QAction* CenterAlign = nullptr;
    QAction* RightAlign = nullptr;
    QAction* BulletsButton = nullptr;
    QAction* FileNewItem = nullptr;
    QAction* FileOpenItem = nullptr;
    QAction* FileSaveAsItem = nullptr;
    QAction* FilePrintItem = nullptr;
    QAction* MergeTestItem = nullptr;
    QAction* CloseLooseItem = nullptr;
    QAction* CloseSaveItem = nullptr;
    QAction* EditUndoItem = nullptr;
    QAction* EditCutItem = nullptr;
    QAction* EditCopyItem = nullptr;
    QAction* EditPasteItem = nullptr;
    QAction* EditFontItem = nullptr;
    QList<QAction*> UndoCommands, CutCommands, CopyCommands, PasteCommands;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createMergePanel();
    void createRuler();
    void createStatusBar();
    QAction* commandAction(const QString& caption, const QString& hint, void (TfrmRichEdit::*handler)());
    void insertMergeText(const QString& text);
    void loadRtf(const QByteArray& rtf);
    bool saveToFile(const QString& fileName);
    QString chooseSaveFile();
    void fontNameChosen(const QString& name);
    void alignmentChosen(QAction* action);
    void updateCaption();

    QStringList m_fields;
    QStringList m_families;
    bool m_documentIsFile = false;
    QActionGroup* m_alignGroup = nullptr;
};

// Runs the editor modally on the letter's body. True when the user closed it saving: then
// Letter.Body holds the edited text as RTF; otherwise the letter is left as it was.
bool EditLetter(TLetter& Letter);

// What the editor needs from outside it. The defaults show the standard dialogs; tests and the
// letters part of the program set their own, nullptr restores the default.
namespace RichEditHooks
{
// Asks for a file to load (Save false) or to save (Save true), starting in Folder; an empty
// answer cancels.
using FileChooser
    = std::function<QString(QWidget* Parent, bool Save, const QString& Folder, const QString& Filter)>;
void SetFileChooser(FileChooser Chooser);

// Prints the template's text with the title given; the default asks for the printer and prints
// the letter's pages.
using Printer = std::function<void(QWidget* Parent, const QTextDocument& Text, const QString& Title)>;
void SetPrinter(Printer Print);

// "Merge Test..": previews the body (unsaved edits included) merged with the current user's rows
// of the data set, for the letter of the id (0 when not yet saved), and records no print
// history. While it is not set, the command is disabled.
using MergeTest
    = std::function<void(QWidget* Parent, int LetterId, const QByteArray& Body, const QString& DataSet)>;
void SetMergeTest(MergeTest Test);
} // namespace RichEditHooks
