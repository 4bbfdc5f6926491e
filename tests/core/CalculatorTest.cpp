/*
 * Tests the calculator window by clicking its key images and typing keys, then reading the display
 * label and the recorded warnings. The fixture opens the single calculator through ShowCalculator
 * and holds it by a guarded pointer. On tear-down it closes the window and delivers deferred
 * deletes, so the next test starts with none open. press maps face names to the window's key tags.
 * The cases cover operator chaining, entry limits, division by zero, memory, the decimal point
 * under another locale, clipboard parsing, the key's pressed state, the one-window rule and
 * dragging.
 */
#include "tests/core/CoreFixture.h"

#include "core/views/uCalculator.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace tsln;

namespace
{

// A fresh calculator window for every test, in a program folder of its own.
class Calculator : public tsln::test::CoreFixture
{
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        ShowCalculator();
        // CalculatorWindow returns the open window; the guarded pointer becomes null if a test
        // closes it.
        calc = CalculatorWindow();
        ASSERT_NE(calc.data(), nullptr);
    }

    void TearDown() override
    {
        if (calc)
            calc->close();
        // Deferred deletes are delivered here so that the closed window is gone before the
        // fixture's own tear-down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CoreFixture::TearDown();
    }

    // Releases keys named as on their faces, separated by blanks.
    void press(const QString& keys)
    {
        static const std::map<QString, int> named = {
            { "+", TfrmCalculator::KeyAdd },
            { "-", TfrmCalculator::KeySubtract },
            { "*", TfrmCalculator::KeyMultiply },
            { "/", TfrmCalculator::KeyDivide },
            { "=", TfrmCalculator::KeyEquals },
            { ".", TfrmCalculator::KeyPoint },
            { "+/-", TfrmCalculator::KeyChangeSign },
            { "MC", TfrmCalculator::KeyMemoryClear },
            { "MR", TfrmCalculator::KeyMemoryRecall },
            { "M+", TfrmCalculator::KeyMemoryAdd },
            { "C", TfrmCalculator::KeyClearEntry },
            { "AC", TfrmCalculator::KeyAllClear },
        };
        for (const QString& key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto found = named.find(key);
            // A name not in the table is a digit whose tag is its own value, so "7" becomes tag 7.
            const int tag = found != named.end() ? found->second : key.toInt();
            TCalcKey* image = calc->Key(tag);
            ASSERT_NE(image, nullptr) << key.toStdString();
            // The click lands inside the image, since a key acts only when released on it.
            QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(15, 10));
        }
    }

    QString display() const { return calc->Label1->text(); }

    QPointer<TfrmCalculator> calc;
};

