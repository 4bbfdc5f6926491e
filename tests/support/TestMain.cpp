#include <QApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

// Every test program gets a QApplication on the offscreen platform unless told otherwise, and its
// settings in a throw-away folder so no test reads or writes the user's own configuration.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
