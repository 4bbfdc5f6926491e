// Every form of the records (and the record dialogs their lists and grids open) walked with Tab
// as a keyboard user would: each input and button is reached, in reading order.
#include "tests/records/RecordsFixture.h"

#include "core/forms/GridList.h"
#include "core/forms/uBaseDialogDBEdit.h"
#include "records/RecordForms.h"
#include "records/uSelBureau.h"
#include "core/views/CoreForms.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>

#include <functional>
#include <memory>

using namespace tsln;

namespace
{

QString nameOf(const QWidget* w)
{
    return w ? QString("%1 %2").arg(w->metaObject()->className(), w->objectName()) : QString("nothing");
}

// What a keyboard user can Tab to: visible, enabled, taking the focus by Tab, and no part of a
// control (a combo's or spin box's own editor).
bool reachable(const QWidget* w, const QWidget* form)
{
    const bool qtPart = w->objectName().startsWith("qt_") && !qobject_cast<const QTabBar*>(w);
    if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || qtPart
        || w->window() != form)
        return false;
    // Of exclusive radio buttons, Tab stops at the checked one (the first when none is); the arrow
    // keys move inside the group.
    if (auto* radio = qobject_cast<const QRadioButton*>(w); radio && radio->autoExclusive()) {
        const auto group = radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (const QRadioButton* other : group) {
            if (other->isChecked())
                return other == radio;
        }
        return group.first() == radio;
    }
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget()) {
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QAbstractItemView*>(p))
            return false;
    }
    return true;
}

// Where w stands in its window as the form lays it out: a scroll area's content counts unscrolled,
// so a list scrolled into view keeps its place in the reading order.
QRect inWindow(const QWidget* w)
{
    QPoint at;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
        const QWidget* viewport = p->parentWidget();
        const auto* area = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (!area || area->widget() != p)
            at += p->pos();
    }
    return QRect(at, w->size());
}

// The outermost scroll area that holds w, if any: its content is read as one block of the form.
const QScrollArea* scrollAreaOf(const QWidget* w)
{
    const QScrollArea* outer = nullptr;
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto* area = qobject_cast<const QScrollArea*>(p))
            outer = area;
    }
    return outer;
}

// b follows a in reading order: it lies to a's right in the same band, or it does not start above
// a and, beside a, lies to a's right.
bool followsInReadingOrder(const QRect& ra, const QRect& rb)
{
    const int tolerance = 3;
    const bool overlapping = rb.top() < ra.bottom() && ra.top() < rb.bottom();
    if (overlapping && rb.left() >= ra.right() - tolerance)
        return true; // the next column of the same band
    if (rb.top() < ra.top() - tolerance)
        return false;
    const bool beside = rb.top() < ra.bottom() - tolerance;
    return !beside || rb.left() >= ra.right() - tolerance;
}

class TabWalk : public test::RecordsFixture
{
protected:
    void SetUp() override
    {
        RecordsFixture::SetUp();
        CurrentUserId = addUser("Ann", "Lee");
        exec(QString("INSERT INTO USERBUREAU (USERID, DSPBUREAUNAME) VALUES (%1, 'Experian')")
                 .arg(CurrentUserId));
        ClearFormRegistry();
        RegisterRecordForms();
    }

    void TearDown() override
    {
        ClearFormRegistry();
        RecordsFixture::TearDown();
    }

    // Prepares a form as its action or its list would: a record dialog on a new row.
    static void prepare(TfrmBase* form)
    {
        if (auto* dialog = qobject_cast<TfrmBaseDialogDBEdit*>(form)) {
            dialog->Query->ParamByName("ID")->SetAsInteger(-1);
            ASSERT_TRUE(dialog->PrepareWindow());
            dialog->Query->Append();
            dialog->OpenDetailQueries();
            return;
        }
        form->PrepareWindow();
    }

    // The record dialogs the form's lists open.
    static QList<TFormClass> dialogsOpenedBy(TfrmBase* form)
    {
        QList<TFormClass> dialogs;
        for (GridList* list : form->findChildren<GridList*>()) {
            if (list->hooks.settings)
                list->hooks.settings();
            if (list->editFormClass)
                dialogs.append(list->editFormClass);
        }
        return dialogs;
    }

    // Runs check on every registered form, the bureau picker and the record dialogs their lists
    // open, each prepared as its action or list would and shown; answers the classes checked.
    QStringList forEachForm(const std::function<void(TfrmBase*)>& check)
    {
        QList<TFormClass> pending;
        for (const TFormRegistration& registration : RegisteredForms())
            pending.append(registration.FormClass);
        // The bureau picker opens inside a dialog's new row, not from a list.
        pending.append(FormClass<TfrmSelBureau>());
        QStringList seen;
        while (!pending.isEmpty()) {
            const TFormClass formClass = pending.takeFirst();
            if (seen.contains(formClass.ClassName))
                continue;
            seen << formClass.ClassName;
            SCOPED_TRACE(formClass.ClassName.toStdString());

            std::unique_ptr<TfrmBase> form(formClass.Create(nullptr));
            if (!form) {
                ADD_FAILURE() << "not created";
                continue;
            }
            pending.append(dialogsOpenedBy(form.get()));
            prepare(form.get());
            form->show();
            if (!QTest::qWaitForWindowActive(form.get()))
                ADD_FAILURE() << "not shown";
            else
                check(form.get());
            form->hide();
            if (auto* dialog = qobject_cast<TfrmBaseDialogDBEdit*>(form.get())) {
                dialog->Query->Cancel();
                dialog->CloseDetailQueries();
            }
            CloseAllOpenForms();
        }
        return seen;
    }

