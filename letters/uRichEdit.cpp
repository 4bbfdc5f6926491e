/*
 * Runs a modal dialog that edits the RTF body of a letter template, with menus, a command toolbar,
 * a formatting toolbar, a merge-field panel, an indent ruler and a status bar around a rich text
 * editor. EditLetter builds the form, LoadLetter fills the merge lists from the database and loads
 * the body, and on acceptance the editor's RTF is written back into the letter. SyncToolbar copies
 * the editor's state into the toolbar, the ruler and the status bar while SyncingToolbar is set,
 * so the widgets' change signals do not write it back into the text. The RichEditHooks setters
 * store functions that replace the built-in file dialog, printing and merge test. The ruler's
 * markers pass their mouse events to the form, which turns pixel positions into points and sets
 * the paragraph indents.
 */
#include "letters/uRichEdit.h"

#include "core/data/uData.h"
#include "core/data/uTSLNObjects.h"
#include "platform/db/Field.h"
#include "platform/db/Param.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/rtf/PageLayout.h"
#include "platform/rtf/PagePrinter.h"
#include "platform/rtf/RichTextEdit.h"
#include "platform/rtf/RtfFormat.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/TabOrder.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QKeyEvent>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace
{

const QString SaveChangesTo = QStringLiteral("Save changes to %1?");
const QString OkToOverwrite = QStringLiteral("OK to overwrite %1");
const QString Untitled = QStringLiteral("Untitled");
const QString ModifiedText = QStringLiteral("Modified");
const char LineColFormat[] = "Line: %3d   Col: %3d";
const QString SaveBeforeClosing = QStringLiteral("Save changes before closing?");
const QString FileFilter = QStringLiteral("Rich Text Files (*.RTF *.rtf);;Text Files (*.TXT *.txt)");
// %1 receives the comma-joined list that unshownPartsOf returns for the loaded document.
const QString KeptUnshown = QStringLiteral(
    "This template holds formatting the editor does not show (%1). It is kept unchanged when you save.");

// At 4/3 pixels per point, a 36 pt indent is 48 pixels on the ruler.
constexpr double RulerScale = 4.0 / 3.0; // pixels per point
// Pixels kept free on each side of the text area; the ruler's line and markers start this far in.
constexpr int Gutter = 6;

// Each hook lives in a function-local static, made on first use and shared by every form; the
// default value stays in place until a setter stores another, and the callers test it before use.
RichEditHooks::FileChooser& fileChooser()
{
    static RichEditHooks::FileChooser chooser;
    return chooser;
}

RichEditHooks::Printer& printer()
{
    static RichEditHooks::Printer print;
    return print;
}

RichEditHooks::MergeTest& mergeTest()
{
    static RichEditHooks::MergeTest test;
    return test;
}

// Returns the chosen path, or an empty string, which every caller treats as a cancel; both the
// hook and the file dialogs start in the home folder with the RTF and text filters.
QString chooseFile(QWidget* parent, bool save)
{
    const QString folder = QDir::homePath();
    if (fileChooser())
        return fileChooser()(parent, save, folder, FileFilter);
    // The overwrite question is the editor's own.
    return save ? QFileDialog::getSaveFileName(
               parent, QString(), folder, FileFilter, nullptr, QFileDialog::DontConfirmOverwrite)
                : QFileDialog::getOpenFileName(parent, QString(), folder, FileFilter);
}

// Prints through the platform's paginator: a cancelled print dialog prints nothing, the pages are
// laid out on the paper the user chose, and only a Failed result is reported to the user.
void printPages(QWidget* parent, const QTextDocument& text, const QString& title)
{
    QPrinter device(QPrinter::HighResolution);
    QPrintDialog dialog(&device, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;
    tsln::rtf::PageLayout pages;
    pages.setPaper(device);
    pages.layout(text);
    tsln::rtf::PagePrinter job;
    if (job.print(pages, &device, title) == tsln::rtf::PagePrinter::Result::Failed)
        tsln::ui::showError(job.errorString(), parent);
}

// Compares the part after the last dot, ignoring case: "letter.TXT" is text, "notes.txt.rtf" is
// not; every other name, with or without a suffix, is read and written as RTF.
bool isTextFile(const QString& fileName)
{
    return QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

// The hint "Short|Long": the short part is the tooltip, the long one the status-bar text.
void setHint(QAction* action, const QString& hint)
{
    // Only the first bar splits: "Font Name|Select font name" gives the tooltip "Font Name" and
    // the status tip "Select font name"; with no bar both tips get the whole hint.
    const int bar = hint.indexOf(QLatin1Char('|'));
    action->setToolTip(bar < 0 ? hint : hint.left(bar));
    action->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// Same split as for actions, for the combo box and the spin box of the formatting bar.
void setHint(QWidget* widget, const QString& hint)
{
    const int bar = hint.indexOf(QLatin1Char('|'));
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

// The editor's text area keeps a gutter on both sides, which the ruler's scale counts on.
class TemplateTextEdit : public tsln::rtf::RichTextEdit
{
public:
    explicit TemplateTextEdit(QWidget* parent)
        : RichTextEdit(parent)
    {
        // Six pixels on the left and right of the viewport, the same Gutter that PlaceMarkers and
        // MarkerMouseUp add and subtract.
        setViewportMargins(Gutter, 0, Gutter, 0);
    }

protected:
    // Tab types a tab in a letter; Ctrl+Tab leaves the text for the toolbar and the merge fields.
    // Shift+F10 opens the text's menu, as the menu key does.
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        // Ctrl+Tab moves forward; Ctrl+Shift+Tab, which may arrive as Backtab or as Tab with
        // Shift, moves back.
        if (ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
            // The text edit's own focus change refuses while Tab types tabs: the widget's moves on.
            QWidget::focusNextPrevChild(
                event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
            return;
        }
        if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
            // cursorRect is in viewport coordinates, which is what the constructor's handler maps
            // to global ones, so the menu opens at the caret.
            emit customContextMenuRequested(cursorRect().center());
            return;
        }
        // Every other key, Tab included, goes to the rich text edit.
        RichTextEdit::keyPressEvent(event);
    }
};

} // namespace

namespace RichEditHooks
{
// Replaces the stored hook; the new value is seen by every later call of chooseFile, on any form.
void SetFileChooser(FileChooser Chooser)
{
    fileChooser() = std::move(Chooser);
}

void SetPrinter(Printer Print)
{
    printer() = std::move(Print);
}

// The form reads this hook when it is built to enable its Merge Test item, so it must be set
// before the form is made.
void SetMergeTest(MergeTest Test)
{
    mergeTest() = std::move(Test);
}
} // namespace RichEditHooks

// ---------------------------------------------------------------------------------------------

TRulerMarker::TRulerMarker(TfrmRichEdit* form, const QString& glyph, QWidget* parent)
    : QLabel(glyph, parent)
    , m_form(form)
{
    // A width of 9 makes MarkerGrip 4 and matches the 9-pixel geometry and the "- 4" centring in
    // PlaceMarkers.
    setFixedWidth(9);
    setAlignment(Qt::AlignCenter);
    setCursor(Qt::SizeHorCursor);
}

void TRulerMarker::mousePressEvent(QMouseEvent* event)
{
    // X is in the marker's own coordinates; the form uses it to keep the pointer at the marker's
    // centre.
    if (event->button() == Qt::LeftButton)
        m_form->MarkerMouseDown(this, int(event->position().x()));
}

void TRulerMarker::mouseMoveEvent(QMouseEvent* event)
{
    // Passed on for any button; the form moves the marker only while DraggingMarker is set.
    m_form->MarkerMouseMove(this, int(event->position().x()));
}

void TRulerMarker::mouseReleaseEvent(QMouseEvent* event)
{
    // The release sets the indents from where the marker ended up.
    if (event->button() == Qt::LeftButton)
        m_form->MarkerMouseUp(this);
}

// ---------------------------------------------------------------------------------------------

TfrmRichEdit::TfrmRichEdit(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRichEdit"));
    resize(718, 499);
    setSizeGripEnabled(true);
    setAcceptDrops(true);

    // The editor must exist before the menus and toolbars, since createToolBar connects their
    // actions to its slots and SyncToolbar reads it.
    Editor = new TemplateTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter on the viewport lets eventFilter take file drops before the text edit inserts
    // them as text.
    Editor->viewport()->installEventFilter(this);
    Editor->setAcceptDrops(true);

    // The layout is made before the create functions, which fetch it through layout(); they add in
    // the order shown, so the rows run toolbar, formatting bar, merge panel, ruler, text and
    // status bar, with the menu bar above them all.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createMenus();
    createToolBar();
    createMergePanel();
    createRuler();
    // A stretch of 1 gives the text every pixel the other rows do not take.
    layout->addWidget(Editor, 1);
    createStatusBar();

    // Moving the caret or changing the format refreshes the toolbar, the ruler markers and the
    // status bar.
    connect(Editor, &QTextEdit::cursorPositionChanged, this, &TfrmRichEdit::SyncToolbar);
    connect(Editor, &QTextEdit::currentCharFormatChanged, this, &TfrmRichEdit::SyncToolbar);
    connect(Editor, &QTextEdit::selectionChanged, this, &TfrmRichEdit::UpdateEditCommands);
    connect(Editor, &QTextEdit::undoAvailable, this, &TfrmRichEdit::UpdateEditCommands);
    connect(Editor, &QTextEdit::textChanged, this, &TfrmRichEdit::UpdateStatusBar);
    connect(Editor->document(), &QTextDocument::modificationChanged, this, &TfrmRichEdit::UpdateStatusBar);
    // A new clipboard content can change whether Paste is possible.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TfrmRichEdit::UpdateEditCommands);
    connect(Editor, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& pos) { PopupMenu->popup(Editor->viewport()->mapToGlobal(pos)); });

    // The toolbars' buttons take the focus from the keyboard; Tab still types a tab in the text.
    tsln::ui::prepareKeyboardNavigation(this);
    // Set after the navigation setup so Tab keeps typing a tab in the letter.
    Editor->setTabChangesFocus(false);
    Editor->setAccessibleName(QStringLiteral("Template text"));
    FontSize->setAccessibleName(QStringLiteral("Font size"));
    FontName->setAccessibleName(QStringLiteral("Font name"));

    // Enabled only when a merge-test hook was set before this form was built.
    MergeTestItem->setEnabled(static_cast<bool>(mergeTest()));
    // A new form shows "Untitled" and is not a file, so a later Yes in ConfirmReplace asks for a
    // file name.
    SetDocumentName(Untitled, false);
    SyncToolbar();
    UpdateEditCommands();
}

TfrmRichEdit::~TfrmRichEdit() = default;

// Every action is parented to the dialog; an empty hint leaves both tips unset, and a null handler
// leaves the triggered signal for the caller to connect, as the edit commands do.
QAction* TfrmRichEdit::commandAction(
    const QString& caption, const QString& hint, void (TfrmRichEdit::*handler)())
{
    auto* action = new QAction(caption, this);
    if (!hint.isEmpty())
        setHint(action, hint);
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void TfrmRichEdit::createMenus()
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    // The cast relies on the constructor having made a QVBoxLayout before calling createMenus;
    // setMenuBar puts the bar above every row of the layout.
    static_cast<QVBoxLayout*>(this->layout())->setMenuBar(bar);

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    FileNewItem = commandAction(
        QStringLiteral("&New"), QStringLiteral("Clears the current letter"), &TfrmRichEdit::FileNew);
    FileNewItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    FileOpenItem = commandAction(
        QStringLiteral("Load from File.."), QStringLiteral("Open an existing file"), &TfrmRichEdit::FileOpen);
    FileOpenItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    FileSaveAsItem = commandAction(QStringLiteral("Save to File.."),
        QStringLiteral("Save current letter to a file."), &TfrmRichEdit::FileSaveAs);
    FilePrintItem = commandAction(
        QStringLiteral("&Print"), QStringLiteral("Print the letter template"), &TfrmRichEdit::FilePrint);
    FilePrintItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MergeTestItem = commandAction(QStringLiteral("Merge Test.."),
        QStringLiteral("Print Preview a Merged Letter"), &TfrmRichEdit::MergeTest);
    CloseLooseItem = commandAction(QStringLiteral("Close - Discard Changes"),
        QStringLiteral("Close and discard any changes made to the template"),
        &TfrmRichEdit::CloseLooseChanges);
    CloseSaveItem = commandAction(QStringLiteral("Close - Save Changes"),
        QStringLiteral("Close and Save changes made to the template."), &TfrmRichEdit::CloseSaveChanges);
    CloseSaveItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    file->addAction(FileNewItem);
    file->addAction(FileOpenItem);
    file->addAction(FileSaveAsItem);
    file->addSeparator();
    file->addAction(FilePrintItem);
    file->addAction(MergeTestItem);
    file->addSeparator();
    file->addAction(CloseLooseItem);
    file->addSeparator();
    file->addAction(CloseSaveItem);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    // The edit commands get no handler here: they are gathered into the command lists below and
    // connected to the editor in createToolBar.
    EditUndoItem = commandAction(QStringLiteral("&Undo"), QString(), nullptr);
    EditUndoItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EditCutItem = commandAction(QStringLiteral("Cu&t"), QString(), nullptr);
    EditCutItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    EditCopyItem = commandAction(QStringLiteral("&Copy"), QString(), nullptr);
    EditCopyItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    EditPasteItem = commandAction(QStringLiteral("&Paste"), QString(), nullptr);
    EditPasteItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    // This one action is shared by the Edit menu and the text's pop-up menu.
    EditFontItem = commandAction(QStringLiteral("&Font..."), QString(), &TfrmRichEdit::EditFont);
    // The editor handles these keys itself; the menu shows them and runs them from the mouse.
    for (QAction* a : { EditUndoItem, EditCutItem, EditCopyItem, EditPasteItem })
        a->setShortcutContext(Qt::WidgetShortcut);
    edit->addAction(EditUndoItem);
    edit->addSeparator();
    edit->addAction(EditCutItem);
    edit->addAction(EditCopyItem);
    edit->addAction(EditPasteItem);
    edit->addSeparator();
    edit->addAction(EditFontItem);
    // The enabled states are refreshed just before a menu opens, so they match the selection and
    // the clipboard at that moment.
    connect(file, &QMenu::aboutToShow, this, &TfrmRichEdit::UpdateEditCommands);
    connect(edit, &QMenu::aboutToShow, this, &TfrmRichEdit::UpdateEditCommands);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // The pop-up menu has its own copies of the edit commands, which join the lists below so they
    // are enabled and connected with the menu's.
    auto* popUndo = commandAction(QStringLiteral("&Undo"), QString(), nullptr);
    auto* popCut = commandAction(QStringLiteral("Cu&t"), QString(), nullptr);
    auto* popCopy = commandAction(QStringLiteral("&Copy"), QString(), nullptr);
    auto* popPaste = commandAction(QStringLiteral("&Paste"), QString(), nullptr);
    PopupMenu->addAction(popUndo);
    PopupMenu->addAction(popCut);
    PopupMenu->addAction(popCopy);
    PopupMenu->addAction(popPaste);
    PopupMenu->addSeparator();
    PopupMenu->addAction(EditFontItem);
    PopupMenu->addSeparator();
    // Both field submenus stay empty until LoadMergeLists fills them with the data set's columns.
    InsertFieldMenu = PopupMenu->addMenu(QStringLiteral("Insert Field"));
    InsertFieldMenu->setObjectName(QStringLiteral("InsertFieldMenu"));
    InsertFieldNameMenu = PopupMenu->addMenu(QStringLiteral("Insert Field Name"));
    InsertFieldNameMenu->setObjectName(QStringLiteral("InsertFieldNameMenu"));
    connect(PopupMenu, &QMenu::aboutToShow, this, &TfrmRichEdit::UpdateEditCommands);

    // createToolBar appends its buttons to these lists and connects every entry, so createMenus
    // must run first or these actions would do nothing.
    UndoCommands = { EditUndoItem, popUndo };
    CutCommands = { EditCutItem, popCut };
    CopyCommands = { EditCopyItem, popCopy };
    PasteCommands = { EditPasteItem, popPaste };
}

void TfrmRichEdit::createToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(ToolBar);
    auto tool = [this](const QString& caption, const QString& hint, void (TfrmRichEdit::*handler)()) {
        QAction* a = commandAction(caption, hint, handler);
        ToolBar->addAction(a);
        return a;
    };
    tool(QStringLiteral("New"), QStringLiteral("Create a new file"), &TfrmRichEdit::FileNew)
        ->setObjectName(QStringLiteral("NewButton"));
    tool(QStringLiteral("Open"), QStringLiteral("Open an existing file"), &TfrmRichEdit::FileOpen)
        ->setObjectName(QStringLiteral("OpenButton"));
    // The Save button has no handler and is never enabled.
    tool(QStringLiteral("Save"), QStringLiteral("Save current file"), nullptr)->setEnabled(false);
    tool(QStringLiteral("Print"), QStringLiteral("Print current file"), &TfrmRichEdit::FilePrint)
        ->setObjectName(QStringLiteral("PrintButton"));
    ToolBar->addSeparator();
    // The toolbar's Cut, Copy, Paste and Undo join the lists, so UpdateEditCommands enables them
    // together with the menus' actions.
    CutCommands << tool(QStringLiteral("Cut"), QStringLiteral("Delete selected item"), nullptr);
    CopyCommands << tool(QStringLiteral("Copy"), QStringLiteral("Copy selected item to clipboard"), nullptr);
    PasteCommands << tool(QStringLiteral("Paste"), QStringLiteral("Paste contents of clipboard"), nullptr);
    UndoCommands << tool(QStringLiteral("Undo"), QStringLiteral("Undo the last action"), nullptr);
    // Each command list is connected to the one editor slot, from the menu, the pop-up menu and
    // the toolbar alike.
    for (QAction* a : UndoCommands)
        connect(a, &QAction::triggered, Editor, &QTextEdit::undo);
    for (QAction* a : CutCommands)
        connect(a, &QAction::triggered, Editor, &QTextEdit::cut);
    for (QAction* a : CopyCommands)
        connect(a, &QAction::triggered, Editor, &QTextEdit::copy);
    for (QAction* a : PasteCommands)
        connect(a, &QAction::triggered, Editor, &QTextEdit::paste);
    // The formatting has a row of its own, so none of it hides behind the bar's overflow arrow.
    FormatBar = new QToolBar(this);
    FormatBar->setObjectName(QStringLiteral("FormatBar"));
    FormatBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout()->addWidget(FormatBar);
    auto format = [this](const QString& caption, const QString& hint) {
        QAction* a = commandAction(caption, hint, nullptr);
        FormatBar->addAction(a);
        return a;
    };

    FontName = new QComboBox(FormatBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    // Editable with NoInsert: a typed name is never added to the list, and fontNameChosen ignores
    // names the list does not hold.
    FontName->setEditable(true);
    FontName->setInsertPolicy(QComboBox::NoInsert);
    FontName->setMinimumContentsLength(18);
    // The same sorted list is searched by fontNameChosen, so the combo box's rows and m_families
    // have the same order.
    m_families = QFontDatabase::families();
    m_families.sort(Qt::CaseInsensitive);
    FontName->addItems(m_families);
    setHint(FontName, QStringLiteral("Font Name|Select font name"));
    connect(FontName, &QComboBox::textActivated, this, &TfrmRichEdit::fontNameChosen);
    FormatBar->addWidget(FontName);

    // A number box: a size that is no number cannot be typed.
    FontSize = new QSpinBox(FormatBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    // Sizes from 1 to 1638 points; valueChanged also fires when SyncToolbar sets the value, which
    // the SyncingToolbar test keeps from reaching the editor.
    FontSize->setRange(1, 1638);
    setHint(FontSize, QStringLiteral("Font Size|Select font size"));
    connect(FontSize, &QSpinBox::valueChanged, this, [this](int size) {
        if (!SyncingToolbar)
            Editor->setFontSize(size);
    });
    FormatBar->addWidget(FontSize);
    FormatBar->addSeparator();

    // Each toggle is a checkable action whose tooltip and status tip are its caption; when toggled
    // by the user it calls the given RichTextEdit setter on the editor.
    auto toggle
        = [&](const QString& caption, const QString& name, void (tsln::rtf::RichTextEdit::*set)(bool)) {
              QAction* a = format(caption, caption);
              a->setObjectName(name);
              a->setCheckable(true);
              connect(a, &QAction::toggled, this, [this, set](bool on) {
                  if (!SyncingToolbar)
                      (Editor->*set)(on);
              });
              return a;
          };
    BoldButton
        = toggle(QStringLiteral("Bold"), QStringLiteral("BoldButton"), &tsln::rtf::RichTextEdit::setBold);
    ItalicButton = toggle(
        QStringLiteral("Italic"), QStringLiteral("ItalicButton"), &tsln::rtf::RichTextEdit::setItalic);
    UnderlineButton = toggle(QStringLiteral("Underline"), QStringLiteral("UnderlineButton"),
        &tsln::rtf::RichTextEdit::setUnderline);
    FormatBar->addSeparator();

    m_alignGroup = new QActionGroup(this);
    // The array's order gives the actions' order, Left, Center, Right, which the three at() calls
    // below depend on; alignmentChosen uses the tag, so Center carries 2 and Right 1.
    const struct {
        const char* caption;
        const char* name;
        int tag;
    } aligns[] = { { "Align Left", "LeftAlign", 0 }, { "Center", "CenterAlign", 2 },
        { "Align Right", "RightAlign", 1 } };
    for (const auto& a : aligns) {
        QAction* action = format(QString::fromLatin1(a.caption), QString::fromLatin1(a.caption));
        action->setObjectName(QString::fromLatin1(a.name));
        action->setCheckable(true);
        action->setData(a.tag);
        // The group makes the three actions exclusive, so checking one in SyncToolbar unchecks the
        // other two.
        m_alignGroup->addAction(action);
    }
    LeftAlign = m_alignGroup->actions().at(0);
    CenterAlign = m_alignGroup->actions().at(1);
    RightAlign = m_alignGroup->actions().at(2);
    connect(m_alignGroup, &QActionGroup::triggered, this, &TfrmRichEdit::alignmentChosen);
    FormatBar->addSeparator();

    BulletsButton = format(QStringLiteral("Bullets"), QStringLiteral("Bullets|Enter bullet mode"));
    BulletsButton->setObjectName(QStringLiteral("BulletsButton"));
    BulletsButton->setCheckable(true);
    connect(BulletsButton, &QAction::toggled, this, [this](bool on) {
        if (!SyncingToolbar)
            Editor->setBulleted(on);
    });
}

// Builds the row that picks a data set and merge field; its button inserts the chosen field's tag
// at the caret.
void TfrmRichEdit::createMergePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMerge"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 3, 6, 3);
    auto* dataSetLabel = new QLabel(QStringLiteral("DataSet"), panel);
    cmbxDataSets = new QComboBox(panel);
    cmbxDataSets->setObjectName(QStringLiteral("cmbxDataSets"));
    dataSetLabel->setBuddy(cmbxDataSets);
    auto* fieldLabel = new QLabel(QStringLiteral("Merge Field"), panel);
    cmbxMergeFields = new QComboBox(panel);
    cmbxMergeFields->setObjectName(QStringLiteral("cmbxMergeFields"));
    cmbxMergeFields->setMinimumContentsLength(20);
    fieldLabel->setBuddy(cmbxMergeFields);
    btnInsertField = new QPushButton(QStringLiteral("Insert Field"), panel);
    btnInsertField->setObjectName(QStringLiteral("btnInsertField"));
    connect(btnInsertField, &QPushButton::clicked, this, &TfrmRichEdit::btnInsertFieldClick);
    row->addWidget(dataSetLabel);
    row->addWidget(cmbxDataSets);
    row->addSpacing(12);
    row->addWidget(fieldLabel);
    row->addWidget(cmbxMergeFields);
    row->addWidget(btnInsertField);
    row->addStretch(1);
    layout()->addWidget(panel);
}

void TfrmRichEdit::createRuler()
{
    Ruler = new QWidget(this);
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setFixedHeight(26);
    auto* scale = new QLabel(Ruler);
    scale->setObjectName(QStringLiteral("RulerScale"));
    QString stops;
    // The label shows a bar at each tab stop of its font, a scale of 100 ticks on a label 4000
    // pixels wide, starting at the gutter.
    for (int i = 0; i < 100; ++i)
        stops += QStringLiteral("\t|");
    scale->setText(stops);
    scale->setGeometry(Gutter, 0, 4000, 12);
    RulerLine = new QLabel(Ruler);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    RulerLine->setFrameShape(QFrame::HLine);
    // The down triangle on top marks the first-line indent, the two up triangles below mark the
    // left and right indents; their x positions are set by PlaceMarkers.
    FirstInd = new TRulerMarker(this, QStringLiteral("\u25BC"), Ruler);
    FirstInd->setObjectName(QStringLiteral("FirstInd"));
    LeftInd = new TRulerMarker(this, QStringLiteral("\u25B2"), Ruler);
    LeftInd->setObjectName(QStringLiteral("LeftInd"));
    RightInd = new TRulerMarker(this, QStringLiteral("\u25B2"), Ruler);
    RightInd->setObjectName(QStringLiteral("RightInd"));
    FirstInd->setGeometry(0, 8, 9, 9);
    LeftInd->setGeometry(0, 16, 9, 9);
    RightInd->setGeometry(0, 16, 9, 9);
    layout()->addWidget(Ruler);
}

void TfrmRichEdit::createStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    StatusLine = new QLabel(StatusBar);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    // Fixed widths keep the line and column, the modified flag and the spare cell from moving as
    // their texts change.
    StatusLine->setFixedWidth(120);
    StatusModified = new QLabel(StatusBar);
    StatusModified->setObjectName(QStringLiteral("StatusModified"));
    StatusModified->setFixedWidth(60);
    StatusModified->setAlignment(Qt::AlignCenter);
    StatusSpare = new QLabel(StatusBar);
    StatusSpare->setFixedWidth(50);
    // Normal widgets give way to a shown message: a hint takes the whole bar.
    StatusBar->addWidget(StatusLine);
    StatusBar->addWidget(StatusModified);
    StatusBar->addWidget(StatusSpare);
    layout()->addWidget(StatusBar);
}

// ---------------------------------------------------------------------------------------------
// Merge lists and insertion

void TfrmRichEdit::LoadMergeLists(const QString& DataSet)
{
    // One query object runs three statements in turn, each closed before the next SQL is set.
    std::unique_ptr<tsln::db::Query> query = NewTempQuery();
    query->SetSQL({ QStringLiteral("SELECT DISTINCT DATASET FROM LETTER ORDER BY DATASET") });
    query->Open();
    cmbxMergeFields->clear();
    cmbxDataSets->clear();
    for (query->First(); !query->Eof(); query->Next())
        cmbxDataSets->addItem(query->Fields(0)->AsString());
    query->Close();
    // MatchFixedString matches regardless of case; a data set not in the list leaves the combo box
    // with no selection.
    cmbxDataSets->setCurrentIndex(cmbxDataSets->findText(DataSet, Qt::MatchFixedString));

    // The name comes from a row the user edits: it must name a table or view of the database
    // before it goes into SQL, and then only quoted.
    const QString name = DataSet.trimmed();
    // The exception leaves the data-set list filled and the field lists cleared, and it stops
    // LoadLetter before the body is loaded.
    if (name.isEmpty())
        throw TNonReportableException(
            QStringLiteral("This letter has no data set. Choose its data set before editing the letter."));
    // The comparison ignores case, so "customers" finds a table named "Customers"; the name as the
    // database stores it is what goes into the next statement.
    query->SetSQL({ QStringLiteral("SELECT name FROM sqlite_master"),
        QStringLiteral("WHERE type IN ('table', 'view') AND name = :NAME COLLATE NOCASE") });
    query->ParamByName(QStringLiteral("NAME"))->SetAsString(name);
    query->Open();
    if (query->IsEmpty())
        throw TNonReportableException(
            QStringLiteral("The data set \"%1\" of this letter is not a table or query of the database.")
                .arg(name));
    const QString source = query->Fields(0)->AsString();
    query->Close();

    // The false condition returns no rows but still describes every column of the table or view.
    query->SetSQL({ QStringLiteral("SELECT * FROM ") + tsln::db::quoteIdentifier(source)
        + QStringLiteral(" WHERE 1=2") });
    query->Open();
    // The field list, the combo box and both submenus are rebuilt from scratch on each call.
    m_fields.clear();
    InsertFieldMenu->clear();
    InsertFieldNameMenu->clear();
    for (int i = 0; i < query->FieldCount(); ++i) {
        const QString column = query->Fields(i)->FieldName();
        m_fields << column;
        cmbxMergeFields->addItem(column);
        // The caption is the column name exactly: an ampersand is shown, not taken as accelerator.
        QString caption = column;
        // "P&L" becomes "P&&L", which the menu shows as "P&L".
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Each entry captures its column name by value, so it still inserts the right name after
        // the loop has moved on.
        InsertFieldMenu->addAction(caption, this, [this, column] { InsertFieldTag(column); });
        InsertFieldNameMenu->addAction(caption, this, [this, column] { InsertFieldName(column); });
    }
    query->Close();
}

void TfrmRichEdit::insertMergeText(const QString& text)
{
    // The inserted text must stay one run of plain text in the saved RTF: with the formatting
    // around it, but never inside a hyperlink (the merge passes over field groups) nor as a picture.
    QTextCursor cursor = Editor->textCursor();
    QTextCharFormat format = cursor.charFormat();
    // When the caret sits on a picture or an embedded object, the paragraph's character format is
    // used instead of the object's.
    if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject)
        format = cursor.blockCharFormat();
    format.setAnchor(false);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    format.clearProperty(QTextFormat::ObjectType);
    cursor.insertText(text, format);
    // Giving the moved cursor back to the editor leaves the caret after the inserted text.
    Editor->setTextCursor(cursor);
}

