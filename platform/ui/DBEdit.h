#pragma once

#include "platform/ui/FieldCheck.h"
#include "platform/ui/FieldDataLink.h"

#include <QLineEdit>

#include <optional>

namespace tsln::ui
{

// A line edit bound to a field. It shows the field's text through the field's edit mask (in the
// old mask syntax, as set when the query opened), puts the data set into Edit when the user types,
// and writes the value to store on leaving the edit, on Enter and before a Post: the mask's data
// characters, and NULL when nothing but the literals is left.
class DBEdit : public QLineEdit, public DataAwareControl
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);

    // Hides QLineEdit's: the edit is read-only when asked to be, and also while its field cannot
    // be changed (no open data set, no such field, a read-only field).
    void setReadOnly(bool readOnly);
    // The value the edit would store now ("" for NULL).
    QString valueToStore() const;
    // Raises FieldInputError when the input holds a control character (a line break, a tab, NUL,
    // ESC, DEL...) or is not in the field's format (a masked value with positions left open, money
    // that is no amount); an empty input passes: whether it is required is checked elsewhere.
    virtual void checkInput() const;

protected:
    // The old-syntax mask in force for the field (the field's own by default).
    virtual QString editMaskFor(const db::Field& field) const;
    virtual QString textOf(const db::Field& field) const;
    virtual void store(db::Field& field, const QString& value) const;

    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Writes pending input on leaving the edit or on Enter; input the field refuses gets a message
    // naming the field, and the focus stays there.
    std::optional<FieldInputError> writePending();
    void reportLater();

    void load(db::Field* field);
    void applyMask(const QString& oldMask, int size);
    void updateReadOnly();
    // The field is a money column: typed amounts go through the money rules.
    bool holdsMoney() const;

    QString m_oldMask;
    bool m_readOnlyWanted = false;
};

} // namespace tsln::ui
