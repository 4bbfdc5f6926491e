#pragma once

#include "platform/ui/FieldDataLink.h"

#include <QByteArray>
#include <QTextEdit>

#include <functional>

namespace tsln::ui
{

// A read-only view of a field holding a letter or page (RTF or plain text). Without a loader it
// shows the field's text; the rich-text layer plugs its reader in with setRichTextLoader.
class DBRichView : public QTextEdit, public DataAwareControl
{
    Q_OBJECT
public:
    using RichTextLoader = std::function<void(QTextEdit*, const QByteArray&)>;

    explicit DBRichView(QWidget* parent = nullptr);

    void setRichTextLoader(RichTextLoader loader);

private:
    void load(db::Field* field);

    RichTextLoader m_loader;
};

} // namespace tsln::ui