void TfrmRichEdit::InsertFieldTag(const QString& Column)
{
    insertMergeText(QStringLiteral("\\a.") + Column + QStringLiteral("\\"));
}

void TfrmRichEdit::InsertFieldName(const QString& Column)
{
    // Inserts a.NAME, without the backslashes of a merge tag.
    insertMergeText(QStringLiteral("a.") + Column);
}

void TfrmRichEdit::btnInsertFieldClick()
{
    // The index is -1 when the data set has no columns or none is chosen.
    if (cmbxMergeFields->currentIndex() < 0)
        return;
    InsertFieldTag(cmbxMergeFields->currentText());
    // Focus returns to the text so typing can go on after the click.
    Editor->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Files

void TfrmRichEdit::SetDocumentName(const QString& Name, bool IsFile)
{
    DocumentName = Name;
    // IsFile decides whether the title shows only the path's file name and whether ConfirmReplace
    // saves to this name without asking.
    m_documentIsFile = IsFile;
    updateCaption();
}

void TfrmRichEdit::updateCaption()
{
    // A title keeps its colons ("Dispute: ..."); only a file path is cut to its name.
    const QString shown = m_documentIsFile ? QFileInfo(DocumentName).fileName() : DocumentName;
    // A file "/tmp/letter.rtf" shows as "letter.rtf - " followed by the application's name.
    setWindowTitle(QStringLiteral("%1 - %2").arg(shown, QApplication::applicationName()));
}

void TfrmRichEdit::FileNew()
{
    // Clears the text without asking and marks it unmodified; the document name is left as it was.
    Editor->clear();
    Editor->setModified(false);
}

bool TfrmRichEdit::ConfirmReplace()
{
    // The question guards the text that a file replaces; the editor stays open either way.
    if (!Editor->isModified())
        return true;
    // Yes saves to the current file, or to a newly chosen one when the text is not a file, and
    // lets the caller go on only if that save succeeded; No goes on and drops the changes; Cancel
    // stops.
    switch (tsln::ui::askYesNoCancel(SaveChangesTo.arg(DocumentName), this)) {
    case tsln::ui::Answer::Yes: {
        const QString target = m_documentIsFile ? DocumentName : chooseSaveFile();
        return !target.isEmpty() && saveToFile(target);
    }
    case tsln::ui::Answer::No:
        return true;
    default:
        return false;
    }
}

void TfrmRichEdit::FileOpen()
{
    if (!ConfirmReplace())
        return;
    // An empty name from the chooser is a cancel and loads nothing.
    const QString fileName = chooseFile(this, false);
    if (!fileName.isEmpty())
        LoadFile(fileName);
}

void TfrmRichEdit::LoadDroppedFile(const QString& FileName)
{
    // Same question as FileOpen before a dropped file replaces the text.
    if (ConfirmReplace())
        LoadFile(FileName);
}

void TfrmRichEdit::loadRtf(const QByteArray& rtf)
{
    // The editor reports what it could not show afterwards; the message appears only when the list
    // is non-empty.
    Editor->loadRtf(rtf);
    // What the editor cannot show is written back as it came; the user hears of it once.
    const QStringList unshown = tsln::rtf::unshownPartsOf(*Editor->document());
    if (!unshown.isEmpty())
        tsln::ui::showInformation(KeptUnshown.arg(unshown.join(QStringLiteral(", "))), this);
}

void TfrmRichEdit::LoadFile(const QString& FileName)
{
    QFile file(FileName);
    // A file that cannot be opened leaves the text, its name and its modified state unchanged.
    if (!file.open(QIODevice::ReadOnly)) {
        tsln::ui::showError(QStringLiteral("Cannot read %1: %2").arg(FileName, file.errorString()), this);
        return;
    }
    const QByteArray data = file.readAll();
    // A text file is read as UTF-8 plain text; every other file is parsed as RTF.
    if (isTextFile(FileName))
        Editor->setPlainText(QString::fromUtf8(data));
    else
        loadRtf(data);
    // Loading marks the document modified, so the flag is cleared afterwards; the caret goes to
    // the start and the toolbar takes the format found there.
    Editor->moveCursor(QTextCursor::Start);
    Editor->setModified(false);
    SetDocumentName(FileName, true);
    Editor->setFocus();
    SyncToolbar();
}

QString TfrmRichEdit::chooseSaveFile()
{
    const QString fileName = chooseFile(this, true);
    if (fileName.isEmpty())
        return {};
    // The file dialog's own overwrite question is turned off in chooseFile, so this asks; any
    // answer but Yes returns empty, which callers treat as a cancel.
    if (QFileInfo::exists(fileName)
        && tsln::ui::askYesNoCancel(OkToOverwrite.arg(fileName), this) != tsln::ui::Answer::Yes)
        return {};
    return fileName;
}

bool TfrmRichEdit::saveToFile(const QString& fileName)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure at
    // any step leaves an existing file as it was.
    QSaveFile file(fileName);
    // A text file gets the plain text in UTF-8 and loses the formatting; any other name gets the
    // editor's RTF.
    const QByteArray data = isTextFile(fileName) ? Editor->toPlainText().toUtf8() : Editor->saveRtf();
    // A merged letter holds the consumer's SSN: the file is the user's alone.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(data) != data.size() || !file.commit()) {
        tsln::ui::showError(QStringLiteral("Cannot write %1: %2").arg(fileName, file.errorString()), this);
        return false;
    }
    // Only a successful save names the document after the file and clears the modified flag.
    SetDocumentName(fileName, true);
    Editor->setModified(false);
    return true;
}

