#include "platform/ui/DBText.h"

#include "platform/db/Field.h"

namespace tsln::ui
{

DBText::DBText(QWidget* parent)
    : QLabel(parent)
    , DataAwareControl(this)
{
    // Field values are data, never markup.
    setTextFormat(Qt::PlainText);
    m_link->setLoader([this](db::Field* f) { setText(f ? f->DisplayText() : QString()); });
}

} // namespace tsln::ui
