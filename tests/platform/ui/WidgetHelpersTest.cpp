/*
 * Checks three UI helpers: combo boxes whose items carry integer ids, the answerer hook that sees
 * each message box and answers it, and the application exception hook that guarded calls report
 * to.
 */
#include "platform/ui/Application.h"
#include "platform/ui/IdCombo.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>

#include <gtest/gtest.h>

using namespace tsln::ui;

TEST(IdCombo, SelectedIdAndSelectById)
{
    QComboBox combo;
    // An empty combo has no current item, so selectedId gives -1.
    EXPECT_EQ(selectedId(&combo), -1);
    addIdItem(&combo, "Equifax", 4);
    addIdItem(&combo, "Experian", 9);
    insertIdItem(&combo, 0, "All Bureaus", 0);
    // With items present but no current index, selectedId still gives -1.
    combo.setCurrentIndex(-1);
    EXPECT_EQ(selectedId(&combo), -1);

    selectById(&combo, 9);
    EXPECT_EQ(combo.currentText(), "Experian");
    EXPECT_EQ(selectedId(&combo), 9);

    // The existing comment covers id 77; id 0 below is still a real id, found at the row inserted
    // at index 0.
    selectById(&combo, 77); // unknown id: the selection stays
    EXPECT_EQ(selectedId(&combo), 9);
    selectById(&combo, 0);
    EXPECT_EQ(combo.currentText(), "All Bureaus");
}

TEST(MessageBoxes, AnswererSeesKindAndTextAndDecides)
{
    std::vector<ShownMessage> shown;
    setMessageAnswerer([&](const ShownMessage& m) {
        shown.push_back(m);
        // The answerer's return value is the answer: No to the confirmation makes confirm return
        // false, and the warning takes Ok.
        return m.kind == MessageKind::Confirmation ? Answer::No : Answer::Ok;
    });
    showWarning("first");
    EXPECT_FALSE(confirm("Delete?"));
    // Cleared so that later message boxes no longer reach this lambda, which refers to the local
    // vector.
    setMessageAnswerer(nullptr);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, MessageKind::Warning);
    EXPECT_EQ(shown[0].text, "first");
    EXPECT_EQ(shown[1].kind, MessageKind::Confirmation);
}

TEST(ExceptionHook, HookGetsErrorsButNotSilentAborts)
{
    QStringList seen;
    Application::setExceptionHook([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            seen << ex.what();
        }
    });
    guarded([] { throw std::runtime_error("disk full"); });
    // A SilentAbort must not reach the hook. The empty lambda checks that a call which throws
    // nothing does not call it either.
    guarded([] { throw SilentAbort(); });
    guarded([] {});
    Application::setExceptionHook(nullptr);
    EXPECT_EQ(seen, QStringList { "disk full" });
}
