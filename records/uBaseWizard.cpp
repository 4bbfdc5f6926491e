/*
 * Runs a modal, multi-page wizard over the QStackedWidget that the derived class assigns to
 * Notebook. Next and Back first ask ValidatePage or ValidateBack. TargetPage then picks the target
 * from ForcedPage, the page directors or the neighbouring page, and PageChanging may replace it.
 * UpdatePage and PageShown then refresh the buttons, the help text and the focus. On the last page
 * the Cancel button's result turns to Accepted, so that one button calls Finish and closes the
 * dialog as finished. The check-list helpers keep each item's id in Qt::UserRole.
 */
#include "records/uBaseWizard.h"

#include "core/forms/uDBMessages.h"
#include "core/data/uData.h"
#include "core/data/uMy.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/TabOrder.h"
#include "ui_BaseWizard.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPixmap>
#include <QSet>
#include <QStackedWidget>

namespace
{
// The two captions of the Cancel button, swapped by UpdatePage.
const QString FinishCaption = QStringLiteral("&Finish");
const QString CancelCaption = QStringLiteral("Cancel");
} // namespace

TPageDirector::TPageDirector(int Page, int BackTarget, int NextTarget, TCallback Callback)
    : Page(Page)
    , BackTarget(BackTarget)
    , NextTarget(NextTarget)
    , Callback(std::move(Callback))
{
}

TfrmBaseWizard::TfrmBaseWizard(QObject* AOwner)
    : TfrmBase(AOwner)
    , m_ui(std::make_unique<Ui::BaseWizard>())
    , m_cancelResult(QDialog::Rejected)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    m_ui->setupUi(this);
    // The size is taken from the Designer layout right after setupUi, so the wizard keeps that
    // size and cannot be resized.
    setFixedSize(size());
    Image = m_ui->Image;
    reHelp = m_ui->reHelp;
    btnBack = m_ui->btnBack;
    btnNext = m_ui->btnNext;
    btnCancel = m_ui->btnCancel;
    btnBack->setText(QStringLiteral("&Back"));
    btnNext->setText(QStringLiteral("&Next"));
    // Clicks are handled here, not by Qt: an exception goes to the program's hook.
    connect(btnNext, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnNextClick(); }); });
    connect(btnBack, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnBackClick(); }); });
    connect(
        btnCancel, &QPushButton::clicked, this, [this] { tsln::ui::guarded([this] { btnCancelClick(); }); });
}

TfrmBaseWizard::~TfrmBaseWizard()
{
    // Puts ReportErrors back on; FormCreate turned it off.
    ReportErrors = true;
    ClearDirectors();
}

QWidget* TfrmBaseWizard::PagesArea() const
{
    return m_ui->pnlPages;
}

void TfrmBaseWizard::FormCreate()
{
    // The wizard's own state comes first: nothing that is read from files may leave a wizard
    // without its first page or keep error reporting on.
    ReportErrors = false;
    ForcedPage = -2;
    ClearDirectors();
    // While the derived class has not assigned Notebook yet, the first page is not selected here.
    if (Notebook) {
        Notebook->setCurrentIndex(0);
        Notebook->setFocus();
    }
    TfrmBase::FormCreate();
    // A missing or unreadable picture leaves the place empty.
    QPixmap picture;
    if (My && picture.load(My->ImagesPath() + QStringLiteral("WizardImage.jpg")))
        Image->setPixmap(picture);
}

bool TfrmBaseWizard::ExecuteWindow()
{
    // exec returns when done() is called. Cancel passes Accepted only from the last page, after
    // Finish, so only a finished wizard gives true; the window's close button gives Rejected.
    return exec() == QDialog::Accepted;
}

void TfrmBaseWizard::showEvent(QShowEvent* event)
{
    TfrmBase::showEvent(event);
    // Only shows caused by the program refresh the page, not those the window system reports, such
    // as a window being restored.
    if (!event->spontaneous())
        tsln::ui::guarded([this] { FormShow(); });
}

void TfrmBaseWizard::keyPressEvent(QKeyEvent* event)
{
    // Esc with any modifier, such as Shift+Esc, goes on to the base handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancel->click();
        return;
    }
    TfrmBase::keyPressEvent(event);
}

TPageDirector* TfrmBaseWizard::AddDirector(
    int Page, int BackTarget, int NextTarget, TPageDirector::TCallback Callback)
{
    // The vector owns the directors. The returned pointer stays valid until ClearDirectors runs,
    // because later push_backs move only the unique_ptrs.
    Directors.push_back(std::make_unique<TPageDirector>(Page, BackTarget, NextTarget, std::move(Callback)));
    return Directors.back().get();
}

void TfrmBaseWizard::ClearDirectors()
{
    Directors.clear();
}

