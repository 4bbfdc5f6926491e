#pragma once

#include <QChar>
#include <QList>
#include <QString>

namespace tsln::ui
{

// Edit masks are kept in the old "mask;save-literals;blank" syntax ("!000-000-0000;1;_") in
// fields and the schema; the line edits need Qt input masks. This translates between them.
class EditMask
{
public:
    explicit EditMask(const QString& oldMask);

    bool isEmpty() const { return m_elements.isEmpty(); }
    // The Qt input mask, with the blank character ("999-999-9999;_").
    QString qtInputMask() const;
    // The value to store for what the edit displays: its data characters (with the literals when
    // the mask saves them); empty when no data character was typed, so "   -   -    " is empty.
    QString valueOf(const QString& displayText) const;

private:
    struct Element {
        QChar qt; // the Qt mask character, or the literal itself
        bool literal;
    };
    QList<Element> m_elements;
    bool m_saveLiterals = true;
    QChar m_blank = QLatin1Char('_');
};

} // namespace tsln::ui
