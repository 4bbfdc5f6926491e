/*
 * Builds the main window's left-hand navigator and its matching menus from the action documents.
 * ReadNavigator turns the flat, ordered action list into sections, each a button action with a
 * tree of root nodes, tree nodes and branches. BuildNavigator makes one TNavButton and one menu
 * per section, and gives each button a factory that builds its tree widget only when the tree is
 * first asked for. SelectSection and pnlAppNavResize then lay out the panel: the chosen button
 * sits at the top with its tree below, and the other buttons stack upward from the bottom edge.
 */
#include "core/main/MainNavigator.h"

#include "core/data/uData.h"
#include "core/main/uMain.h"
#include "core/data/uTSLNActionDoc.h"
#include "platform/ui/Application.h"
#include "platform/ui/Mnemonics.h"

#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QTreeWidget>

namespace
{
const int ButtonHeight = 46;
const int ButtonMargin = 10;
const int ButtonSpacing = 5;
const int ButtonPicture = 40;

QIcon picture(const QList<QPixmap>& images, int index)
{
    return index >= 0 && index < images.size() ? QIcon(images.at(index)) : QIcon();
}

QIcon treePicture(const TActionDoc* action)
{
    return Data ? picture(Data->TreeViewImages, action->TreeImageIndex) : QIcon();
}

// Executes the tree's selected node when the user releases the mouse on it, or presses Enter.
class TreeClickFilter : public QObject
{
public:
    TreeClickFilter(QTreeWidget* tree, std::function<void()> click)
        : QObject(tree)
        , m_click(std::move(click))
    {
        tree->viewport()->installEventFilter(this);
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The release is passed on to the tree as well; Enter is consumed so the tree does not act
        // on it a second time.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            m_click();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_click();
                return true;
            }
        }
        return false;
    }

private:
    std::function<void()> m_click;
};
} // namespace

QList<TNavSection> ReadNavigator(const QList<TActionDoc*>& Actions)
{
    QList<TNavSection> sections;
    // The deepest level the next action may take: 0 none (outside a section), 1 root nodes,
    // 2 tree nodes, 3 branches.
    int deepest = 0;
    for (TActionDoc* action : Actions) {
        const TNavKind kind = action->NavKind;
        if (kind == TNavKind::Button) {
            sections.append(TNavSection { action, {} });
            deepest = 1;
            continue;
        }
        const int level = kind == TNavKind::RootNode ? 1
            : kind == TNavKind::TreeNode             ? 2
            : kind == TNavKind::Branch               ? 3
                                                     : 0;
        // A node deeper than allowed, or an action of no navigator kind, is dropped and also
        // closes the section, so every following node is dropped until the next button.
        if (level == 0 || level > deepest) {
            deepest = 0;
            continue;
        }
        // Walks down through the last node of each level: a level 3 node goes under the last child
        // of the last root.
        QList<TNavNode>* siblings = &sections.last().Roots;
        for (int depth = 1; depth < level; ++depth)
            siblings = &siblings->last().Children;
        siblings->append(TNavNode { action, {} });
        // Example: after a button deepest is 1, so a root node is taken and raises it to 2; a tree
        // node then raises it to 3, and a branch keeps it at 3, so branches may follow one another
        // but a tree node straight after a button is dropped.
        deepest = qMin(level + 1, 3);
    }
    return sections;
}

TActionDoc* NodeAction(const QTreeWidgetItem* item)
{
    // The node's action is stored as a QObject in the item's user role; a null item, or an item
    // holding no action, gives nullptr.
    return item ? qobject_cast<TActionDoc*>(item->data(0, Qt::UserRole).value<QObject*>()) : nullptr;
}

// ---- section button ----

TNavButton::TNavButton(TActionDoc* action, QWidget* parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    setObjectName(QStringLiteral("btnSection%1").arg(action->DocumentId));
    setText(action->Caption());
    if (Data)
        setIcon(picture(Data->ButtonImages, action->ButtonImageIndex));
    setIconSize(QSize(ButtonPicture, ButtonPicture));
    setToolTip(action->toolTip());
    setFocusPolicy(Qt::TabFocus);
}

QTreeWidget* TNavButton::Tree()
{
    // The tree is made on first request through MakeTree, which BuildNavigator sets; until then
    // TreeShown answers false without building it.
    if (!m_tree)
        m_tree = MakeTree();
    return m_tree;
}

bool TNavButton::TreeShown() const
{
    return m_tree && !m_tree->isHidden();
}

QSize TNavButton::sizeHint() const
{
    return { 185, ButtonHeight };
}

void TNavButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);

    int x = ButtonMargin;
    if (!icon().isNull()) {
        const QRect pictureRect(x, (height() - ButtonPicture) / 2, ButtonPicture, ButtonPicture);
        icon().paint(&painter, pictureRect);
        x += ButtonPicture + ButtonSpacing;
    }
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(palette().color(QPalette::ButtonText));
    const QRect textRect(x, 0, width() - x - ButtonMargin, height());
    // Long captions take two lines rather than lose their end.
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
}

// ---- navigator ----

namespace
{
void addMenuNode(QMenu* parent, const TNavNode& node, const std::function<void(TActionDoc*)>& execute)
{
    TActionDoc* action = node.Action;
    // A node without children becomes a menu item that runs its action; a node with children
    // becomes a submenu, and its own action is not offered there.
    if (node.Children.isEmpty()) {
        QAction* item = parent->addAction(treePicture(action), action->Caption());
        QObject::connect(item, &QAction::triggered, parent, [action, execute] { execute(action); });
        return;
    }
    QMenu* menu = parent->addMenu(treePicture(action), action->Caption());
    for (const TNavNode& child : node.Children)
        addMenuNode(menu, child, execute);
}

QTreeWidgetItem* treeItem(const TNavNode& node)
{
    auto* item = new QTreeWidgetItem(QStringList { node.Action->Caption() });
    // Stores the action so that NodeAction can find it when the item is clicked.
    item->setData(0, Qt::UserRole, QVariant::fromValue<QObject*>(node.Action));
    item->setIcon(0, treePicture(node.Action));
    for (const TNavNode& child : node.Children)
        item->addChild(treeItem(child));
    return item;
}
} // namespace

