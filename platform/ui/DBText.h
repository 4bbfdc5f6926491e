#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QLabel>

namespace tsln::ui
{

// A label showing a field's display text.
class DBText : public QLabel, public DataAwareControl
{
    Q_OBJECT
public:
    explicit DBText(QWidget* parent = nullptr);
};

} // namespace tsln::ui
