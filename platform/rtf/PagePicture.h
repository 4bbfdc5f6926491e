#pragma once

#include <QPicture>

namespace tsln::rtf
{

// A recorded page that reports the printer's resolution. Text laid out for the printer is
// recorded with the printer's font metrics, so the preview replays exactly what prints.
class PagePicture : public QPicture
{
public:
    explicit PagePicture(int dpi = 1200);

    int dpi() const { return m_dpi; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_dpi;
};

} // namespace tsln::rtf
