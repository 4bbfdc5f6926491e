#pragma once

// Included once by each target that needs fonts and images: a QGuiApplication on the offscreen
// platform, made before the first input and never destroyed (libFuzzer ends the process through
// exit(), after Qt's own globals). Qt's warnings about broken pictures would only slow the run down.

#include <QGuiApplication>

// Fontconfig keeps its caches for the life of the process; they are no leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace fuzz
{

inline void startQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    app = new QGuiApplication(argc, argv);
}

} // namespace fuzz

// libFuzzer calls this once before the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startQt();
    return 0;
}
