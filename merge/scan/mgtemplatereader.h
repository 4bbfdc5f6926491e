#pragma once

// The template text of a run and its read position. Positions are 1-based as the record stream
// stores them: ReadPos is the index of the next unread byte, the end is reached past the length.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mg
{

inline constexpr unsigned char kMgEndOfText = 26;

class TemplateReader
{
public:
    void load(std::string text)
    {
        m_text = std::move(text);
        ReadPos = 1;
    }
    // The text's room, for the next template to be read into; the reader is left empty.
    std::string release()
    {
        ReadPos = 0;
        return std::move(m_text);
    }
    void clear()
    {
        m_text.clear();
        m_text.shrink_to_fit();
        ReadPos = 0;
    }

    const std::string& text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }
    bool atEnd() const { return ReadPos > length(); }
    unsigned char byteAt(int pos) const
    {
        return static_cast<unsigned char>(m_text[static_cast<size_t>(pos - 1)]);
    }
    // The bytes from position from up to (not including) position to.
    std::string_view slice(int from, int to) const
    {
        if (from < 1)
            from = 1;
        if (to > length() + 1)
            to = length() + 1;
        if (to <= from)
            return {};
        return std::string_view(m_text).substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from));
    }

    // The next character; control bytes other than tab and line feed are passed over, so carriage
    // returns are never seen. At the end the answer is 26 and the position stays.
    unsigned char readChar()
    {
        while (ReadPos <= length()) {
            const unsigned char c = byteAt(ReadPos++);
            if (c >= 32 || c == 9 || c == 10)
                return c;
        }
        return kMgEndOfText;
    }

    // readChar for loops: false at the end of the text.
    bool next(unsigned char& c)
    {
        if (atEnd())
            return false;
        c = readChar();
        return c != kMgEndOfText; // a byte 26 of the text itself is a control byte, never returned
    }

    // The next n characters without moving; control bytes other than tab are passed over (line
    // feeds too), and each character missing past the end is 26.
    std::string peekText(int n) const
    {
        std::string s;
        int pos = ReadPos;
        while (static_cast<int>(s.size()) < n) {
            if (pos > length()) {
                s.push_back(static_cast<char>(kMgEndOfText));
                continue;
            }
            const unsigned char c = byteAt(pos++);
            if (c >= 32 || c == 9)
                s.push_back(static_cast<char>(c));
        }
        return s;
    }

    // The byte right after the next n characters as peekText counts them, control bytes included
    // (26 past the end). A line break ends a control word, so word tests look at this byte.
    unsigned char rawByteAfter(int n) const
    {
        int pos = ReadPos;
        while (n > 0 && pos <= length()) {
            const unsigned char c = byteAt(pos++);
            if (c >= 32 || c == 9)
                --n;
        }
        return pos <= length() ? byteAt(pos) : kMgEndOfText;
    }

    // Moves past n characters as peekText counts them.
    void skipChars(int n)
    {
        while (n > 0 && ReadPos <= length()) {
            const unsigned char c = byteAt(ReadPos++);
            if (c >= 32 || c == 9)
                --n;
        }
    }

    // The 0-based index of the first backslash or brace at or after the 0-based index from; the
    // text's size when none. Plain text runs long between them: sixteen bytes are tested at once.
    [[gnu::always_inline]] size_t nextStop(size_t from) const
    {
        const char* const data = m_text.data();
        const size_t size = m_text.size();
        size_t i = from;
        // A word or tag often follows right where the last one ended.
        if (i < size && (data[i] == '\\' || data[i] == '{'))
            return i;
#if defined(__SSE2__)
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i brace = _mm_set1_epi8('{');
        const auto marks = [&](size_t at) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
            return _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, brace));
        };
        for (; i + 16 <= size; i += 16) {
            if (const int hits = _mm_movemask_epi8(marks(i)); hits != 0)
                return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
        }
#endif
        for (; i < size; ++i)
            if (data[i] == '\\' || data[i] == '{')
                return i;
        return size;
    }

    // The 1-based position after the last character readChar would give in the 0-based range
    // [from, to); 0 when it holds only control bytes.
    int endOfReadable(size_t from, size_t to) const
    {
        const char* const data = m_text.data();
        while (to > from && !isReadable(static_cast<unsigned char>(data[to - 1])))
            --to;
        return to > from ? static_cast<int>(to) + 1 : 0;
    }

    // The position of the next backslash at or after the read position; past the end when none.
    int nextBackslash() const
    {
        const size_t from = ReadPos >= 1 ? static_cast<size_t>(ReadPos - 1) : 0;
        const size_t at = from < m_text.size() ? m_text.find('\\', from) : std::string::npos;
        return at == std::string::npos ? length() + 1 : static_cast<int>(at) + 1;
    }

    int ReadPos = 0;

private:
    static bool isReadable(unsigned char c)
    {
        return c >= 32 || c == 9 || c == 10;
    }

    std::string m_text;
};

} // namespace mg
