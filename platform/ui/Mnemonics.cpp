/*
 * Adds "&" access keys to menu captions that mark none, one menu level at a time. assignTo first
 * gathers the keys already marked in the menu. It then gives each remaining caption the first free
 * word initial, or else the first free letter or digit. Afterwards it recurses into each submenu,
 * which keeps its own set of taken keys.
 */
#include "platform/ui/Mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace tsln::ui
{
namespace
{
// Where to put the "&": word initials first, then any letter or digit, skipping taken keys.
qsizetype freePosition(const QString& text, const QSet<QChar>& taken)
{
    for (bool initialsOnly : { true, false }) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            // Keys are compared upper-cased, so "f" and "F" count as the same key.
            if (!c.isLetterOrNumber() || taken.contains(c.toUpper()))
                continue;
            // The first pass takes only word starts: for "Save as" with S taken, it picks the "a"
            // of "as" at position 5.
            if (initialsOnly && i > 0 && text.at(i - 1).isLetterOrNumber())
                continue;
            return i;
        }
    }
    return -1;
}

void assignTo(const QList<QAction*>& actions)
{
    QSet<QChar> taken;
    for (const QAction* action : actions) {
        if (const QChar key = mnemonicOf(action->text()); !key.isNull())
            taken.insert(key);
    }
    for (QAction* action : actions) {
        // Separators, empty captions and captions that mark their own key are left as they are.
        if (action->isSeparator() || action->text().isEmpty() || !mnemonicOf(action->text()).isNull())
            continue;
        QString text = action->text();
        text.replace(QLatin1String("&"), QLatin1String("&&")); // a caption's own "&" stays visible
        const qsizetype at = freePosition(text, taken);
        if (at < 0)
            continue;
        // The key is taken before the next caption is looked at, so no two captions of this menu
        // share it.
        taken.insert(text.at(at).toUpper());
        text.insert(at, QLatin1Char('&'));
        action->setText(text);
    }
    for (QAction* action : actions) {
        if (QMenu* menu = action->menu())
            assignMnemonics(menu);
    }
}
} // namespace

QChar mnemonicOf(const QString& text)
{
    // The loop stops one short of the end, so a trailing "&" marks nothing.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        const QChar next = text.at(i + 1);
        if (next == QLatin1Char('&')) {
            // Skipping the second "&" of "&&" keeps "&&x" from reading as a mark on x.
            ++i;
            continue;
        }
        if (next.isLetterOrNumber())
            return next.toUpper();
    }
    return {};
}

void assignMnemonics(QMenuBar* bar)
{
    assignTo(bar->actions());
}

void assignMnemonics(QMenu* menu)
{
    assignTo(menu->actions());
}

} // namespace tsln::ui
