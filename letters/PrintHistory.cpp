/*
 * Builds a print-history record from a printed queue item, and writes or deletes that record in
 * the database. WritePrintHistory inserts the USERPRINTHIST row and takes its row id as the key.
 * It then inserts one USERPRINTHISTITEM row per owner with the same prepared statement.
 * DeletePrintHistory removes the owner rows before the letter row. Both functions work inside one
 * Transaction that is committed only after every step has run.
 */
#include "letters/PrintHistory.h"

#include "letters/uPrintQueItem.h"
#include "platform/db/Connection.h"
#include "platform/db/FieldValues.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

namespace tsln::letters
{

PrintedLetter PrintedLetterOf(const TPrintQueItem& Item, int UserId, const QDateTime& PrintDate)
{
    PrintedLetter letter;
    letter.UserId = UserId;
    letter.Body = Item.Merged;
    letter.Title = Item.Title;
    letter.ItemType = Item.PrintItemType;
    letter.RcpName = Item.RcpName;
    letter.PrintDate = PrintDate;
    // Owners are copied in the item's order, index 0 first.
    for (int i = 0; i < Item.OwnerCount(); ++i)
        letter.Owners.push_back({ Item.GetOwners(i)->ItemId, Item.GetOwners(i)->ItemType });
    return letter;
}

int WritePrintHistory(tsln::db::Connection& Connection, const PrintedLetter& Letter)
{
    tsln::db::Transaction transaction(Connection);
    tsln::db::Statement insertLetter(Connection,
        QStringLiteral("INSERT INTO USERPRINTHIST (USERID, BODY, TITLE, ITEMTYPE, RCPNAME, PRINTDATE) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    insertLetter.bind(1, Letter.UserId);
    insertLetter.bind(2, Letter.Body); // the letter's bytes as they were merged
    insertLetter.bind(3, Letter.Title);
    insertLetter.bind(4, Letter.ItemType);
    insertLetter.bind(5, Letter.RcpName);
    insertLetter.bind(6, tsln::db::storedDateTime(Letter.PrintDate));
    insertLetter.step();
    // The key is read straight after the letter insert, before any owner insert runs, because
    // lastInsertRowId would then answer that owner row's id.
    const auto histId = static_cast<int>(Connection.lastInsertRowId());

    tsln::db::Statement insertOwner(Connection,
        QStringLiteral(
            "INSERT INTO USERPRINTHISTITEM (USERPRINTHISTID, ITEMID, ITEMTYPE) VALUES (?1, ?2, ?3)"));
    for (const PrintedLetter::Owner& owner : Letter.Owners) {
        // One statement serves every owner, and reset readies it to run again. A letter with no
        // owners writes only its history row.
        insertOwner.reset();
        insertOwner.bind(1, histId);
        insertOwner.bind(2, owner.ItemId);
        insertOwner.bind(3, owner.ItemType);
        insertOwner.step();
    }
    transaction.commit();
    return histId;
}

int DeletePrintHistory(tsln::db::Connection& Connection, int PrintHistId)
{
    tsln::db::Transaction transaction(Connection);
    tsln::db::Statement owners(
        Connection, QStringLiteral("DELETE FROM USERPRINTHISTITEM WHERE USERPRINTHISTID = ?1"));
    owners.bind(1, PrintHistId);
    owners.step();
    tsln::db::Statement letter(
        Connection, QStringLiteral("DELETE FROM USERPRINTHIST WHERE USERPRINTHISTID = ?1"));
    letter.bind(1, PrintHistId);
    letter.step();
    // changes() counts only the last statement, the letter delete. It is 1 when the key existed
    // and 0 when it did not, and the owner rows are not counted.
    const int deleted = Connection.changes();
    transaction.commit();
    return deleted;
}

} // namespace tsln::letters
