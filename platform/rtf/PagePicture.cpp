/*
 * A `QPicture` that reports its given dpi as both logical and physical resolution; every other
 * metric is `QPicture`'s own.
 */
#include "platform/rtf/PagePicture.h"

namespace tsln::rtf
{

PagePicture::PagePicture(int dpi)
    : m_dpi(dpi)
{
}

int PagePicture::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    default:
        return QPicture::metric(metric);
    }
}

} // namespace tsln::rtf
