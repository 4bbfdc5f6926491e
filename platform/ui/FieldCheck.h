#pragma once

#include <QPointer>
#include <QString>

#include <stdexcept>

class QWidget;

namespace tsln::db
{
class DataSource;
}

namespace tsln::ui
{

// Input the user has to correct in one field: a mistyped date, an incomplete masked value. The
// message names the field and never quotes what was typed; it is shown as a plain warning and the
// field gets the focus back. It is never an error report.
class FieldInputError : public std::runtime_error
{
public:
    FieldInputError(QWidget* input, const QString& message);

    QWidget* input() const { return m_input.data(); }
    QString message() const { return QString::fromUtf8(what()); }

private:
    QPointer<QWidget> m_input;
};

// The name the user sees for an input: its label's text (the label whose buddy it is) without the
// mnemonic, the required mark and a colon; else its accessible name; else the field it shows.
QString fieldCaption(const QWidget* input);

// Shows the error's message as a warning and puts the focus back into its field, bringing the tab
// page that holds the field to the front first.
void showFieldError(const FieldInputError& error, QWidget* parent = nullptr);

// Puts the focus into input, showing the tab pages around it, and selects its text.
void focusField(QWidget* input);

// Checks the format of every editor under root that is bound to source (a masked value must be
// complete, a date must be a date); raises FieldInputError for the first one in tab order that is not.
void checkBoundInputs(QWidget* root, const db::DataSource* source);

} // namespace tsln::ui
