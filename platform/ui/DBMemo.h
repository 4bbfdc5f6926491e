#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QPlainTextEdit>

namespace tsln::ui
{

// A plain-text memo bound to a field; writes its text on leaving the memo and before a Post.
class DBMemo : public QPlainTextEdit, public DataAwareControl
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);

    // Hides QPlainTextEdit's: read-only also while the field cannot be changed.
    void setReadOnly(bool readOnly);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateReadOnly();

    bool m_readOnlyWanted = false;
};

} // namespace tsln::ui
