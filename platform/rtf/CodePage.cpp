/*
 * Turns RTF text bytes into Unicode and back, one encoding at a time. forCharset maps a font's
 * \fcharset to a code page. decode sends symbol fonts through the built-in Symbol and Wingdings
 * tables, code pages 1252 and 42 through the built-in 1252 table, and every other code page
 * through a QStringDecoder named after it. encode1252 and encodeSymbol invert the built-in tables
 * by searching them. symbolFontOf and symbolFontName convert between a font family name and the
 * SymbolFont value that selects the symbol tables.
 */
#include "platform/rtf/CodePage.h"

#include <QStringDecoder>

#include <array>

namespace tsln::rtf::codepage
{

namespace
{

// 0x80..0x9F of code page 1252; 0 marks the five bytes it leaves undefined.
constexpr std::array<char16_t, 32> k1252High = {
    0x20AC,
    0,
    0x201A,
    0x0192,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x02C6,
    0x2030,
    0x0160,
    0x2039,
    0x0152,
    0,
    0x017D,
    0,
    0,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x02DC,
    0x2122,
    0x0161,
    0x203A,
    0x0153,
    0,
    0x017E,
    0x0178,
};

// The Symbol font from 0x20 to 0xFF; 0 where the font has no glyph.
constexpr std::array<char16_t, 224> kSymbol = {
    // 0x20
    0x0020,
    0x0021,
    0x2200,
    0x0023,
    0x2203,
    0x0025,
    0x0026,
    0x220B,
    0x0028,
    0x0029,
    0x2217,
    0x002B,
    0x002C,
    0x2212,
    0x002E,
    0x002F,
    // 0x30
    0x0030,
    0x0031,
    0x0032,
    0x0033,
    0x0034,
    0x0035,
    0x0036,
    0x0037,
    0x0038,
    0x0039,
    0x003A,
    0x003B,
    0x003C,
    0x003D,
    0x003E,
    0x003F,
    // 0x40
    0x2245,
    0x0391,
    0x0392,
    0x03A7,
    0x0394,
    0x0395,
    0x03A6,
    0x0393,
    0x0397,
    0x0399,
    0x03D1,
    0x039A,
    0x039B,
    0x039C,
    0x039D,
    0x039F,
    // 0x50
    0x03A0,
    0x0398,
    0x03A1,
    0x03A3,
    0x03A4,
    0x03A5,
    0x03C2,
    0x03A9,
    0x039E,
    0x03A8,
    0x0396,
    0x005B,
    0x2234,
    0x005D,
    0x22A5,
    0x005F,
    // 0x60
    0x203E,
    0x03B1,
    0x03B2,
    0x03C7,
    0x03B4,
    0x03B5,
    0x03C6,
    0x03B3,
    0x03B7,
    0x03B9,
    0x03D5,
    0x03BA,
    0x03BB,
    0x03BC,
    0x03BD,
    0x03BF,
    // 0x70
    0x03C0,
    0x03B8,
    0x03C1,
    0x03C3,
    0x03C4,
    0x03C5,
    0x03D6,
    0x03C9,
    0x03BE,
    0x03C8,
    0x03B6,
    0x007B,
    0x007C,
    0x007D,
    0x223C,
    0,
    // 0x80
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0x90
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    // 0xA0
    0x20AC,
    0x03D2,
    0x2032,
    0x2264,
    0x2044,
    0x221E,
    0x0192,
    0x2663,
    0x2666,
    0x2665,
    0x2660,
    0x2194,
    0x2190,
    0x2191,
    0x2192,
    0x2193,
    // 0xB0
    0x00B0,
    0x00B1,
    0x2033,
    0x2265,
    0x00D7,
    0x221D,
    0x2202,
    0x2022,
    0x00F7,
    0x2260,
    0x2261,
    0x2248,
    0x2026,
    0x23D0,
    0x23AF,
    0x21B5,
    // 0xC0
    0x2135,
    0x2111,
    0x211C,
    0x2118,
    0x2297,
    0x2295,
    0x2205,
    0x2229,
    0x222A,
    0x2283,
    0x2287,
    0x2284,
    0x2282,
    0x2286,
    0x2208,
    0x2209,
    // 0xD0
    0x2220,
    0x2207,
    0x00AE,
    0x00A9,
    0x2122,
    0x220F,
    0x221A,
    0x22C5,
    0x00AC,
    0x2227,
    0x2228,
    0x21D4,
    0x21D0,
    0x21D1,
    0x21D2,
    0x21D3,
    // 0xE0
    0x25CA,
    0x2329,
    0x00AE,
    0x00A9,
    0x2122,
    0x2211,
    0x239B,
    0x239C,
    0x239D,
    0x23A1,
    0x23A2,
    0x23A3,
    0x23A7,
    0x23A8,
    0x23A9,
    0x23AA,
    // 0xF0
    0,
    0x232A,
    0x222B,
    0x2320,
    0x23AE,
    0x2321,
    0x239E,
    0x239F,
    0x23A0,
    0x23A4,
    0x23A5,
    0x23A6,
    0x23AB,
    0x23AC,
    0x23AD,
    0,
};

// One byte-to-character pair of kWingdings; the table is searched from its start in both
// directions, never indexed.
struct WingdingsGlyph {
    unsigned char byte;
    char16_t unicode;
};

// The Wingdings glyphs letters actually use (bullets, boxes, ticks, arrows, hands, the phone
// and the envelope); the rest go to the private-use area where a symbol font's glyphs live.
constexpr WingdingsGlyph kWingdings[] = {
    { 0x21, 0x270F },
    { 0x22, 0x2702 },
    { 0x23, 0x2701 },
    { 0x28, 0x260E },
    { 0x29, 0x2706 },
    { 0x2A, 0x2709 },
    { 0x36, 0x231B },
    { 0x37, 0x2328 },
    { 0x3E, 0x2707 },
    { 0x3F, 0x270D },
    { 0x41, 0x270C },
    { 0x45, 0x261C },
    { 0x46, 0x261E },
    { 0x47, 0x261D },
    { 0x48, 0x261F },
    { 0x4A, 0x263A },
    { 0x4C, 0x2639 },
    { 0x4E, 0x2620 },
    { 0x4F, 0x2690 },
    { 0x51, 0x2708 },
    { 0x52, 0x263C },
    { 0x54, 0x2744 },
    { 0x56, 0x271E },
    { 0x58, 0x2720 },
    { 0x59, 0x2721 },
    { 0x5A, 0x262A },
    { 0x5B, 0x262F },
    { 0x5D, 0x2638 },
    { 0x6C, 0x25CF },
    { 0x6D, 0x274D },
    { 0x6E, 0x25A0 },
    { 0x6F, 0x25A1 },
    { 0x71, 0x2751 },
    { 0x72, 0x2752 },
    { 0x75, 0x25C6 },
    { 0x76, 0x2756 },
    { 0x7B, 0x2740 },
    { 0x7C, 0x273F },
    { 0x7D, 0x275D },
    { 0x7E, 0x275E },
    { 0x81, 0x2460 },
    { 0x82, 0x2461 },
    { 0x83, 0x2462 },
    { 0x84, 0x2463 },
    { 0x85, 0x2464 },
    { 0x86, 0x2465 },
    { 0x87, 0x2466 },
    { 0x88, 0x2467 },
    { 0x89, 0x2468 },
    { 0x8A, 0x2469 },
    { 0x9F, 0x2022 },
    { 0xA1, 0x25CB },
    { 0xA7, 0x25AA },
    { 0xA8, 0x25FB },
    { 0xAB, 0x2605 },
    { 0xD8, 0x27A2 },
    { 0xE8, 0x2794 },
    { 0xEF, 0x21E6 },
    { 0xF0, 0x21E8 },
    { 0xF1, 0x21E7 },
    { 0xF2, 0x21E9 },
    { 0xFB, 0x2717 },
    { 0xFC, 0x2714 },
    { 0xFD, 0x2612 },
    { 0xFE, 0x2611 },
};

// Bytes outside 0x80..0x9F keep their value as the code point. Inside that range a zero entry also
// passes the byte through, so 0x81 becomes U+0081 rather than being dropped.
char16_t decode1252(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return k1252High[b - 0x80] ? k1252High[b - 0x80] : char16_t(b);
    return char16_t(b);
}

// A Symbol byte from 0x20 up with a nonzero entry takes the table value, and a Wingdings byte
// takes its matching pair. Other bytes below 0x20 pass through unchanged, and the rest land at
// 0xF000 plus the byte. For example, Symbol 0x80 (a zero entry) gives U+F080, and Wingdings 0x24
// (no pair) gives U+F024; encodeSymbol undoes exactly this offset.
char16_t decodeSymbolByte(unsigned char b, SymbolFont font)
{
    if (font == SymbolFont::Symbol && b >= 0x20 && kSymbol[b - 0x20])
        return kSymbol[b - 0x20];
    if (font == SymbolFont::Wingdings) {
        for (const auto& g : kWingdings)
            if (g.byte == b)
                return g.unicode;
    }
    if (b < 0x20)
        return char16_t(b);
    return char16_t(0xF000 + b);
}

// Each byte yields exactly one character, so reserving the byte count avoids regrowth.
QString decodeWith1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.append(QChar(decode1252(static_cast<unsigned char>(c))));
    return out;
}

QString decodeSymbol(const QByteArray& bytes, SymbolFont font)
{
    QString out;
    for (char c : bytes)
        out.append(QChar(decodeSymbolByte(static_cast<unsigned char>(c), font)));
    return out;
}

} // namespace