void TfrmRichEdit::FileSaveAs()
{
    const QString fileName = chooseSaveFile();
    if (!fileName.isEmpty())
        saveToFile(fileName);
}

void TfrmRichEdit::FilePrint()
{
    // A print hook gets the dialog, the document and its name; without one the built-in print
    // dialog and paginator are used.
    if (printer())
        printer()(this, *Editor->document(), DocumentName);
    else
        printPages(this, *Editor->document(), DocumentName);
}

void TfrmRichEdit::MergeTest()
{
    // Runs only with a merge-test hook and a letter loaded by LoadLetter.
    if (!mergeTest() || !Letter)
        return;
    const QString id = QStringLiteral("LetterId");
    // A null LetterId is passed as 0.
    const int letterId = Letter->IsNull(id) ? 0 : Letter->AsInteger(id);
    // The hook gets the editor's current RTF, not the letter's stored body, and the letter's data
    // set name.
    mergeTest()(this, letterId, Editor->saveRtf(), Letter->AsString(QStringLiteral("DataSet")));
}

// ---------------------------------------------------------------------------------------------
// Closing

void TfrmRichEdit::CloseLooseChanges()
{
    // Goes through done, which still asks about unsaved changes.
    done(QDialog::Rejected);
}

void TfrmRichEdit::CloseSaveChanges()
{
    // Accepted makes EditLetter copy the editor's RTF into the letter.
    done(QDialog::Accepted);
}

