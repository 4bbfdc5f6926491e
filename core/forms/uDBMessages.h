#pragma once

#include <QString>

#include <memory>
#include <vector>

class QTextEdit;

namespace tsln::db
{
class Query;
}

// One of a form's texts: a DOCUMENT row of the form with SUBSECTIONID 99.
struct TDBMessage {
    TDBMessage() = default;
    // Reads the current row; a closed data set is an error.
    explicit TDBMessage(tsln::db::Query& DataSet);

    int DocumentId = 0;
    QString NavType; // "MSG" or "HELP"
    QString Title; // the key within the form and kind
    QString Summary;
    QString Body;
};

// The texts of one form, read once when the list is made.
class TDBMessageList
{
public:
    // The rows are stored under the class name without a leading "T".
    explicit TDBMessageList(const QString& ClassName);

    void Load();
    void ClearMessages();

    int Count() const { return int(m_items.size()); }
    const TDBMessage& Items(int index) const { return *m_items.at(size_t(index)); }
    QString FormName() const { return m_formName; }

    // nullptr when the form has no such text; kind and key must match exactly.
    const TDBMessage* FindMessage(const QString& NavType, const QString& Title) const;
    // Never null: a missing text answers a default message whose Body says what is missing.
    const TDBMessage* GetMessage(
        const QString& NavType, const QString& Title, const QString& AltTitle = QString());
    // Shows the help text in a rich-text view with the caret at the start.
    void ShowHelp(QTextEdit* RichEdit, const QString& Title);

private:
    QString m_formName;
    std::vector<std::unique_ptr<TDBMessage>> m_items;
    std::unique_ptr<TDBMessage> m_defaultMessage;
};
