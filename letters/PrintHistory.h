#pragma once

// The print history's rows: a printed letter (USERPRINTHIST, with the merged RTF as bytes) and
// the records it was printed for (USERPRINTHISTITEM). A letter and its owner rows are written,
// and deleted, together or not at all.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

class TPrintQueItem;

namespace tsln::db
{
class Connection;
}

namespace tsln::letters
{

struct PrintedLetter {
    int UserId = 0;
    QByteArray Body;
    QString Title;
    QString ItemType;
    QString RcpName;
    QDateTime PrintDate;
    struct Owner {
        int ItemId = 0;
        QString ItemType;
    };
    std::vector<Owner> Owners;
};

// The item as printed now for the user, its owners in order.
PrintedLetter PrintedLetterOf(const TPrintQueItem& Item, int UserId, const QDateTime& PrintDate);

// Writes the letter's history row and its owner rows in one transaction and answers the new key;
// raises (having written nothing) when any row fails.
int WritePrintHistory(tsln::db::Connection& Connection, const PrintedLetter& Letter);

// Deletes a history row with its owner rows in one transaction; answers the history rows deleted.
int DeletePrintHistory(tsln::db::Connection& Connection, int PrintHistId);

} // namespace tsln::letters
