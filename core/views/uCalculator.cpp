/*
 * A small frameless, always-on-top calculator: a painted background, a display label, a memory
 * indicator and a grid of TCalcKey widgets built from a layout table. Each key reports press, move
 * and release to the form, which runs KeyFunction only when a release ends a press that stayed on
 * the key; typed characters map to the same tags. KeyFunction is an immediate-execution state
 * machine: Accumulator holds the left operand, PendingOp the waiting operator, and NewEntry marks
 * that the next digit starts a fresh number. One shared calculator is kept, and it reparents
 * itself under the active modal dialog so it stays usable above it.
 */
#include "core/views/uCalculator.h"

#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace
{
// Weak pointer to the shared calculator; it clears itself when the window, deleted on close, goes
// away.
QPointer<TfrmCalculator> calculatorWindow;

// Limit on typed characters in the display, counting any "-" or "."; longer pasted numbers are
// reformatted instead.
const int MaxDisplayLength = 15;

// Each entry gives a key's object name, the tag passed to KeyFunction, its caption and its
// top-left corner; every key from this table is 30 by 20 pixels.
struct KeyLayout {
    const char* name;
    int tag;
    const char* caption;
    int left;
    int top;
};

// The key images: their names, functions and places on the face.
const KeyLayout keyLayouts[] = {
    { "Img0", 0, "0", 18, 177 },
    { "Img1", 1, "1", 18, 152 },
    { "IMg2", 2, "2", 58, 152 },
    { "img3", 3, "3", 98, 152 },
    { "img4", 4, "4", 18, 127 },
    { "img5", 5, "5", 58, 127 },
    { "img6", 6, "6", 98, 127 },
    { "img7", 7, "7", 18, 102 },
    { "img8", 8, "8", 58, 102 },
    { "img9", 9, "9", 98, 102 },
    { "ImgMult", TfrmCalculator::KeyAdd, "+", 138, 152 },
    { "ImgDiv", TfrmCalculator::KeySubtract, "\xe2\x88\x92", 178, 152 },
    { "ImgPlus", TfrmCalculator::KeyMultiply, "\xc3\x97", 138, 127 },
    { "ImgMin", TfrmCalculator::KeyDivide, "\xc3\xb7", 178, 127 },
    { "ImgEqual", TfrmCalculator::KeyEquals, "=", 138, 177 },
    { "PointImg", TfrmCalculator::KeyPoint, ".", 58, 177 },
    { "PmImg", TfrmCalculator::KeyChangeSign, "+/\xe2\x88\x92", 18, 76 },
    { "McImg", TfrmCalculator::KeyMemoryClear, "MC", 98, 76 },
    { "MrImg", TfrmCalculator::KeyMemoryRecall, "MR", 138, 76 },
    { "MpImg", TfrmCalculator::KeyMemoryAdd, "M+", 178, 76 },
    { "CImg", TfrmCalculator::KeyClearEntry, "C", 138, 102 },
    { "AcImg", TfrmCalculator::KeyAllClear, "AC", 178, 102 },
    { "RanImg", TfrmCalculator::KeyRandom, "RND", 58, 76 },
};

// The key a typed character stands for; -1 for none.
int keyForCharacter(QChar c)
{
    // A digit's value is also its key tag, so '7' gives tag 7.
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.digitValue();
    switch (c.unicode()) {
    case '+':
        return TfrmCalculator::KeyAdd;
    case '-':
        return TfrmCalculator::KeySubtract;
    case '*':
        return TfrmCalculator::KeyMultiply;
    case '/':
        return TfrmCalculator::KeyDivide;
    case '.':
        return TfrmCalculator::KeyPoint;
    // Enter and Escape arrive here from FormKeyDown as "\r" and character 27, giving equals and
    // all-clear.
    case '\r':
        return TfrmCalculator::KeyEquals;
    case 27:
        return TfrmCalculator::KeyAllClear;
    default:
        return -1;
    }
}

// A number as typed or pasted: digits with one optional "." and an exponent, "." only.
bool parseNumber(const QString& text, long double& value)
{
    // Accepts, for example, "12", "-3.5", "7.", ".25" and "1E-5" (E in either case); rejects "",
    // "-", "1.2.3", "+4" and thousands separators.
    static const QRegularExpression number(
        QStringLiteral(R"(^-?(\d+\.?\d*|\.\d+)(E-?\d+)?$)"), QRegularExpression::CaseInsensitiveOption);
    if (!number.match(text).hasMatch())
        return false;
    QString plain = text;
    // A trailing point gets a zero appended before conversion: "7." is read as "7.0".
    if (plain.endsWith(QLatin1Char('.')))
        plain += QLatin1Char('0');
    bool ok = false;
    // The C locale fixes "." as the decimal separator whatever the user's locale; values that
    // overflow a double, such as "1E999", are rejected.
    const double read = QLocale::c().toDouble(plain, &ok);
    if (!ok || !std::isfinite(read))
        return false;
    value = read;
    return true;
}
} // namespace

