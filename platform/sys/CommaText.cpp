#include "platform/sys/CommaText.h"

namespace tsln::sys {
namespace {
bool isSeparatorBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= ' ';
}

// Reads one quoted item starting at the opening quote; returns the position after it.
int readQuoted(const QString& text, int pos, QString& item)
{
    ++pos; // the opening quote
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('"')) {
            if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
                item += QLatin1Char('"');
                pos += 2;
                continue;
            }
            ++pos; // the closing quote; text up to the next separator belongs to the item too
            while (pos < text.size() && text.at(pos) != QLatin1Char(',') && !isSeparatorBlank(text.at(pos)))
                item += text.at(pos++);
            return pos;
        }
        item += c;
        ++pos;
    }
    return pos;
}
} // namespace

QStringList parseCommaText(const QString& text)
{
    QStringList items;
    int pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && isSeparatorBlank(text.at(pos)))
            ++pos;
    };
    skipBlanks();
    while (pos < text.size()) {
        QString item;
        if (text.at(pos) == QLatin1Char('"')) {
            pos = readQuoted(text, pos, item);
        } else {
            while (pos < text.size() && text.at(pos) != QLatin1Char(',') && !isSeparatorBlank(text.at(pos)))
                item += text.at(pos++);
        }
        items << item;
        skipBlanks();
        if (pos < text.size() && text.at(pos) == QLatin1Char(',')) {
            ++pos;
            skipBlanks();
            if (pos >= text.size())
                items << QString(); // a trailing comma ends with an empty item
        }
    }
    return items;
}

QString commaTextValue(const QStringList& items, const QString& name, bool* found)
{
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq > 0 && item.left(eq).compare(name, Qt::CaseInsensitive) == 0) {
            if (found)
                *found = true;
            return item.mid(eq + 1);
        }
    }
    if (found)
        *found = false;
    return QString();
}

} // namespace tsln::sys
