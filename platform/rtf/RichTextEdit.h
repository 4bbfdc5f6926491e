#pragma once

#include <QTextEdit>

namespace tsln::rtf
{

// The letter-template editor's text: RTF in and out through our reader and writer, the
// formatting the toolbar sets, indents in points and the caret's line and column.
class RichTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextEdit(QWidget* parent = nullptr);

    // Replaces the text (RTF shown formatted, other text plain) and marks it not modified.
    // False when the RTF had faults; what could be read is shown and errorString() says why.
    bool loadRtf(const QByteArray& data);
    QByteArray saveRtf() const;
    QString errorString() const { return m_error; }

    bool isModified() const;
    void setModified(bool modified);

    // Character formatting of the selection, or of what is typed next when nothing is selected.
    bool isBold() const;
    void setBold(bool on);
    bool isItalic() const;
    void setItalic(bool on);
    bool isUnderline() const;
    void setUnderline(bool on);
    // The family as letters name it ("Times New Roman"), though it shows in its Linux twin.
    QString letterFontFamily() const;
    void setLetterFontFamily(const QString& family);
    qreal fontSize() const;
    void setFontSize(qreal points);

    // Paragraph formatting of the paragraphs the selection touches.
    Qt::Alignment paragraphAlignment() const;
    void setParagraphAlignment(Qt::Alignment alignment);
    bool isBulleted() const;
    void setBulleted(bool on);
    // Indents in points: the first line's from the margin, the other lines' from the first
    // line's, and the right one from the right margin.
    qreal firstIndent() const;
    qreal leftIndent() const;
    qreal rightIndent() const;
    void setIndents(qreal first, qreal left, qreal right);

    // Puts text where the caret is, in place of the selection.
    void insertAtCaret(const QString& text);

    // The caret's line (laid-out lines from the top) and column, both counted from 1.
    int caretLine() const;
    int caretColumn() const;

    static QStringList rtfMimeTypes();

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void mergeFormat(const QTextCharFormat& format);
    void openTableAnchors();

    QString m_error;
};

} // namespace tsln::rtf