TEST_F(Calculator, KeySequencesShowWhatTheRegistersSay)
{
    const struct {
        const char* keys;
        const char* shown;
        // The number of recorded messages expected: one for each refused division.
        int warnings = 0;
    } cases[] = {
        { .keys = "2 + 3 *", .shown = "5" },
        { .keys = "2 + 3 * 4 =", .shown = "20" },
        { .keys = "2 + + 3 =", .shown = "5" },
        { .keys = "2 + 3 = 4", .shown = "54" },
        { .keys = "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6", .shown = "123456789012345" },
        { .keys = "3 + . 5", .shown = "0.5" },
        { .keys = "1 / 3 =", .shown = "0.333333333333333" },
        { .keys = "0 . 1 + 0 . 2 =", .shown = "0.3" },
        { .keys = "5 +/-", .shown = "-5" },
        { .keys = "5 +/- +/-", .shown = "5" },
        { .keys = "0 +/-", .shown = "0" },
        { .keys = "9 + 7 C 1 =", .shown = "10" },
        { .keys = "5 M+ AC", .shown = "0" },
        { .keys = "5 M+ AC MR", .shown = "5" },
        { .keys = "5 M+ MC MR", .shown = "0" },
        { .keys = "4 M+ AC 2 + MR =", .shown = "6" },
        { .keys = "9 9 9 9 9 9 9 9 * 9 9 9 9 9 9 9 9 * 1 0 0 0 0 0 =", .shown = "9.9999998E20" },
        // "=" works whatever the first operand: 0 + 5 = and 0 - 5 = are done sums.
        { .keys = "0 + 5 =", .shown = "5" },
        { .keys = "0 - 5 =", .shown = "-5" },
        { .keys = "0 + 5 = + 1 =", .shown = "6" },
        // One point per entry: a second one is not typed.
        { .keys = "1 . 5 .", .shown = "1.5" },
        { .keys = "3 + 1 . 5 . =", .shown = "4.5" },
        // A point after an operator starts the entry: the next operator counts.
        { .keys = "3 + . 5 + 2 =", .shown = "5.5" },
        { .keys = "3 * . 5 =", .shown = "1.5" },
        // Division by zero is refused and leaves every register as it was.
        { .keys = "8 / 0 =", .shown = "0", .warnings = 1 },
        { .keys = "8 / 0 = AC 1 + 1 =", .shown = "2", .warnings = 1 },
        { .keys = "8 / 0 = 2 =", .shown = "4", .warnings = 1 },
        { .keys = "8 / 0 + 4 =", .shown = "2", .warnings = 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // AC alone keeps the memory, so MC also runs to clear it before each sequence.
        press(QStringLiteral("AC MC"));
        messages.clear();
        press(QString::fromLatin1(c.keys));
        EXPECT_EQ(display(), QString::fromLatin1(c.shown));
        EXPECT_EQ(int(messages.size()), c.warnings);
    }
}

TEST_F(Calculator, AllClearKeepsTheMemoryAndItsMark)
{
    // Label3 is the memory mark: hidden while the memory is clear, shown after M+ even through AC.
    EXPECT_FALSE(calc->Label3->isVisibleTo(calc));
    press(QStringLiteral("7 M+ AC"));
    EXPECT_TRUE(calc->Label3->isVisibleTo(calc));
    EXPECT_EQ(double(calc->Memory), 7.0);
    press(QStringLiteral("MC"));
    EXPECT_FALSE(calc->Label3->isVisibleTo(calc));
}

TEST_F(Calculator, TheDecimalPointIsAPointWhateverTheLocale)
{
    const QLocale saved;
    // A German default locale writes decimals with a comma, yet the display and the typed entry
    // both use a point; the saved locale is restored before the checks.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    press(QStringLiteral("1 . 5 * 3 ="));
    const QString product = display();
    press(QStringLiteral("AC 1 / 4 ="));
    const QString quotient = display();
    QLocale::setDefault(saved);
    EXPECT_EQ(product, QStringLiteral("4.5"));
    EXPECT_EQ(quotient, QStringLiteral("0.25"));
}

TEST_F(Calculator, KeyboardTypesTheKeysAndEscapeClears)
{
    calc->activateWindow();
    // Return and Enter both act as "=". A letter with no key changes nothing and leaves KeyArmed
    // false, and Escape clears the display to 0 without closing the window.
    QTest::keyClicks(calc, QStringLiteral("12+3"));
    QTest::keyClick(calc, Qt::Key_Return);
    EXPECT_EQ(display(), QStringLiteral("15"));
    QTest::keyClicks(calc, QStringLiteral("*2.5"));
    QTest::keyClick(calc, Qt::Key_Enter);
    EXPECT_EQ(display(), QStringLiteral("37.5"));
    QTest::keyClick(calc, Qt::Key_A);
    EXPECT_EQ(display(), QStringLiteral("37.5"));
    EXPECT_FALSE(calc->KeyArmed);
    QTest::keyClick(calc, Qt::Key_Escape);
    EXPECT_EQ(display(), QStringLiteral("0"));
    EXPECT_TRUE(calc->isVisible());
}

TEST_F(Calculator, ClipboardKeysCopyCutAndPasteOnlyNumbers)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    press(QStringLiteral("4 2"));
    // Ctrl+Shift+C copies the display, and Ctrl+Delete cuts it, which leaves 0.
    QTest::keyClick(calc, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("42"));
    press(QStringLiteral("7"));
    QTest::keyClick(calc, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), QStringLiteral("427"));
    EXPECT_EQ(display(), QStringLiteral("0"));

    // Blanks are trimmed and a number with a point or an exponent is taken; letters, a comma, two
    // points or empty text leave the 9 shown.
    const struct {
        const char* clipboard;
        const char* shown; // after pasting into "9"
    } pastes[] = {
        { "12.5", "12.5" },
        { " -3 ", "-3" },
        { "1E3", "1E3" },
        { "abc", "9" },
        { "1,5", "9" },
        { "1.2.3", "9" },
        { "", "9" },
    };
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.clipboard);
        press(QStringLiteral("AC 9"));
        clipboard->setText(QString::fromLatin1(p.clipboard));
        QTest::keyClick(calc, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(display(), QString::fromLatin1(p.shown));
        // Whatever was pasted, the next key reads a number.
        press(QStringLiteral("* 2 ="));
        EXPECT_TRUE(messages.empty());
    }
    press(QStringLiteral("AC"));
    clipboard->setText(QStringLiteral("2.5"));
    // Ctrl+Shift+V pastes the same way as Shift+Insert.
    QTest::keyClick(calc, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    press(QStringLiteral("* 2 ="));
    EXPECT_EQ(display(), QStringLiteral("5"));
}

