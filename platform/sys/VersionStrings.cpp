/*
 * Lists the program's version resource as Name=Value lines, with values taken from build-time
 * macros.
 */
#include "platform/sys/VersionStrings.h"

#include <QPair>
#include <QVector>

namespace tsln::sys {

QStringList programVersionStrings()
{
    const QVector<QPair<QString, QString>> block = {
        {"CompanyName", TSLN_COMPANY_NAME},
        {"FileDescription", "Tessaline credit repair"},
        {"FileVersion", TSLN_VERSION},
        {"InternalName", "tessaline"},
        {"LegalCopyright", QStringLiteral("Copyright \u00a9 ") + TSLN_COMPANY_NAME},
        {"LegalTradeMarks", QString()},
        {"OriginalFilename", "tessaline"},
        {"ProductName", TSLN_PRODUCT_NAME},
        {"ProductVersion", TSLN_VERSION},
        {"Comments", QString()},
        {"Author", QString()},
    };
    int size = 0;
    // Each pair counts its key, its value and two more characters, empty values included;
    // "FileVersion" with "1.0" adds 11 + 3 + 2 = 16.
    for (const auto& [key, value] : block)
        size += key.size() + value.size() + 2;

    QStringList lines{QStringLiteral("VersionInfoSize=%1").arg(size)};
    for (const auto& [key, value] : block) {
        const QString trimmed = value.trimmed();
        // Values that are blank after trimming give no line, though they were counted in the size.
        if (!trimmed.isEmpty())
            lines << key + '=' + trimmed;
    }
    lines << QStringLiteral("Error=0");
    return lines;
}

} // namespace tsln::sys