void TfrmRichEdit::done(int r)
{
    // Every way out passes here: the menu, Escape and the window's close button.
    if (r != QDialog::Accepted && !Editor->document()->isEmpty() && Editor->isModified()) {
        switch (tsln::ui::askYesNoCancel(SaveBeforeClosing, this)) {
        case tsln::ui::Answer::Yes:
            r = QDialog::Accepted;
            break;
        case tsln::ui::Answer::No:
            break;
        default:
            return;
        }
    }
    QDialog::done(r);
}

// ---------------------------------------------------------------------------------------------
// Formatting and the toolbar

void TfrmRichEdit::fontNameChosen(const QString& name)
{
    if (SyncingToolbar)
        return;
    // The search is exact and case-sensitive: a typed "arial" changes nothing when the list holds
    // "Arial".
    const int at = m_families.indexOf(name);
    if (at < 0)
        return; // a typed name the list does not have changes nothing
    Editor->setLetterFontFamily(m_families.at(at));
}

void TfrmRichEdit::alignmentChosen(QAction* action)
{
    if (SyncingToolbar)
        return;
    // Tag 1 is right, 2 is centre, and any other tag, 0 included, is left.
    switch (action->data().toInt()) {
    case 1:
        Editor->setParagraphAlignment(Qt::AlignRight);
        break;
    case 2:
        Editor->setParagraphAlignment(Qt::AlignHCenter);
        break;
    default:
        Editor->setParagraphAlignment(Qt::AlignLeft);
        break;
    }
}

