/*
 * Keeps one process-wide preview callback in a function-local static; setting it again replaces
 * the previous one.
 */
#include "core/forms/StoredLetterPreview.h"

namespace
{
StoredLetterPreview& preview()
{
    static StoredLetterPreview set;
    return set;
}
} // namespace

void SetStoredLetterPreview(StoredLetterPreview Preview)
{
    preview() = std::move(Preview);
}

bool PreviewStoredLetter(QWidget* Sender, qint64 UserPrintHistId)
{
    return preview() ? preview()(Sender, UserPrintHistId) : false;
}
