#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The print queue a wizard shows on its last page. The wizards live in the records part, the
// queue in the letters part, which records does not link: the letters part sets the maker once
// (RegisterLetterForms) and the wizards ask for a queue through it.

// One letter for the queue: the letter, the filter of its merge data set, the recipient shown,
// and the records it is printed for ("BUREAU", "POSACCT", "CREDITOR", ... with their keys; a
// positive account is marked printed once its letter is printed).
struct TLetterRequest {
    struct TOwner {
        int ItemId = 0;
        QString ItemType;
    };
    int LetterId = 0;
    QString Where;
    QString RcpName;
    QList<TOwner> Owners;
};

// A print queue placed on a page, without border or Close button; freed with its owner.
class TPageLetterQueue
{
public:
    virtual ~TPageLetterQueue() = default;
    // Lists these letters, replacing (and freeing) those listed before.
    virtual void Load(const QList<TLetterRequest>& Letters) = 0;
    // The queue's form, a child of the page.
    virtual QWidget* Form() const = 0;
};

using PageLetterQueueMaker = std::function<std::unique_ptr<TPageLetterQueue>(QWidget* Page)>;
void SetPageLetterQueueMaker(PageLetterQueueMaker Maker);
// A queue on Page; raises when no maker is set (the program runs without its letters).
std::unique_ptr<TPageLetterQueue> CreatePageLetterQueue(QWidget* Page);