void TfrmRichEdit::EditFont()
{
    // The dialog starts from the current character format, with the family and size taken from the
    // editor's own getters.
    QFont current(Editor->currentCharFormat().font());
    current.setFamily(Editor->letterFontFamily());
    current.setPointSizeF(Editor->fontSize());
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, current, this);
    if (ok) {
        Editor->setLetterFontFamily(chosen.family());
        // A size that is not positive, as a font without a point size gives, leaves the editor's
        // size unchanged.
        if (chosen.pointSizeF() > 0)
            Editor->setFontSize(chosen.pointSizeF());
        Editor->setBold(chosen.bold());
        Editor->setItalic(chosen.italic());
        Editor->setUnderline(chosen.underline());
    }
    // Runs on cancel too, and gives the focus back to the text.
    SyncToolbar();
    Editor->setFocus();
}

void TfrmRichEdit::SyncToolbar()
{
    // The flag is set first so the setChecked, setValue and combo box changes below do not write
    // back into the text; it is cleared only after the last of them.
    SyncingToolbar = true;
    PlaceMarkers();
    BoldButton->setChecked(Editor->isBold());
    ItalicButton->setChecked(Editor->isItalic());
    UnderlineButton->setChecked(Editor->isUnderline());
    // The editor's size may be fractional: lround turns 10.5 into 11 for the spin box.
    FontSize->setValue(int(std::lround(Editor->fontSize())));
    const QString family = Editor->letterFontFamily();
    // A family not in the list, ignoring case, is shown as the combo box's edit text instead of a
    // row.
    const int at = FontName->findText(family, Qt::MatchFixedString);
    if (at >= 0)
        FontName->setCurrentIndex(at);
    else
        FontName->setEditText(family);
    BulletsButton->setChecked(Editor->isBulleted());
    const Qt::Alignment align = Editor->paragraphAlignment();
    (align & Qt::AlignHCenter        ? CenterAlign
            : align & Qt::AlignRight ? RightAlign
                                     : LeftAlign)
        ->setChecked(true);
    UpdateStatusBar();
    SyncingToolbar = false;
}

