/*
 * Loads a form's texts from the DOCUMENT table and answers lookups by kind and key. The list's
 * constructor reads every row whose TYPE is the form name and whose SUBSECTIONID is 99, making one
 * TDBMessage per row. It also keeps a default message that GetMessage fills in whenever a lookup
 * finds nothing, so callers always get text to show. ShowHelp uses this to load a help body as
 * rich text.
 */
#include "core/forms/uDBMessages.h"

#include "core/data/uData.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/rtf/LoadRichText.h"

#include <QTextCursor>
#include <QTextEdit>

TDBMessage::TDBMessage(tsln::db::Query& DataSet)
{
    // Raised before any field is read, naming the data set.
    if (!DataSet.Active())
        throw tsln::db::DbError(QStringLiteral("Error While Loading DBMessage: ") + DataSet.Name()
            + QStringLiteral(" Not Active"));
    DocumentId = int(DataSet.FieldByName(QStringLiteral("DOCUMENTID"))->AsInteger());
    NavType = DataSet.FieldByName(QStringLiteral("NAVTYPE"))->AsString();
    Title = DataSet.FieldByName(QStringLiteral("TITLE"))->AsString();
    Summary = DataSet.FieldByName(QStringLiteral("SUMMARY"))->AsString();
    Body = DataSet.FieldByName(QStringLiteral("BODY"))->AsString();
}

// For example, "TfrmClients" is looked up as "frmClients"; a name without a leading T is kept as
// it is.
TDBMessageList::TDBMessageList(const QString& ClassName)
    : m_formName(ClassName.startsWith(QLatin1Char('T')) ? ClassName.mid(1) : ClassName)
{
    try {
        Load();
    } catch (...) {
        // The list keeps what it read; a missing text is answered by the default message.
    }
    // Load creates the default message only after every row is read, and ClearMessages drops it
    // first, so a failed read leaves it unset here.
    if (!m_defaultMessage)
        m_defaultMessage = std::make_unique<TDBMessage>();
}

void TDBMessageList::Load()
{
    ClearMessages();
    auto query = NewTempQuery();
    query->SetSQL({ QStringLiteral("SELECT * FROM DOCUMENT WHERE TYPE = :FORMNAME AND SUBSECTIONID = 99") });
    query->ParamByName(QStringLiteral("FORMNAME"))->SetAsString(m_formName);
    query->Open();
    for (query->First(); !query->Eof(); query->Next())
        m_items.push_back(std::make_unique<TDBMessage>(*query));
    m_defaultMessage = std::make_unique<TDBMessage>();
}

void TDBMessageList::ClearMessages()
{
    m_items.clear();
    m_defaultMessage.reset();
}

const TDBMessage* TDBMessageList::FindMessage(const QString& NavType, const QString& Title) const
{
    for (const auto& item : m_items) {
        if (item->NavType == NavType && item->Title == Title)
            return item.get();
    }
    return nullptr;
}

const TDBMessage* TDBMessageList::GetMessage(
    const QString& NavType, const QString& Title, const QString& AltTitle)
{
    const TDBMessage* message = FindMessage(NavType, Title);
    // The alternative key is tried only when the first one has no text.
    if (!message && !AltTitle.isEmpty())
        message = FindMessage(NavType, AltTitle);
    if (message)
        return message;

    const QString named = AltTitle.isEmpty() ? Title : Title + QStringLiteral(" or ") + AltTitle;
    // The shared default is rewritten on each miss, so a pointer returned by an earlier miss now
    // shows the newest missing item's text.
    m_defaultMessage->Body = QStringLiteral("The ") + NavType + QStringLiteral(" for Form ") + m_formName
        + QStringLiteral(" Item \"") + named + QStringLiteral("\" Doesn't Exist in the Document table.");
    return m_defaultMessage.get();
}

void TDBMessageList::ShowHelp(QTextEdit* RichEdit, const QString& Title)
{
    tsln::rtf::loadRichText(RichEdit, GetMessage(QStringLiteral("HELP"), Title)->Body.toUtf8());
    QTextCursor cursor = RichEdit->textCursor();
    cursor.setPosition(0);
    RichEdit->setTextCursor(cursor);
}
