#pragma once

#include "core/forms/uBase.h"

#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;
class QStackedWidget;
class QTextEdit;

namespace Ui
{
class BaseWizard;
}
namespace tsln::db
{
class Query;
}

// One routing rule for one page of a wizard: where Back and Next go from Page. The callback is
// asked before the rule is used and may clear Use; Direction tells it which way this move goes.
class TPageDirector
{
public:
    using TCallback = std::function<void(TPageDirector*)>;

    TPageDirector(int Page, int BackTarget, int NextTarget, TCallback Callback = {});

    int Page;
    int BackTarget;
    int NextTarget;
    TCallback Callback;
    bool Use = true;
    int Direction = 0; // +1 forward, -1 back
};

// The base of the wizards: one page of the wizard's notebook at a time beside a picture (first
// page) or the page's help text (the others), Back and Next with a check before each move, page
// directors that route around pages, and Cancel that turns into Finish on the last page. A wizard
// builds its notebook into PagesArea() and assigns it to Notebook in its constructor.
class TfrmBaseWizard : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseWizard(QObject* AOwner = nullptr);
    ~TfrmBaseWizard() override;

    void FormCreate() override;
    // Shows the wizard modally; true only when it was finished.
    bool ExecuteWindow() override;

    virtual void UpdatePage();
    virtual bool ValidatePage() { return true; }
    virtual bool GoNext();
    virtual bool ValidateBack() { return true; }
    virtual bool GoBack();
    virtual int NextPageIndex() { return TargetPage(+1); }
    virtual int PrevPageIndex() { return TargetPage(-1); }
    // Called with the target of a move before the page changes; answers the page to show.
    virtual int PageChanging(int NewIndex) { return NewIndex; }
    // Puts the focus on the page's first input; a wizard that knows better sets its own after this.
    virtual void PageShown(int Index);
    virtual void Finish() { }

    TPageDirector* AddDirector(
        int Page, int BackTarget, int NextTarget, TPageDirector::TCallback Callback = {});
    void ClearDirectors();
    // The page a move in Direction goes to: the forced page, else the last director of the current
    // page that is used, else the neighbouring page.
    int TargetPage(int Direction);

    virtual void btnNextClick();
    virtual void btnBackClick();
    virtual void btnCancelClick();

    QStackedWidget* Notebook = nullptr;
    std::vector<std::unique_ptr<TPageDirector>> Directors;
    int ForcedPage = -2; // -2: none

    QLabel* Image = nullptr;
    QTextEdit* reHelp = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    QWidget* PagesArea() const;
    void FormShow() { UpdatePage(); }
    void showEvent(QShowEvent* event) override;
    // Esc clicks the Cancel button, which is Finish on the last page.
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool MoveTo(int Target);

    std::unique_ptr<Ui::BaseWizard> m_ui;
    int m_cancelResult; // what the Cancel button closes the wizard with
};

// Check lists carry each item's integer id beside its text.
int CountChecked(const QListWidget* List);
// The ids above 0 of the checked items, in list order, joined by "," ("" when none).
QString CheckedIds(const QListWidget* List);
// Adds an unchecked item per row of Query (id: first field, text: second field) unless an item of
// that id is listed already; items already listed keep their check. Opens and closes Query.
void FillCheckList(QListWidget* List, tsln::db::Query& Query);
// The id an item of a check list carries.
int CheckListId(const class QListWidgetItem* Item);
