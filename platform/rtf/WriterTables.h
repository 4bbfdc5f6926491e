#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextCharFormat;
class QTextFrame;
class QTextList;

namespace tsln::rtf
{

// The font, colour and list tables of a document being written (its headers and footers
// included), in order of first use.
class WriterTables
{
public:
    explicit WriterTables(const QTextDocument& document, const QList<const QTextDocument*>& parts = {});

    // The family a format is written with: its own, else the document's default font.
    QString familyOf(const QTextCharFormat& format) const;
    int fontIndex(const QString& rtfFamily) const;
    int symbolFontIndex() const { return fontIndex(QStringLiteral("Symbol")); }
    // 0 for no colour (the automatic one).
    int colorIndex(const QColor& colour) const;

    // The RTF list (\ls) a list is written as, counted from 1, and its level there. Lists read
    // as levels of one list stay one; every other list is a list of its own.
    int listNumber(const QTextList* list) const { return m_listNumbers.value(list) + 1; }
    static int listLevel(const QTextList* list);

    QByteArray fontTable() const;
    QByteArray colorTable() const;
    // The list table and its override table; empty when the document has no list.
    QByteArray listTables() const;

private:
    void addDocument(const QTextDocument& document);
    void addList(const QTextList* list);
    void addFormat(const QTextCharFormat& format);
    void addTableColors(QTextFrame* frame);
    void addFont(const QString& family);
    void addColor(const QColor& colour);

    QString m_defaultFamily;
    QStringList m_fonts;
    QList<QColor> m_colors;
    struct ListEntry {
        int readId = 0; // the \ls it was read from, 0 for a list made here
        QMap<int, int> styles; // QTextListFormat::Style per level
    };
    QList<ListEntry> m_lists;
    QHash<const QTextList*, int> m_listNumbers;
};

} // namespace tsln::rtf
