#pragma once

#include "core/forms/uBase.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;
class TfrmCalculator;

// A key of the calculator: drawn up, or down while it is pressed. Tag says what it does.
class TCalcKey : public QWidget
{
    Q_OBJECT
public:
    TCalcKey(TfrmCalculator* form, int tag, const QString& caption, QWidget* parent);

    int Tag() const { return m_tag; }
    bool IsDown() const { return m_down; }
    void SetDown(bool down);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrmCalculator* m_form;
    int m_tag;
    QString m_caption;
    bool m_down = false;
};

// A small four-function calculator with memory: a borderless window that floats above the
// program and is dragged by its face. One exists at most; F11 opens it from any form and closes
// it from itself. Entries use "." as decimal point whatever the locale, as the point key types.
class TfrmCalculator : public TfrmBase
{
    Q_OBJECT
public:
    // Key tags.
    enum : int {
        KeyAdd = 10,
        KeySubtract = 11,
        KeyMultiply = 12,
        KeyDivide = 13,
        KeyEquals = 14,
        KeyPoint = 15,
        KeyChangeSign = 28,
        KeyMemoryClear = 29,
        KeyMemoryRecall = 30,
        KeyMemoryAdd = 31,
        KeyClearEntry = 32,
        KeyAllClear = 33,
        KeyRandom = 34,
        FrameTag = 1100,
    };

    explicit TfrmCalculator(QObject* AOwner = nullptr);
    ~TfrmCalculator() override;

    void FormCreate() override;
    // A calculator the dispatcher made becomes the one window, or gives way to it.
    bool ExecuteWindow() override;
    void FormKeyDown(QKeyEvent* event) override;

    // What releasing a key does.
    void KeyFunction(int Tag);
    // The mouse on a key image.
    void Img0MouseDown(TCalcKey* Key);
    void Img0MouseMove(TCalcKey* Key, const QPoint& Pos);
    void Img0MouseUp(TCalcKey* Key);
    TCalcKey* Key(int Tag) const;
    // A modal dialog blocks every window but its own: the calculator becomes a window of the
    // dialog open now (Modal; null for none), so its keys work while the dialog runs.
    void JoinModalDialog(QWidget* Modal);

    long double Accumulator = 0;
    long double SecondOperand = 0;
    long double LastResult = 0;
    long double Memory = 0;
    int PendingOp = 0; // 0 none, 1 add, 2 subtract, 3 multiply, 4 divide
    bool PointEntered = false;
    bool NewEntry = false;
    bool KeyArmed = false;

    QWidget* BgImg = nullptr;
    QLabel* Label1 = nullptr; // the display
    QLabel* Label3 = nullptr; // the memory mark
    TCalcKey* ImgClose = nullptr;
    TCalcKey* ImgMinimize = nullptr;

    // Numbers as the display shows them: up to 15 significant digits, "." as decimal point.
    static QString FloatToText(long double Value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    long double readDisplay() const;
    void setDisplay(const QString& text) const;
    QString display() const;
    // Carries out the pending operation with Second as its second operand; false, with every
    // register and the display as they were, when it has no finite result.
    bool compute(long double second);
    void copyDisplay() const;
    void pasteDisplay();

    QList<TCalcKey*> m_keys;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

// Opens the one calculator window, or brings it to the front.
void ShowCalculator();
// The calculator window; null while there is none.
TfrmCalculator* CalculatorWindow();
