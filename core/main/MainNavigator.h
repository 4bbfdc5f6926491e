#pragma once

#include <QList>

class TActionDoc;

// The navigator's shape read from the actions in their order: a BUTTON starts a section; root
// nodes follow it, tree nodes follow a root (or a sibling), branches follow a tree node (or a
// sibling). Anything else, or a node without its parent level, ends the section; actions up to
// the next BUTTON are left out.
struct TNavNode {
    TActionDoc* Action = nullptr;
    QList<TNavNode> Children;
};

struct TNavSection {
    TActionDoc* Button = nullptr;
    QList<TNavNode> Roots;
};

QList<TNavSection> ReadNavigator(const QList<TActionDoc*>& Actions);
