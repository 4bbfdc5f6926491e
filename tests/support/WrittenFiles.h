#pragma once

// What a written file holds and who may read it, as the user's tools see it.

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace tsln::test
{

// The permission bits of a file (0600 for the user's alone); 0 when it is missing.
mode_t fileMode(const QString& path);

// The text of each page of a PDF file as pdftotext reads it, in page order.
QStringList pdfPageTexts(const QString& path);

} // namespace tsln::test
