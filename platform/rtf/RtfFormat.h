#pragma once

#include <QMap>
#include <QStringList>
#include <QTextFormat>
#include <QtGlobal>

class QTextDocument;

namespace tsln::rtf
{

// Properties our reader stores on QTextDocument formats so that the writer can give back what
// Qt itself does not model (the family name the letter asked for, tab leaders, picture data).
enum FormatProperty {
    // QString: the family as named in the RTF font table ("Times New Roman"), before mapping.
    RtfFamily = QTextFormat::UserProperty + 1,
    // QString: "Symbol" or "Wingdings" when the text was mapped to Unicode from a symbol font.
    RtfSymbolFont,
    // bool: keep this paragraph on the page of the next one.
    RtfKeepNext,
    // QList<int>: leader per tab stop, in the order of QTextBlockFormat::tabPositions().
    RtfTabLeaders,
    // int (twips): the first-line indent of a bulleted paragraph as the RTF gave it.
    RtfListFirstIndent,
    // QString: the picture kind word ("pngblip", "jpegblip", "dibitmap", "wmetafile", ...).
    RtfPictKind,
    // QVariantMap: the picture's size and crop words, to be written back unchanged.
    RtfPictWords,
    // QString: the name of the document resource (QTextDocument::UserResource) that holds the
    // picture's bytes as the RTF gave them. Resources share one name space, so the image and
    // its bytes have names of their own.
    RtfPictOriginal,
    // QTextCharFormat: hidden text (\v) is kept, shown tiny and transparent; this is the
    // format it had before, to be written back with \v.
    RtfHiddenFormat,
    // int (half-points): text raised (positive, \up) or lowered (negative, \dn) without
    // being made smaller.
    RtfRaise,
    // int, on a list's format: the RTF list (\ls) it is a level of; lists with the same id
    // number on together, each level by itself.
    RtfListId,
    // int, on a list's format: its level in that list, 0 for the outermost.
    RtfListLevel,
    // On the document's root frame format, what a letter holds beside its text:
    // int (twips): the paper's size and margins, each only when the letter gave it.
    RtfPaperWidth,
    RtfPaperHeight,
    RtfMarginLeft,
    RtfMarginRight,
    RtfMarginTop,
    RtfMarginBottom,
    // bool: the first page has a header and footer of its own (headerf, footerf).
    RtfTitlePage,
    // QVariantMap: the letter's headers and footers, keyed by their RTF word ("header",
    // "footer", "headerf", "headerl", ...); each value is a whole RTF document (QByteArray)
    // that RtfReader reads into a document of its own.
    RtfPageParts,
    // QStringList: what the letter holds that an editor does not show (its headers and
    // footers); it is kept and written back unchanged.
    RtfUnshown,
};

// What the document's root frame keeps for the page: every length in twips, 0 when the letter
// did not say.
struct PageSetup {
    int paperWidth = 0, paperHeight = 0;
    int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    bool titlePage = false;
};
PageSetup pageSetupOf(const QTextDocument& document);
void setPageSetup(QTextDocument* document, const PageSetup& setup);

// The letter's headers and footers by RTF word, each a whole RTF document; and one of them read
// into a document of its own (false when the letter has no such part).
QMap<QString, QByteArray> pagePartsOf(const QTextDocument& document);
bool readPagePart(const QTextDocument& document, const QString& word, QTextDocument* into);
QStringList unshownPartsOf(const QTextDocument& document);

// Qt keeps an empty paragraph before every table. Ours is made as low as a line can be, so the
// table sits where the RTF put it; the writer does not write it.
QTextBlockFormat tableAnchorFormat();
QTextCharFormat tableAnchorCharFormat();

// Hidden text keeps its place in the document but takes almost no room and no ink.
QTextCharFormat hiddenFormat(const QTextCharFormat& visible);
// The format hidden text is written with (its own, before it was hidden); others unchanged.
QTextCharFormat writtenFormat(const QTextCharFormat& format);
bool isHidden(const QTextCharFormat& format);

// Copies the pictures a document holds as resources (the images and the bytes they came from)
// to another document: clones and pasted fragments do not carry them.
void copyPictureResources(const QTextDocument& from, QTextDocument* to);

// Tab leader codes, as in the RTF words \tldot, \tlhyph, \tlul, \tlth, \tleq.
enum TabLeader { LeaderNone = 0, LeaderDot, LeaderHyphen, LeaderUnderline, LeaderThick, LeaderEqual };

// Lengths in a QTextDocument (margins, indents, widths) are in pixels of Qt's default
// resolution; the document layout scales them to the paint device. RTF lengths are twips.
qreal twipsToDoc(qreal twips);
int docToTwips(qreal docUnits);
qreal pointsToDoc(qreal points);
qreal docToPoints(qreal docUnits);

} // namespace tsln::rtf