// Charset 1 and any unlisted value both yield documentCodePage. Charset 2 yields 42, which decode
// reads with the 1252 table unless the Encoding also names a symbol font.
int forCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0:
        return 1252;
    case 1:
        return documentCodePage;
    case 2:
        return 42; // symbol
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 850;
    default:
        return documentCodePage;
    }
}

// A symbol font overrides the code page. Otherwise the decoder name is built from the number:
// 10000 becomes "macintosh", numbers below 1000 take an IBM prefix (850 gives "IBM850"), and the
// rest take a windows- prefix (1251 gives "windows-1251"). A name Qt does not know leaves the
// decoder invalid, and the bytes then go through the 1252 table.
QString decode(const QByteArray& bytes, const Encoding& encoding)
{
    if (encoding.symbol != SymbolFont::None)
        return decodeSymbol(bytes, encoding.symbol);
    if (encoding.codePage == 1252 || encoding.codePage == 42)
        return decodeWith1252(bytes);
    const QByteArray name = encoding.codePage == 10000 ? QByteArray("macintosh")
        : encoding.codePage < 1000                     ? "IBM" + QByteArray::number(encoding.codePage)
                                                       : "windows-" + QByteArray::number(encoding.codePage);
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return decodeWith1252(bytes);
    QString text = decoder.decode(bytes);
    // Some converters stand a control character (SUB) in for bytes they cannot read; the bytes
    // were text, and a control character would not survive writing.
    for (QChar& c : text)
        if (c.unicode() < 0x20 && c != u'\t')
            c = QChar::ReplacementCharacter;
    return text;
}