TCalcKey::TCalcKey(TfrmCalculator* form, int tag, const QString& caption, QWidget* parent)
    : QWidget(parent)
    , m_form(form)
    , m_tag(tag)
    , m_caption(caption)
{
    setCursor(Qt::PointingHandCursor);
}

void TCalcKey::SetDown(bool down)
{
    // Repaints only when the state changes.
    if (m_down == down)
        return;
    m_down = down;
    update();
}

void TCalcKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Keys whose tags lie from KeyAdd to KeyEquals get the operator colour, so that range must
    // hold only operator keys.
    const bool operatorKey = m_tag >= TfrmCalculator::KeyAdd && m_tag <= TfrmCalculator::KeyEquals;
    const bool frameKey = m_tag >= TfrmCalculator::FrameTag;
    QColor top = operatorKey ? QColor(0xf3, 0xc1, 0x7a)
        : m_tag >= 28        ? QColor(0xc9, 0xd6, 0xe8)
                             : QColor(0xf4, 0xf4, 0xf4);
    if (frameKey)
        top = QColor(0x9a, 0xa7, 0xb8);
    QColor bottom = top.darker(125);
    // A pressed key swaps the gradient's ends and shifts its caption one pixel down and right.
    if (m_down)
        std::swap(top, bottom);
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    painter.setBrush(fill);
    painter.setPen(QColor(0x40, 0x48, 0x55));
    painter.drawRoundedRect(box, 4, 4);
    QFont font(QStringLiteral("Liberation Sans"));
    // Captions longer than two characters get a smaller font to fit the key.
    font.setPixelSize(m_caption.size() > 2 ? 10 : 13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(rect().translated(m_down ? 1 : 0, m_down ? 1 : 0), Qt::AlignCenter, m_caption);
}

void TCalcKey::mousePressEvent(QMouseEvent* event)
{
    // Only the left button drives keys; other buttons are swallowed without effect.
    if (event->button() == Qt::LeftButton)
        m_form->Img0MouseDown(this);
}

void TCalcKey::mouseMoveEvent(QMouseEvent* event)
{
    // Moves keep arriving while the button is held because the pressed widget grabs the mouse, so
    // positions outside the key still reach the form.
    if (event->buttons() & Qt::LeftButton)
        m_form->Img0MouseMove(this, event->position().toPoint());
}

void TCalcKey::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_form->Img0MouseUp(this);
}