TEST_F(Calculator, AKeyActsOnlyWhenReleasedOnItAndShowsItsPressedState)
{
    TCalcKey* seven = calc->Key(7);
    ASSERT_NE(seven, nullptr);
    QTest::mousePress(seven, Qt::LeftButton, {}, QPoint(15, 10));
    EXPECT_TRUE(seven->IsDown());
    // Img0MouseMove is called directly with the key as sender, as a drag over it would do.
    calc->Img0MouseMove(seven, QPoint(40, 10)); // dragged off the key
    EXPECT_FALSE(seven->IsDown());
    QTest::mouseRelease(seven, Qt::LeftButton, {}, QPoint(40, 10));
    // Released off the key, so no 7 is typed.
    EXPECT_EQ(display(), QStringLiteral("0"));

    QTest::mousePress(seven, Qt::LeftButton, {}, QPoint(15, 10));
    calc->Img0MouseMove(seven, QPoint(40, 10));
    calc->Img0MouseMove(seven, QPoint(10, 10)); // and back on it
    EXPECT_TRUE(seven->IsDown());
    QTest::mouseRelease(seven, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(seven->IsDown());
    EXPECT_EQ(display(), QStringLiteral("7"));

    // Only the left button types a key.
    QTest::mouseClick(seven, Qt::RightButton, {}, QPoint(15, 10));
    EXPECT_EQ(display(), QStringLiteral("7"));
}

TEST_F(Calculator, OneWindowThatF11AndTheCloseImageClose)
{
    // The window is 226 by 260 and frameless, and a second ShowCalculator returns the same window.
    EXPECT_EQ(calc->size(), QSize(226, 260));
    EXPECT_TRUE(calc->windowFlags() & Qt::FramelessWindowHint);
    ShowCalculator();
    EXPECT_EQ(CalculatorWindow(), calc.data());

    // A calculator the dispatcher makes gives way to the open one.
    QPointer<TfrmCalculator> made = CreateForm<TfrmCalculator>();
    // This one deletes itself once deferred deletes are delivered, leaving the open calculator
    // registered.
    made->PrepareWindow();
    made->ExecuteWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull());
    EXPECT_EQ(CalculatorWindow(), calc.data());

    // F11 inside the calculator closes it, and no calculator is registered afterwards.
    QTest::keyClick(calc, Qt::Key_F11);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(calc.isNull());
    EXPECT_EQ(CalculatorWindow(), nullptr);

    // With none open, the dispatcher's calculator is the one window.
    made = CreateForm<TfrmCalculator>();
    made->ExecuteWindow();
    EXPECT_EQ(CalculatorWindow(), made.data());
    EXPECT_TRUE(made->isVisible());
    // The close image closes the window too, deleting it once deferred deletes are delivered.
    QTest::mouseClick(made->ImgClose, Qt::LeftButton, {}, QPoint(8, 8));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(made.isNull());
}

TEST_F(Calculator, F11InAnyFormOpensIt)
{
    calc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(CalculatorWindow(), nullptr);
    std::unique_ptr<TfrmBase> form(CreateForm<TfrmBase>());
    form->show();
    // The F11 key opens the calculator from a plain base form as well.
    QTest::keyClick(form.get(), Qt::Key_F11);
    calc = CalculatorWindow();
    ASSERT_NE(calc.data(), nullptr);
    EXPECT_TRUE(calc->isVisible());
}

TEST_F(Calculator, DraggingTheFaceMovesTheWindow)
{
    calc->move(100, 100);
    const QPoint start = calc->pos();
    // The press at (100, 240) and the move to (130, 260) shift the window by the difference, (30,
    // 20). The move is sent as an event with the left button held, so the face sees a drag.
    QTest::mousePress(calc->BgImg, Qt::LeftButton, {}, QPoint(100, 240));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 260), calc->BgImg->mapToGlobal(QPointF(130, 260)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(calc->BgImg, &move);
    QTest::mouseRelease(calc->BgImg, Qt::LeftButton, {}, QPoint(130, 260));
    EXPECT_EQ(calc->pos(), start + QPoint(30, 20));
}

} // namespace