void TfrmRichEdit::UpdateStatusBar()
{
    StatusLine->setText(QString::asprintf(LineColFormat, Editor->caretLine(), Editor->caretColumn()));
    // The modified cell is empty when the text has no unsaved changes.
    StatusModified->setText(Editor->isModified() ? ModifiedText : QString());
}

void TfrmRichEdit::UpdateEditCommands()
{
    // Cut and copy need a selection, undo needs the document's undo stack, paste needs something
    // the editor can paste.
    const bool selected = Editor->textCursor().hasSelection();
    for (QAction* a : CutCommands)
        a->setEnabled(selected);
    for (QAction* a : CopyCommands)
        a->setEnabled(selected);
    for (QAction* a : UndoCommands)
        a->setEnabled(Editor->document()->isUndoAvailable());
    const bool canPaste = Editor->canPaste();
    for (QAction* a : PasteCommands)
        a->setEnabled(canPaste);
}

// ---------------------------------------------------------------------------------------------
// Ruler

void TfrmRichEdit::PlaceMarkers()
{
    const int width = Ruler->width();
    // The line spans the ruler less a gutter on each side, never a negative width.
    RulerLine->setGeometry(Gutter, 17, std::max(0, width - 2 * Gutter), 2);
    const double first = Editor->firstIndent();
    const double left = Editor->leftIndent();
    const double right = Editor->rightIndent();
    // For a 36 pt first indent: 48 pixels, minus 4 for half the marker, plus the 6-pixel gutter
    // puts the marker at x 50, centred at 54.
    FirstInd->move(int(std::trunc(first * RulerScale)) - 4 + Gutter, FirstInd->y());
    // The left marker stands at the sum of the two indents: first 36 and left -18 give 18 pt, 24
    // pixels, so x 26.
    LeftInd->move(int(std::trunc((left + first) * RulerScale)) - 4 + Gutter, LeftInd->y());
    // For a right indent of 0 on a 600-pixel ruler: 600 - 6 - 8 = 586.
    RightInd->move(width - Gutter - int(std::trunc((right + Gutter) * RulerScale)), RightInd->y());
}