    // Brings a page of tabs to the front, with the pages of outer tab widgets that hold it.
    static void showTabPage(TfrmBase* form, QTabWidget* tabs, int page)
    {
        for (QWidget* p = tabs->parentWidget(); p && p != form; p = p->parentWidget()) {
            if (auto* outer = qobject_cast<QTabWidget*>(p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                outer->setCurrentWidget(p);
        }
        tabs->setCurrentIndex(page);
    }

    // A widget met on the walk, where it stood then: a tool bar that follows the list in use is
    // met again beside the next list.
    struct Stop {
        QWidget* widget;
        QRect place;
        const QScrollArea* area;
        bool operator==(const Stop& other) const { return widget == other.widget && place == other.place; }

        static Stop of(QWidget* w) { return { w, inWindow(w), scrollAreaOf(w) }; }
        // Inside one scroll area the content's own places count; across it, the area's place.
        bool isFollowedBy(const Stop& next) const
        {
            if (area == next.area)
                return followsInReadingOrder(place, next.place);
            return followsInReadingOrder(
                area ? inWindow(area) : place, next.area ? inWindow(next.area) : next.place);
        }
    };

    // Tabs round the form once from its first reachable widget; answers the stops met in order.
    static QList<Stop> walk(QWidget* form, QWidget* start)
    {
        QList<Stop> met;
        start->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != start)
            return met;
        met.append(Stop::of(start));
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || now->window() != form)
                break;
            const Stop stop = Stop::of(now);
            met.append(stop);
            if (met.count(stop) > 1) // a loop that never comes back to the start
                break;
        }
        return met;
    }

    void checkWalk(TfrmBase* form, const QString& where)
    {
        SCOPED_TRACE(where.toStdString());
        QList<QWidget*> expected;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (reachable(w, form))
                expected.append(w);
        }
        if (expected.isEmpty())
            return;
        // Start where a reader starts: the top left of what can take the focus.
        QWidget* start = *std::min_element(expected.begin(), expected.end(), [](QWidget* a, QWidget* b) {
            const QRect ra = inWindow(a), rb = inWindow(b);
            return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
        });
        const QList<Stop> met = walk(form, start);
        ASSERT_FALSE(met.isEmpty()) << "the focus does not go to " << nameOf(start).toStdString();

        QStringList missed;
        for (QWidget* w : expected) {
            if (std::none_of(met.begin(), met.end(), [w](const Stop& stop) { return stop.widget == w; }))
                missed << nameOf(w);
        }
        QStringList order;
        for (const Stop& stop : met)
            order << nameOf(stop.widget);
        EXPECT_TRUE(missed.isEmpty()) << "never reached: " << missed.join(", ").toStdString()
                                      << "\nTab order: " << order.join(" > ").toStdString();
        // Round the cycle, only the step from the last widget back to the first goes back up.
        QStringList backwards;
        for (qsizetype i = 0; i < met.size() && met.size() > 1; ++i) {
            const Stop& from = met[i];
            const Stop& to = met[(i + 1) % met.size()];
            if (!from.isFollowedBy(to))
                backwards << nameOf(from.widget) + " > " + nameOf(to.widget);
        }
        EXPECT_LE(backwards.size(), 1) << "out of reading order: " << backwards.join(", ").toStdString()
                                       << "\nTab order: " << order.join(" > ").toStdString();
    }
};

TEST_F(TabWalk, EveryInputAndButtonOfEveryRecordFormIsReachedInReadingOrder)
{
    const QStringList seen = forEachForm([this](TfrmBase* form) {
        checkWalk(form, "as opened");
        // Each page of each tab widget, brought to the front as a user would.
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabVisible(page))
                    continue;
                showTabPage(form, tabs, page);
                checkWalk(form, QString("%1 page %2").arg(tabs->objectName(), tabs->tabText(page)));
            }
        }
    });
    for (const char* dialog : { "TfrmEdtuser", "TfrmEdtUserAddress", "TfrmEdtUserEmployer", "TfrmEdtBureau",
             "TFrmEdtUserBureau", "TfrmSelBureau" })
        EXPECT_TRUE(seen.contains(dialog)) << dialog << " was not walked";
}

// A screen reader names every widget the keyboard reaches: by its accessible name, its label (a
// buddy) or its own text. Pictures that stand for a state have words too.
TEST_F(TabWalk, EveryFocusableWidgetHasANameAScreenReaderCanSay)
{
    RegisterCoreForms();
    forEachForm([](TfrmBase* form) {
        QStringList nameless;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            if (!(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || w->objectName().startsWith("qt_"))
                continue;
            if (w->window() != form)
                continue;
            bool inControl = false;
            for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
                inControl = inControl || qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
                    || qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QAbstractItemView*>(p);
            if (inControl)
                continue;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            if (!face || face->text(QAccessible::Name).trimmed().isEmpty())
                nameless << nameOf(w);
        }
        EXPECT_TRUE(nameless.isEmpty()) << "no name: " << nameless.join(", ").toStdString();
    });
}

} // namespace
