/*
 * Shows a field read-only, passing its bytes to a plugged-in rich-text loader when one is set and
 * its plain text otherwise.
 */
#include "platform/ui/DBRichView.h"

#include "platform/db/Field.h"

namespace tsln::ui
{

DBRichView::DBRichView(QWidget* parent)
    : QTextEdit(parent)
    , DataAwareControl(this)
{
    setReadOnly(true);
    m_link->setLoader([this](db::Field* f) { load(f); });
}

void DBRichView::setRichTextLoader(RichTextLoader loader)
{
    m_loader = std::move(loader);
    // Reloads so the field already shown is drawn again with the new loader.
    m_link->reload();
}

void DBRichView::load(db::Field* field)
{
    if (!field) {
        clear();
        return;
    }
    if (m_loader)
        m_loader(this, field->AsBytes());
    else
        setPlainText(field->AsString());
}

} // namespace tsln::ui
