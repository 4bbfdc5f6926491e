#pragma once

// The RTF control words whose handling matters when a whole document is inserted into a letter:
// document-level words, words that name a font, colour or style, destinations, pictures and
// objects, the document tables, and table words. Every other word is plain formatting.

#include <cstdint>
#include <string_view>

namespace mg
{

enum class TMgWordKind : uint8_t {
    Document = 0, // belongs to the inserted document's header: dropped
    Formatting = 1, // copied
    Reference = 2, // names a font, colour or style, or resets formatting
    Special = 3, // \bin and \par
    DefaultFont = 4, // \deff
    Destination = 5, // a group the inserted body does not keep
    Picture = 6, // pictures and objects: copied whole
    Table = 7, // the document tables
    TableRow = 8, // table and page words: copied
};

enum class TMgWordArg : uint8_t {
    None = 0,
    Bin = 3,
    FontTable = 2,
    ColorTable = 4,
    StyleSheet = 5,
    Font = 6,
    Background = 7,
    Colour = 8,
    ParagraphStyle = 9,
    CharacterStyle = 10,
    SectionStyle = 11,
    Plain = 12,
    Highlight = 13,
    Row = 14,
    NumberingFont = 15,
    Pard = 16,
    CellColour = 17,
    Par = 18,
};

struct TMGkwAction {
    std::string_view Keyword; // without its backslash
    TMgWordKind Kind;
    TMgWordArg Arg;
};

// The action of a control word (without backslash); plain formatting for words not listed.
TMGkwAction lookupControlWord(std::string_view word);

} // namespace mg