int TfrmBaseWizard::TargetPage(int Direction)
{
    // A forced page overrides everything, and no director callback is called.
    if (ForcedPage != -2)
        return ForcedPage;
    const int current = Notebook->currentIndex();
    bool decided = false;
    int result = 0;
    // Every director of the current page is asked, in the order it was added, and each callback
    // may clear Use; the last director still used wins. Example: on page 2, directors (2,1,4) and
    // (2,1,5) where the second callback clears Use going forward, so Next goes to 4.
    for (const auto& director : Directors) {
        if (director->Page != current)
            continue;
        director->Use = true;
        director->Direction = Direction;
        if (director->Callback)
            director->Callback(director.get());
        if (director->Use) {
            result = Direction > 0 ? director->NextTarget : director->BackTarget;
            decided = true;
        }
    }
    // When no director is used, the move is one page: from page 2, Next goes to 3 and Back to 1.
    return decided ? result : current + Direction;
}

bool TfrmBaseWizard::MoveTo(int Target)
{
    // The page actually set may differ from Target when PageChanging replaces it, so PageShown
    // reads the current index back.
    Notebook->setCurrentIndex(PageChanging(Target));
    UpdatePage();
    PageShown(Notebook->currentIndex());
    return true;
}

bool TfrmBaseWizard::GoNext()
{
    return MoveTo(NextPageIndex());
}

bool TfrmBaseWizard::GoBack()
{
    return MoveTo(PrevPageIndex());
}

void TfrmBaseWizard::UpdatePage()
{
    const int page = Notebook->currentIndex();
    const int last = Notebook->count() - 1;
    // The picture shows only on the first page; the help text shows on every other page.
    Image->setVisible(page == 0);
    btnBack->setEnabled(page > 0);
    btnNext->setEnabled(page < last);
    // Return goes on: Next, and Finish on the last page.
    btnNext->setDefault(page < last);
    btnCancel->setDefault(page == last);
    reHelp->setVisible(page > 0);
    if (page > 0)
        DBMessages()->ShowHelp(reHelp, QStringLiteral("PAGE") + QString::number(page));
    if (page == last) {
        m_cancelResult = QDialog::Accepted;
        btnCancel->setText(FinishCaption);
    } else if (m_cancelResult != QDialog::Rejected) {
        m_cancelResult = QDialog::Rejected;
        btnCancel->setText(CancelCaption);
    }
}

void TfrmBaseWizard::PageShown(int Index)
{
    // The user goes on with the new page's first input, not with the button just pressed.
    const QList<QWidget*> stops = tsln::ui::tabStops(Notebook->widget(Index));
    if (!stops.isEmpty())
        stops.first()->setFocus(Qt::TabFocusReason);
}

void TfrmBaseWizard::btnNextClick()
{
    // A click clears any forced page, so the directors and the neighbouring page decide the move.
    ForcedPage = -2;
    if (ValidatePage())
        GoNext();
}

void TfrmBaseWizard::btnBackClick()
{
    ForcedPage = -2;
    if (ValidateBack())
        GoBack();
}

void TfrmBaseWizard::btnCancelClick()
{
    // On the last page Finish runs before the dialog closes with Accepted; on other pages the
    // wizard closes with Rejected and Finish is not called.
    const int result = m_cancelResult;
    if (result == QDialog::Accepted)
        Finish();
    done(result);
}

// ---- check lists ----

int CheckListId(const QListWidgetItem* Item)
{
    // An item with no id gives 0, because toInt of an empty QVariant is 0.
    return Item->data(Qt::UserRole).toInt();
}

int CountChecked(const QListWidget* List)
{
    int count = 0;
    for (int i = 0; i < List->count(); ++i)
        count += List->item(i)->checkState() == Qt::Checked;
    return count;
}

QString CheckedIds(const QListWidget* List)
{
    QStringList ids;
    for (int i = 0; i < List->count(); ++i) {
        const QListWidgetItem* item = List->item(i);
        // Ids of 0 or below are skipped: checked items with ids 5, 0 and 7 give "5,7".
        if (item->checkState() == Qt::Checked && CheckListId(item) > 0)
            ids << QString::number(CheckListId(item));
    }
    return ids.join(QLatin1Char(','));
}

void FillCheckList(QListWidget* List, tsln::db::Query& Query)
{
    Query.Open();
    QSet<int> listed;
    // The ids already listed are collected first, so refilling keeps the existing items and their
    // checks.
    for (int i = 0; i < List->count(); ++i)
        listed.insert(CheckListId(List->item(i)));
    // Entries are told apart by their id: two rows of one text are two entries, each checkable.
    for (Query.First(); !Query.Eof(); Query.Next()) {
        const int id = int(Query.Fields(0)->AsInteger());
        if (listed.contains(id))
            continue;
        listed.insert(id);
        auto* item = new QListWidgetItem(Query.Fields(1)->AsString());
        item->setData(Qt::UserRole, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        List->addItem(item);
    }
    // The query is closed once its rows are copied; the items keep their own text and id.
    Query.Close();
}
