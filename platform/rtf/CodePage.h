#pragma once

#include <QByteArray>
#include <QString>

namespace tsln::rtf
{

// Which byte-to-character table a run of RTF text uses: a Windows code page, or one of the two
// symbol fonts whose bytes name pictures rather than letters.
enum class SymbolFont { None, Symbol, Wingdings };

struct Encoding {
    int codePage = 1252;
    SymbolFont symbol = SymbolFont::None;
};

namespace codepage
{

// The code page of an RTF \fcharset value; 1 (default charset) means the document's code page.
int forCharset(int charset, int documentCodePage);

// Decodes bytes of one code page. Unknown code pages fall back to 1252, which is what the
// letters of this program are written in.
QString decode(const QByteArray& bytes, const Encoding& encoding);

// The 1252 byte for a character, or -1 when 1252 has none.
int encode1252(char16_t c);

// The symbol-font byte that decodes to c, or -1.
int encodeSymbol(char16_t c, SymbolFont font);

SymbolFont symbolFontOf(const QString& family);
QString symbolFontName(SymbolFont font);

} // namespace codepage

} // namespace tsln::rtf
