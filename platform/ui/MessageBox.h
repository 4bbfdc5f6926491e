#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tsln::ui
{

// The program's message dialogs: warning with OK for refused input, confirmation with Yes/No for
// deletes and questions, error with OK for failures, information with OK for notices. Texts are
// always shown as plain text: some of them come from the database or a server.
enum class MessageKind { Warning, Confirmation, Error, Information };
enum class Answer { Ok, Yes, No, Cancel };

void showWarning(const QString& text, QWidget* parent = nullptr);
void showError(const QString& text, QWidget* parent = nullptr);
void showInformation(const QString& text, QWidget* parent = nullptr);
bool confirm(const QString& text, QWidget* parent = nullptr); // true on Yes
// A Yes/No question with the warning icon, for answers that risk something; true on Yes.
bool confirmWarning(const QString& text, QWidget* parent = nullptr);
// A Yes/No/Cancel question.
Answer askYesNoCancel(const QString& text, QWidget* parent = nullptr);

// Tests answer message boxes without showing them: every box shown is recorded and, while an
// answerer is set, the answerer decides instead of the user.
struct ShownMessage {
    MessageKind kind;
    QString text;
};
using MessageAnswerer = std::function<Answer(const ShownMessage&)>;
void setMessageAnswerer(MessageAnswerer answerer);

} // namespace tsln::ui
