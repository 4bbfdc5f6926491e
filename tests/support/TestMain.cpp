#include "tests/support/ChildProcess.h"
#include "tests/support/GuiHelpers.h"

#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

// Every test program gets a QApplication on the offscreen platform unless told otherwise, and its
// settings in a throw-away folder so no test reads or writes the user's own configuration. Started
// as a child entry by one of its own tests, it runs that entry instead of the tests.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    if (const int child = tsln::test::runChildEntry(argc, argv); child >= 0)
        return child;
    tsln::test::installModalGuards();
    return RUN_ALL_TESTS();
}