void TfrmRichEdit::MarkerMouseDown(TRulerMarker* Marker, int X)
{
    // Half the marker's width, 4 for a 9-pixel marker, so the marker is held by its centre.
    MarkerGrip = Marker->width() / 2;
    // X is in the marker's coordinates, so adding X - 4 to its x puts the pointer at the marker's
    // centre.
    Marker->move(Marker->x() + X - MarkerGrip, Marker->y());
    DraggingMarker = true;
}

void TfrmRichEdit::MarkerMouseMove(TRulerMarker* Marker, int X)
{
    if (DraggingMarker)
        Marker->move(Marker->x() + X - MarkerGrip, Marker->y());
}

void TfrmRichEdit::MarkerMouseUp(TRulerMarker* Marker)
{
    if (!DraggingMarker)
        return;
    DraggingMarker = false;
    double first = Editor->firstIndent();
    double left = Editor->leftIndent();
    double right = Editor->rightIndent();
    const auto pointsAt
        = [this](TRulerMarker* m) { return std::trunc((m->x() + MarkerGrip - Gutter) / RulerScale); };
    if (Marker == FirstInd) {
        first = pointsAt(FirstInd);
        // The left indent is stored relative to the first, so after moving the first marker it is
        // taken from the left marker's unmoved position.
        left = pointsAt(LeftInd) - first; // the other lines stay where they were
    } else if (Marker == LeftInd) {
        left = pointsAt(LeftInd) - first;
    } else {
        // On a 600-pixel ruler, x 586 gives (600 - 586 + 4 - 2) / 4/3 - 12 = 0, the right indent
        // that placed it there.
        right = std::trunc((Ruler->width() - Marker->x() + MarkerGrip - 2) / RulerScale) - 12;
    }
    Editor->setIndents(first, left, right);
    // SyncToolbar places the markers again from the indents the editor now holds, so they snap to
    // whole points.
    SyncToolbar();
}

