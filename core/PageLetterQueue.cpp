/*
 * Keeps one program-wide queue maker, set by the letters part, and builds each queue through it;
 * asking before a maker exists raises.
 */
#include "core/PageLetterQueue.h"

#include <stdexcept>

namespace
{
PageLetterQueueMaker& maker()
{
    static PageLetterQueueMaker instance;
    return instance;
}
} // namespace

void SetPageLetterQueueMaker(PageLetterQueueMaker Maker)
{
    maker() = std::move(Maker);
}

std::unique_ptr<TPageLetterQueue> CreatePageLetterQueue(QWidget* Page)
{
    if (!maker())
        throw std::runtime_error("Letters cannot be printed here: the print queue is not available.");
    return maker()(Page);
}
