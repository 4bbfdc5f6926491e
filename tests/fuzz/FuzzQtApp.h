#pragma once

// The RTF targets need fonts and images: a QGuiApplication on the offscreen platform, made once.

#include <QGuiApplication>

#include <memory>

namespace fuzz
{

inline void startQt()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static std::unique_ptr<QGuiApplication> app;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace fuzz
