#pragma once

#include <QStringList>

// The version strings of a program file as Name=Value lines. An empty FileName (or this
// program's own path) means this program, whose strings are compiled in; other files carry none
// on this system.
QStringList GetVersionStrings(const QString& FileName = QString());
