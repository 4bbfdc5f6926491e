#pragma once

#include "platform/rtf/CodePage.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QTextFormat>
#include <QTextOption>

#include <array>

namespace tsln::rtf
{

// Lengths and font sizes in a file are only numbers: taken beyond what any page or font holds,
// they would overflow the sums made of them.
constexpr int kMaxTwips = 65535; // 45 inches
constexpr int kMaxHalfPoints = 3276;
// The widest table row word processors make.
constexpr int kMaxCellsPerRow = 63;
// The deepest table in a cell word processors make.
constexpr int kMaxTableDepth = 8;

struct FontEntry {
    QString name;
    Encoding encoding;
};

struct CharState {
    int font = -1; // -1: the default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int vertical = 0; // 1 superscript, -1 subscript
    int raise = 0; // half-points up (\up) or down (\dn, negative), the size unchanged
    int foreground = -1, background = -1; // colour-table index, -1 none
};

struct TabStop {
    int twips = 0;
    QTextOption::TabType type = QTextOption::LeftTab;
    int leader = 0;
};

enum class ListKind { None, Bullet, Decimal, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman };

// The list a paragraph is an item of: its kind, the RTF list (\ls, 0 for none) and its level.
struct ListItem {
    ListKind kind = ListKind::None;
    int id = 0;
    int level = 0;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    bool alignSet = false;
    int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
    bool slmult = false;
    QList<TabStop> tabs;
    TabStop pendingTab;
    bool keepNext = false, pageBefore = false, inTable = false, rtl = false;
    int depth = 0; // \itap: 1 in a table, 2 in a table inside a table's cell, ...
    ListKind list = ListKind::None;
    int listId = 0, listLevel = 0;
};

struct BorderSide {
    qreal widthTwips = 0; // 0: no border
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    QColor colour; // invalid: the automatic colour
};

// How a cell joins its neighbours: \clmgf/\clmrg across, \clvmgf/\clvmrg down.
enum class CellMerge { None, First, Continued };

// One \cellx with the borders named before it.
struct CellDef {
    int right = 0;
    std::array<BorderSide, 4> borders; // top, left, bottom, right
    QColor background; // invalid: none
    CellMerge across = CellMerge::None;
    CellMerge down = CellMerge::None;
};

struct RowDef {
    QList<CellDef> cells;
    int gaph = 0, left = 0;
};

enum class Destination {
    Text, // document text
    Skip, // everything ignored until the group ends
    FontTable,
    ColorTable,
    Picture,
    FieldInstruction,
    ListText, // the number or bullet written before a list paragraph
    ParaNumbering, // {\*\pn ...}: says whether the paragraph is bulleted or numbered
    ShapeInstruction, // a shape's properties: only its picture counts
    ShapePropName, // {\sn ...}: the name of one shape property
    ShapePicture, // {\sv ...} of the "pib" property: the shape's picture
    ListTable, // {\*\listtable ...}: how each list numbers its levels
    ListOverrideTable, // {\*\listoverridetable ...}: which list each \ls number names
    PagePart, // a header or footer: kept as RTF of its own
};

struct GroupState {
    Destination destination = Destination::Text;
    CharState chr;
    ParaState para;
    int uc = 1;
    int field = -1; // index of the field whose group this is
    QString linkHref;
    qsizetype start = 0; // where the group's brace stands in the data
    bool nestedProps = false; // in {\*\nesttableprops}: the row words define a table in a cell
};

} // namespace tsln::rtf