// ---------------------------------------------------------------------------------------------
// Events

bool TfrmRichEdit::event(QEvent* event)
{
    // Hints of the menus, the toolbar and the boxes show in the status bar while it is open.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // An empty tip, sent when the pointer leaves a hinted item, clears the message and shows
        // the status cells again.
        if (tip.isEmpty())
            StatusBar->clearMessage();
        else
            StatusBar->showMessage(tip);
        // The event is taken here so it does not go on to the dialog's parent.
        return true;
    }
    return QDialog::event(event);
}

namespace
{
QString firstLocalFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    // Only the first URL counts, and only if it names a local file; a web link gives an empty
    // string.
    return urls.isEmpty() || !urls.first().isLocalFile() ? QString() : urls.first().toLocalFile();
}
} // namespace

bool TfrmRichEdit::eventFilter(QObject* watched, QEvent* event)
{
    // A file dropped on the text is loaded, not inserted as its address.
    if (watched == Editor->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            // Accepting here shows a drop as allowed over the text; returning true keeps the text
            // edit from handling the drag itself.
            if (!firstLocalFile(drag->mimeData()).isEmpty()) {
                drag->acceptProposedAction();
                return true;
            }
        } else if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString file = firstLocalFile(drop->mimeData());
            if (!file.isEmpty()) {
                drop->acceptProposedAction();
                // The file is loaded inside the drop handler, after the same question as FileOpen.
                tsln::ui::guarded([&] { LoadDroppedFile(file); });
                return true;
            }
        }
    }
    // Every other event, and every drag without a local file, goes on to the text edit as usual.
    return QDialog::eventFilter(watched, event);
}

void TfrmRichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    // Drops on the dialog outside the text, on the toolbars or the ruler, are handled here.
    if (!firstLocalFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmRichEdit::dropEvent(QDropEvent* event)
{
    const QString file = firstLocalFile(event->mimeData());
    if (file.isEmpty())
        return;
    event->acceptProposedAction();
    LoadDroppedFile(file);
}

void TfrmRichEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The ruler's width changes with the dialog, so the markers and the line are placed again.
    SyncToolbar();
}

void TfrmRichEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdateStatusBar();
    Editor->setFocus();
    // Cleared again when shown, so nothing done since the letter was loaded counts as a change.
    Editor->setModified(false);
    SyncToolbar();
}

// ---------------------------------------------------------------------------------------------

void TfrmRichEdit::LoadLetter(TLetter& Letter)
{
    // The form keeps a pointer to the letter, which MergeTest reads, so the letter must outlive
    // the form.
    this->Letter = &Letter;
    // LoadMergeLists may throw, in which case the body is not loaded and the exception leaves
    // LoadLetter.
    LoadMergeLists(Letter.AsString(QStringLiteral("DataSet")));
    loadRtf(Letter.Body);
    Editor->moveCursor(QTextCursor::Start);
    Editor->setModified(false);
    // The letter's title names the document; it is not a file, so saving from ConfirmReplace asks
    // for a file name.
    SetDocumentName(Letter.AsString(QStringLiteral("Title")), false);
}

bool EditLetter(TLetter& Letter)
{
    // Modal on the active window; an exception from LoadLetter is not caught here and passes to
    // the caller.
    TfrmRichEdit form(QApplication::activeWindow());
    form.LoadLetter(Letter);
    if (form.exec() != QDialog::Accepted)
        return false;
    // The letter's body is replaced only when the dialog is accepted; a rejection returns false
    // and leaves it as it was.
    Letter.Body = form.Editor->saveRtf();
    return true;
}