void TfrmMain::BuildNavigator()
{
    pnlAppNav->setAccessibleName(QString());
    const auto execute = [this](TActionDoc* action) { ExecuteGuarded(action); };
    for (const TNavSection& section : ReadNavigator(ActionDocList->Actions())) {
        auto* button = new TNavButton(section.Button, pnlAppNav);
        button->setGeometry(0, 0, pnlAppNav->width(), ButtonHeight);
        button->show();
        SectionButtons.append(button);
        connect(button, &QAbstractButton::clicked, this,
            [this, button] { tsln::ui::guarded([this, button] { SelectSection(button); }); });

        QMenu* menu = new QMenu(section.Button->Caption(), this);
        menu->setObjectName(QStringLiteral("mnuSection%1").arg(section.Button->DocumentId));
        // Section menus go in section order, each placed ahead of the Help menu.
        menuBar()->insertMenu(HelpMenu->menuAction(), menu);

        for (const TNavNode& root : section.Roots)
            addMenuNode(menu, root, execute);
        // The roots are copied into the factory, so the tree can be built later from this
        // section's own nodes.
        button->MakeTree = [this, button, roots = section.Roots] { return newSectionTree(button, roots); };
    }
    // Every menu is reachable with Alt and a letter, the navigator's own as well.
    tsln::ui::assignMnemonics(menuBar());
    // With no section chosen, every button is stacked at the bottom and no tree is shown.
    SelectSection(nullptr);
}

QTreeWidget* TfrmMain::newSectionTree(TNavButton* button, const QList<TNavNode>& roots)
{
    auto* tree = new QTreeWidget(pnlAppNav);
    tree->setObjectName(QStringLiteral("tvSection%1").arg(button->Action()->DocumentId));
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setIconSize(QSize(16, 16));
    // Height 0 for now: SelectSection gives the tree its real height when it is shown.
    tree->setGeometry(0, ButtonHeight, pnlAppNav->width(), 0);
    tree->hide();
    // Stacked as if it had been made with its button: under the buttons that follow it.
    if (const qsizetype next = SectionButtons.indexOf(button) + 1; next < SectionButtons.size())
        tree->stackUnder(SectionButtons.at(next));
    for (const TNavNode& root : roots)
        tree->addTopLevelItem(treeItem(root));
    new TreeClickFilter(tree, [this, tree] { TreeViewAppNavClick(tree); });
    // Expanding a node selects it, so that the click that opened it runs its page.
    connect(tree, &QTreeWidget::itemExpanded, tree, [tree](QTreeWidgetItem* item) { tree->setCurrentItem(item); });
    return tree;
}

void TfrmMain::TreeViewAppNavClick(QTreeWidget* tree)
{
    if (TActionDoc* action = NodeAction(tree->currentItem()))
        ExecuteGuarded(action);
}

void TfrmMain::SelectSection(TNavButton* Button)
{
    if (SectionButtons.isEmpty())
        return;
    int y = pnlAppNav->height();
    // Works from the last button upward, placing each button other than the chosen one above those
    // already placed against the bottom edge.
    for (auto it = SectionButtons.crbegin(); it != SectionButtons.crend(); ++it) {
        TNavButton* button = *it;
        if (button->TreeShown())
            button->Tree()->hide();
        if (button != Button) {
            // With a panel 400 high and buttons 46 high, the last button goes to y 354 and the one
            // above it to 309.
            y -= button->height();
            button->move(0, y);
            ++y; // neighbouring buttons overlap by one pixel
        }
    }
    if (!Button)
        return;
    Button->move(0, 0);
    Button->raise();
    // Leaves room for the stacked buttons: a panel 400 high with 4 buttons of 46 gives 400 - (184
    // - 2) = 218, so the tree, starting at 46, ends at 264, exactly where the highest stacked
    // button begins.
    const int height = pnlAppNav->height() - (Button->height() * int(SectionButtons.size()) - 2);
    Button->Tree()->setGeometry(0, Button->height(), Button->Tree()->width(), height);
    Button->Tree()->show();
    // Choosing a section also runs its button's own action.
    Data->actNodeActionExecute(Button->Action());
}

void TfrmMain::pnlAppNavResize()
{
    const int width = pnlAppNav->width();
    // Every direct child, buttons and trees alike, takes the panel's width; heights are kept.
    for (QWidget* child : pnlAppNav->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->resize(width, child->height());
    if (SectionButtons.isEmpty())
        return;
    int y = pnlAppNav->height();
    TNavButton* chosen = nullptr;
    for (auto it = SectionButtons.crbegin(); it != SectionButtons.crend(); ++it) {
        TNavButton* button = *it;
        // The chosen section sits at the top with its tree showing; the others stack below.
        // Asking the tree rather than the button's place keeps buttons that were stacked while
        // the panel had no size yet from staying out of sight.
        if (!button->TreeShown()) {
            y -= button->height();
            button->move(0, y);
            ++y;
        } else {
            chosen = button;
        }
    }
    // The tree starts under the top button and is made to end where the highest stacked button
    // begins; y is one past that button's top after the loop, hence the -1.
    if (chosen)
        chosen->Tree()->resize(width, y - SectionButtons.first()->height() - 1);
}
