// Every form of the records (and the record dialogs their lists and grids open) walked with Tab
// as a keyboard user would: each input and button is reached, in reading order.
#include "tests/records/RecordsFixture.h"

#include "core/GridList.h"
#include "core/uBaseDialogDBEdit.h"
#include "records/RecordForms.h"
#include "records/uSelBureau.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QComboBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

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

QRect inWindow(const QWidget* w)
{
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// b follows a in reading order: it lies to a's right in the same band, or it does not start above
// a and, beside a, lies to a's right.
bool followsInReadingOrder(const QWidget* a, const QWidget* b)
{
    const QRect ra = inWindow(a);
    const QRect rb = inWindow(b);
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

    // Tabs round the form once from its first reachable widget; answers the widgets met in order.
    static QList<QWidget*> walk(QWidget* form, QWidget* start)
    {
        QList<QWidget*> met;
        start->setFocus(Qt::TabFocusReason);
        if (QApplication::focusWidget() != start)
            return met;
        met.append(start);
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || now->window() != form)
                break;
            if (met.contains(now)) { // a loop that never comes back to the start
                met.append(now);
                break;
            }
            met.append(now);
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
        const QList<QWidget*> met = walk(form, start);
        ASSERT_FALSE(met.isEmpty()) << "the focus does not go to " << nameOf(start).toStdString();

        QStringList missed;
        for (QWidget* w : expected) {
            if (!met.contains(w))
                missed << nameOf(w);
        }
        QStringList order;
        for (QWidget* w : met)
            order << nameOf(w);
        EXPECT_TRUE(missed.isEmpty()) << "never reached: " << missed.join(", ").toStdString()
                                      << "\nTab order: " << order.join(" > ").toStdString();
        // Round the cycle, only the step from the last widget back to the first goes back up.
        QStringList backwards;
        for (qsizetype i = 0; i < met.size() && met.size() > 1; ++i) {
            QWidget* from = met[i];
            QWidget* to = met[(i + 1) % met.size()];
            if (!followsInReadingOrder(from, to))
                backwards << nameOf(from) + " > " + nameOf(to);
        }
        EXPECT_LE(backwards.size(), 1) << "out of reading order: " << backwards.join(", ").toStdString()
                                       << "\nTab order: " << order.join(" > ").toStdString();
    }
};

TEST_F(TabWalk, EveryInputAndButtonOfEveryRecordFormIsReachedInReadingOrder)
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
        ASSERT_NE(form, nullptr);
        pending.append(dialogsOpenedBy(form.get()));
        prepare(form.get());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

        checkWalk(form.get(), "as opened");
        // Each page of each tab widget, brought to the front as a user would.
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>()) {
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabVisible(page))
                    continue;
                for (QWidget* p = tabs->parentWidget(); p && p != form.get(); p = p->parentWidget()) {
                    if (auto* outer = qobject_cast<QTabWidget*>(
                            p->parentWidget() ? p->parentWidget()->parentWidget() : nullptr))
                        outer->setCurrentWidget(p);
                }
                tabs->setCurrentIndex(page);
                checkWalk(form.get(), QString("%1 page %2").arg(tabs->objectName(), tabs->tabText(page)));
            }
        }
        form->hide();
        if (auto* dialog = qobject_cast<TfrmBaseDialogDBEdit*>(form.get())) {
            dialog->Query->Cancel();
            dialog->CloseDetailQueries();
        }
        CloseAllOpenForms();
    }
    for (const char* dialog : { "TfrmEdtuser", "TfrmEdtUserAddress", "TfrmEdtUserEmployer", "TfrmEdtBureau",
             "TFrmEdtUserBureau", "TfrmSelBureau" })
        EXPECT_TRUE(seen.contains(dialog)) << dialog << " was not walked";
}

} // namespace
