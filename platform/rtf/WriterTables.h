#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextCharFormat;
class QTextFrame;

namespace tsln::rtf
{

// The font and colour tables of a document being written, in order of first use.
class WriterTables
{
public:
    explicit WriterTables(const QTextDocument& document);

    // The family a format is written with: its own, else the document's default font.
    QString familyOf(const QTextCharFormat& format) const;
    int fontIndex(const QString& rtfFamily) const;
    int symbolFontIndex() const { return fontIndex(QStringLiteral("Symbol")); }
    // 0 for no colour (the automatic one).
    int colorIndex(const QColor& colour) const;

    QByteArray fontTable() const;
    QByteArray colorTable() const;

private:
    void addFormat(const QTextCharFormat& format);
    void addTableColors(QTextFrame* frame);
    void addFont(const QString& family);
    void addColor(const QColor& colour);

    QString m_defaultFamily;
    QStringList m_fonts;
    QList<QColor> m_colors;
};

} // namespace tsln::rtf
