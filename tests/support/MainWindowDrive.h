#pragma once

// Driving the main window as the user does. Header only: the support library links no part of the
// program, and only the tests that link the core include this.

#include "core/service/uGetAdThread.h"
#include "core/main/uMain.h"

#include <QString>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tsln::test
{

// The main window created as the program creates it, on the actions already loaded, with nothing
// leaving the process: no advertisement fetch, no status sweep. Not shown yet.
inline std::unique_ptr<TfrmMain> startOfflineMainWindow()
{
    auto window = std::make_unique<TfrmMain>();
    window->NewAdProcess
        = [] { return std::make_unique<TGetAdProcess>(ServiceAccess { QString() }, QString()); };
    window->StartStatus = [](int) {};
    window->FormCreate();
    return window;
}

// Clicks the navigator's entry Entry as the user does: its section's button, then the entry in its
// tree. Section names the section button by its caption; empty: the first section that holds the
// entry. Fails the test when there is no such entry, or when the section holds it twice.
inline void clickNavigatorEntry(TfrmMain& Window, const QString& Entry, const QString& Section = QString())
{
    for (TNavButton* button : Window.SectionButtons) {
        if (!Section.isEmpty() && button->Action()->Caption() != Section)
            continue;
        const auto items = button->Tree()->findItems(Entry, Qt::MatchExactly | Qt::MatchRecursive);
        if (items.isEmpty())
            continue;
        ASSERT_EQ(items.size(), 1) << Entry.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        button->Tree()->scrollToItem(items.first());
        button->Tree()->setCurrentItem(items.first());
        QTest::mouseClick(button->Tree()->viewport(), Qt::LeftButton, {},
            button->Tree()->visualItemRect(items.first()).center());
        return;
    }
    ADD_FAILURE() << "no navigator entry " << Entry.toStdString() << " in "
                  << (Section.isEmpty() ? QStringLiteral("any section") : Section).toStdString();
}

} // namespace tsln::test