TfrmCalculator::TfrmCalculator(QObject* AOwner)
    : TfrmBase(AOwner)
{
    setObjectName(QStringLiteral("frmCalculator"));
    setWindowTitle(QStringLiteral("Calculator"));
    // Frameless, so the window draws its own title and its close and minimize keys, and is moved
    // by dragging its face.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Deleted on close; calculatorWindow then becomes null and the next ShowCalculator creates a
    // fresh calculator, with memory and display reset.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(226, 260);

    BgImg = new QWidget(this);
    BgImg->setObjectName(QStringLiteral("BgImg"));
    BgImg->setGeometry(rect());
    // Painting and dragging of the background are handled in eventFilter.
    BgImg->installEventFilter(this);

    Label1 = new QLabel(QStringLiteral("0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(29, 43, 177, 18);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont displayFont(QStringLiteral("Liberation Sans"));
    displayFont.setPixelSize(15);
    displayFont.setBold(true);
    Label1->setFont(displayFont);
    // Mouse events pass through the display to the background beneath it, so the display area also
    // drags the window.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label3 = new QLabel(QStringLiteral("M"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(26, 27, 14, 14);
    Label3->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label3->setToolTip(QStringLiteral("Memory"));
    // Hidden until M+ stores something; MC hides it again.
    Label3->hide();

    for (const KeyLayout& layout : keyLayouts) {
        auto* key = new TCalcKey(this, layout.tag, QString::fromUtf8(layout.caption), this);
        key->setObjectName(QLatin1String(layout.name));
        key->setGeometry(layout.left, layout.top, 30, 20);
        m_keys.append(key);
    }
    // Close and minimize reuse TCalcKey with FrameTag, so they are drawn in the frame colour and
    // reach Img0MouseUp, but they stay out of m_keys and Key() never returns them.
    ImgClose = new TCalcKey(this, FrameTag, QStringLiteral(u"\u00d7"), this);
    ImgClose->setObjectName(QStringLiteral("ImgClose"));
    ImgClose->setGeometry(199, 9, 16, 16);
    ImgClose->setToolTip(QStringLiteral("Exit"));
    ImgMinimize = new TCalcKey(this, FrameTag, QStringLiteral("_"), this);
    ImgMinimize->setObjectName(QStringLiteral("ImgMinimize"));
    ImgMinimize->setGeometry(174, 9, 16, 16);
    ImgMinimize->setToolTip(QStringLiteral("Minimize"));
}

TfrmCalculator::~TfrmCalculator() = default;

void TfrmCalculator::FormCreate()
{
    TfrmBase::FormCreate();
    Accumulator = SecondOperand = LastResult = Memory = 0;
    PendingOp = 0;
    PointEntered = NewEntry = KeyArmed = false;
    // Centres the window on the primary screen's available area, when there is a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool TfrmCalculator::ExecuteWindow()
{
    TfrmBase::ExecuteWindow();
    // Only the first calculator to execute becomes the shared one; a later instance schedules its
    // own deletion, and the shared window is shown instead.
    if (!calculatorWindow)
        calculatorWindow = this;
    else if (calculatorWindow != this)
        deleteLater();
    ShowCalculator();
    return true;
}

TCalcKey* TfrmCalculator::Key(int Tag) const
{
    for (TCalcKey* key : m_keys) {
        if (key->Tag() == Tag)
            return key;
    }
    return nullptr;
}

QString TfrmCalculator::FloatToText(long double Value)
{
    // Shows 15 significant digits in general format, so very large and very small values fall into
    // exponent form.
    QString text = QString::number(double(Value), 'g', 15);
    // 1e+20 reads 1E20, 1e-05 reads 1E-5.
    static const QRegularExpression exponent(QStringLiteral("e([+-])0*(\\d+)"));
    const QRegularExpressionMatch match = exponent.match(text);
    // A rewritten exponent keeps only "E" and an optional "-", the shape that parseNumber accepts
    // and KeyChangeSign edits.
    if (match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(),
            QLatin1Char('E') + (match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString())
                + match.captured(2));
    return text;
}

QString TfrmCalculator::display() const
{
    return Label1->text();
}

void TfrmCalculator::setDisplay(const QString& text) const
{
    Label1->setText(text);
}

long double TfrmCalculator::readDisplay() const
{
    // The keys and the paste keep the display a number.
    long double value = 0;
    // A failed parse leaves the value at 0.
    parseNumber(display(), value);
    return value;
}

// Applies PendingOp to Accumulator and second. On success the result becomes the new Accumulator
// and display, and PendingOp clears; e.g. Accumulator 7, PendingOp 4 and second 2 display "3.5".
// Division by zero, an unknown operator or a non-finite result returns false and leaves the state
// unchanged.
bool TfrmCalculator::compute(long double second)
{
    long double result = 0;
    switch (PendingOp) {
    case 1:
        result = Accumulator + second;
        break;
    case 2:
        result = Accumulator - second;
        break;
    case 3:
        result = Accumulator * second;
        break;
    case 4:
        if (second == 0) {
            tsln::ui::showWarning(QStringLiteral("Cannot divide by zero."), this);
            return false;
        }
        result = Accumulator / second;
        break;
    default:
        return false;
    }
    // Checked as a double because the result is shown and parsed as one; 1E300 times 1E300 is
    // refused here.
    if (!std::isfinite(double(result))) {
        tsln::ui::showWarning(QStringLiteral("The result is too large."), this);
        return false;
    }
    SecondOperand = second;
    LastResult = result;
    Accumulator = result;
    setDisplay(FloatToText(result));
    PendingOp = 0;
    return true;
}

void TfrmCalculator::KeyFunction(int Tag)
{
    // Example: display "0", then 5 gives "5", then 3 gives "53". After an operator NewEntry clears
    // the display first, so "53 + 2" shows "2".
    if (Tag >= 0 && Tag <= 9) {
        if (display() == QLatin1String("0"))
            setDisplay(QString());
        if (NewEntry) {
            setDisplay(QString());
            NewEntry = false;
            PointEntered = false;
        }
        // Digits beyond MaxDisplayLength are dropped without notice.
        if (display().size() < MaxDisplayLength)
            setDisplay(display() + QString::number(Tag));
        return;
    }
    switch (Tag) {
    case KeyAdd:
    case KeySubtract:
    case KeyMultiply:
    case KeyDivide:
        // An operator right after another one is ignored and the first one stands: "5 + ×" still
        // adds.
        if (NewEntry)
            return;
        // Chained operators evaluate left to right: "2 + 3 ×" computes 5 first, then waits to
        // multiply.
        if (PendingOp != 0) {
            if (!compute(readDisplay()))
                return;
        } else {
            Accumulator = readDisplay();
        }
        NewEntry = true;
        PointEntered = false;
        // compute reads 1 to 4 as add, subtract, multiply and divide, so this needs the operator
        // tags to be consecutive in that order, with KeyAdd minus 9 equal to 1.
        PendingOp = Tag - 9;
        return;
    case KeyEquals:
        // Equals with no pending operator does nothing, so pressing "=" again does not repeat the
        // last operation.
        if (PendingOp == 0 || !compute(readDisplay()))
            return;
        PointEntered = false;
        Accumulator = readDisplay();
        SecondOperand = 0;
        LastResult = 0;
        return;
    case KeyPoint:
        // A point after an operator starts the next entry; an entry holds one point at most.
        if (NewEntry) {
            setDisplay(QStringLiteral("0."));
            NewEntry = false;
        } else if (display().contains(QLatin1Char('.')) || display().contains(QLatin1Char('E'))
            || display().size() >= MaxDisplayLength) {
            return;
        } else {
            setDisplay(display() + QLatin1Char('.'));
        }
        PointEntered = true;
        return;
    case KeyChangeSign: {
        QString s = display();
        if (s == QLatin1String("0"))
            return;
        // Examples: "12" becomes "-12" and "-12" becomes "12"; a display ending in "E" gains "-"
        // to start a negative exponent, and one ending in "E-" loses it.
        if (s.endsWith(QLatin1Char('E')))
            s += QLatin1Char('-');
        else if (s.endsWith(QLatin1Char('-')))
            s.chop(1);
        else if (s.startsWith(QLatin1Char('-')))
            s.remove(0, 1);
        else
            s.prepend(QLatin1Char('-'));
        setDisplay(s);
        // With no pending operator the display is the left operand, so the accumulator follows the
        // sign change; with one pending, the display is read when the operation runs.
        if (PendingOp == 0)
            Accumulator = readDisplay();
        return;
    }
    case KeyMemoryClear:
        Memory = 0;
        Label3->hide();
        return;
    case KeyMemoryRecall:
        setDisplay(FloatToText(Memory));
        (PendingOp == 0 ? Accumulator : SecondOperand) = readDisplay();
        return;
    case KeyMemoryAdd:
        // M+ adds the displayed value; the indicator shows even when the sum is 0.
        Memory += readDisplay();
        Label3->show();
        return;
    case KeyClearEntry:
        (PendingOp == 0 ? Accumulator : SecondOperand) = 0;
        setDisplay(QStringLiteral("0"));
        return;
    case KeyAllClear:
        Accumulator = SecondOperand = LastResult = 0;
        PointEntered = NewEntry = false;
        PendingOp = 0;
        setDisplay(QStringLiteral("0"));
        return;
    case KeyRandom:
        // bounded(1000) yields 0 to 999, so the value runs from 0.001 to 1 in steps of 0.001.
        setDisplay(FloatToText((QRandomGenerator::global()->bounded(1000) + 1) / 1000.0L));
        return;
    default:
        return;
    }
}

void TfrmCalculator::Img0MouseDown(TCalcKey* Key)
{
    Key->SetDown(true);
    KeyArmed = true;
}

void TfrmCalculator::Img0MouseMove(TCalcKey* Key, const QPoint& Pos)
{
    // Strict comparisons: a pointer exactly on the key's edge counts as outside.
    const bool inside = Pos.x() > 0 && Pos.x() < Key->width() && Pos.y() > 0 && Pos.y() < Key->height();
    Key->SetDown(inside);
    KeyArmed = inside;
}

// KeyArmed is set on press and stays set only while the mouse is over the key, so dragging off and
// releasing cancels the key.
void TfrmCalculator::Img0MouseUp(TCalcKey* Key)
{
    if (!KeyArmed)
        return; // released off the key
    Key->SetDown(false);
    if (Key == ImgClose)
        close();
    else if (Key == ImgMinimize)
        showMinimized();
    else
        KeyFunction(Key->Tag());
}

void TfrmCalculator::copyDisplay() const
{
    QGuiApplication::clipboard()->setText(display());
}

void TfrmCalculator::pasteDisplay()
{
    // Only a number is taken; anything else leaves the entry as it was.
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    long double value = 0;
    if (!parseNumber(text, value))
        return;
    // Example: "3.14159" is shown as pasted; a 20-character number is reformatted by FloatToText
    // to at most 15 significant digits, possibly in E form.
    const QString shown = text.size() <= MaxDisplayLength ? text : FloatToText(value);
    setDisplay(shown);
    NewEntry = false;
    // With NewEntry false, the next digit extends the pasted number rather than replacing it.
    PointEntered = shown.contains(QLatin1Char('.'));
}

void TfrmCalculator::FormKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods
        = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    const int key = event->key();
    // Accepted up front; keys that map to no calculator function are ignored again below, so they
    // reach other handlers.
    event->accept();
    // Ctrl+Shift+X or Ctrl+Delete cuts: it copies the display, then clears everything.
    if ((ctrlShift && key == Qt::Key_X) || (mods == Qt::ControlModifier && key == Qt::Key_Delete)) {
        copyDisplay();
        KeyFunction(KeyAllClear);
        return;
    }
    if ((ctrlShift && key == Qt::Key_C) || (mods == Qt::ControlModifier && key == Qt::Key_Insert)) {
        copyDisplay();
        return;
    }
    if ((ctrlShift && key == Qt::Key_V) || (mods == Qt::ShiftModifier && key == Qt::Key_Insert)) {
        pasteDisplay();
        return;
    }
    if (key == Qt::Key_F11) {
        close();
        return;
    }
    const QString text = key == Qt::Key_Enter || key == Qt::Key_Return ? QStringLiteral("\r")
        : key == Qt::Key_Escape                                        ? QString(QChar(27))
                                                                       : event->text();
    // Characters typed with Ctrl never count as calculator keys; Shift is allowed because "+" and
    // "*" often need it.
    const int tag = text.size() == 1 && !(mods & Qt::ControlModifier) ? keyForCharacter(text.at(0)) : -1;
    if (tag < 0) {
        KeyArmed = false;
        event->ignore();
        return;
    }
    KeyArmed = true;
    KeyFunction(tag);
}

// Reparents the calculator under Modal, or back to top level for nullptr, so it stays usable while
// that dialog blocks other windows; its position and visibility are kept.
void TfrmCalculator::JoinModalDialog(QWidget* Modal)
{
    if (parentWidget() == Modal)
        return;
    // A box the calculator itself shows (division by zero) is its own window.
    for (const QWidget* w = Modal; w; w = w->parentWidget()) {
        if (w == this)
            return;
    }
    // The filter on the old parent is dropped so that parent's later hide no longer detaches the
    // calculator.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    const QPoint place = pos();
    const bool shown = isVisible();
    setParent(Modal, windowFlags()); // hides the window
    move(place);
    if (Modal)
        Modal->installEventFilter(this);
    if (shown)
        show();
}

bool TfrmCalculator::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog it joined closes (and is freed soon): the calculator stands alone again, where it
    // was, and joins the dialog that may still run below that one.
    if (watched == parentWidget() && event->type() == QEvent::Hide) {
        // The lookup of the next modal widget is queued, so it runs after this hide has been
        // handled.
        JoinModalDialog(nullptr);
        QMetaObject::invokeMethod(
            this, [this] { JoinModalDialog(QApplication::activeModalWidget()); }, Qt::QueuedConnection);
        return false;
    }
    // Other watched objects fall through to the base form's filter.
    if (watched != BgImg)
        return TfrmBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(BgImg);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, QColor(0x3b, 0x4a, 0x63));
        face.setColorAt(1, QColor(0x1f, 0x28, 0x38));
        painter.setBrush(face);
        painter.setPen(QColor(0x10, 0x14, 0x1c));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.setBrush(QColor(0xd6, 0xe4, 0xc8));
        painter.setPen(QColor(0x55, 0x66, 0x4a));
        painter.drawRoundedRect(QRectF(22, 24, 190, 44), 4, 4);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(11);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(QColor(0xe8, 0xec, 0xf2));
        painter.drawText(QRect(18, 8, 140, 18), Qt::AlignLeft | Qt::AlignVCenter, windowTitle());
        // Returning true stops the background widget's own painting.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The window manager moves the window where it can; elsewhere it follows the mouse.
        if (windowHandle() && windowHandle()->startSystemMove())
            return true;
        m_dragging = true;
        // The offset between the press point and the window's corner is kept so the window moves
        // without jumping.
        m_dragOffset = mouse->globalPosition().toPoint() - pos();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragging && (mouse->buttons() & Qt::LeftButton))
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        // Moves are consumed only during a manual drag.
        return m_dragging;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return false;
    default:
        return false;
    }
}

void ShowCalculator()
{
    // Creates the calculator on first use or after it was closed, then attaches it to any active
    // modal dialog so it can take input above it.
    if (!calculatorWindow)
        calculatorWindow = CreateForm<TfrmCalculator>();
    calculatorWindow->JoinModalDialog(QApplication::activeModalWidget());
    // A minimized calculator is restored rather than merely shown.
    if (calculatorWindow->isMinimized())
        calculatorWindow->showNormal();
    else
        calculatorWindow->show();
    calculatorWindow->raise();
    calculatorWindow->activateWindow();
}

namespace
{
// Registered when this unit is linked into a program: F11 in any form opens this calculator.
[[maybe_unused]] const bool CalculatorKeyRegistered = (TfrmBase::SetCalculatorKeyHandler(ShowCalculator), true);
} // namespace

// Null when no calculator exists.
TfrmCalculator* CalculatorWindow()
{
    return calculatorWindow;
}
