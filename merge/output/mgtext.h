#pragma once

// Text as it crosses the engine: data sets hand it over as UTF-8, templates hold code page 1252.
// Both meet in one value (a template literal joined to a field), so every reader of text here is
// lenient: a well-formed UTF-8 sequence is one character, any other byte is a code page 1252 byte.

#include <cstddef>
#include <string>
#include <string_view>

namespace mg
{

// The character that starts at text[i] and the bytes it takes (at least 1 while i < size).
struct TMgChar {
    char32_t Code = 0;
    size_t Length = 0;
    bool Utf8 = false; // a multi-byte UTF-8 sequence; otherwise Code is the byte as code page 1252
};
TMgChar ReadChar(std::string_view text, size_t i);

// The code page 1252 byte of a character, -1 when the code page lacks it.
int Cp1252Byte(char32_t code);
// The character a code page 1252 byte stands for (the five undefined bytes stand for themselves).
char32_t Cp1252Char(unsigned char byte);

void AppendUtf8(std::string& out, char32_t code);

// Upper and lower case: code page 1252 bytes as always, UTF-8 letters of the Latin, Greek and
// Cyrillic alphabets by their case pairs; everything else stays as it is.
std::string UpperCaseText(std::string_view text);
std::string LowerCaseText(std::string_view text);

} // namespace mg
