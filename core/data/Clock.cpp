/*
 * Serves now and today from a replaceable source; an empty source falls back to the system clock.
 */
#include "core/data/Clock.h"

namespace Clock
{
namespace
{
Source& source()
{
    static Source current;
    return current;
}
} // namespace

QDateTime now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void set(Source newSource)
{
    source() = std::move(newSource);
}

} // namespace Clock