// Code points below 0x80 and from 0xA0 to 0xFF are their own byte. Anything else is looked up in
// the 0x80..0x9F table and returns 0x80 plus its index. U+0080..U+009F themselves, and characters
// absent from the table, give -1.
int encode1252(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(k1252High.size()); ++i)
        if (k1252High[i] == c)
            return 0x80 + i;
    return -1;
}

// The chosen font's table is searched first; for Symbol the byte is 0x20 plus the index, and where
// two bytes decode to the same character the lower one wins. Failing that, a character in
// U+F020..U+F0FF maps back to its low byte for either symbol font. With SymbolFont::None the
// result is always -1.
int encodeSymbol(char16_t c, SymbolFont font)
{
    if (font == SymbolFont::Symbol) {
        for (int i = 0; i < int(kSymbol.size()); ++i)
            if (kSymbol[i] == c)
                return 0x20 + i;
    } else if (font == SymbolFont::Wingdings) {
        for (const auto& g : kWingdings)
            if (g.unicode == c)
                return g.byte;
    }
    if (font != SymbolFont::None && c >= 0xF020 && c <= 0xF0FF)
        return c - 0xF000;
    return -1;
}

// Compares the whole family name, ignoring case: "symbol" matches, but a longer name that contains
// Symbol does not.
SymbolFont symbolFontOf(const QString& family)
{
    if (family.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return SymbolFont::Symbol;
    if (family.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0)
        return SymbolFont::Wingdings;
    return SymbolFont::None;
}

// Inverse of symbolFontOf; None gives an empty string.
QString symbolFontName(SymbolFont font)
{
    switch (font) {
    case SymbolFont::Symbol:
        return QStringLiteral("Symbol");
    case SymbolFont::Wingdings:
        return QStringLiteral("Wingdings");
    case SymbolFont::None:
        break;
    }
    return {};
}

} // namespace tsln::rtf::codepage
