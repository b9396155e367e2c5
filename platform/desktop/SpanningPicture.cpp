/*
 * Builds one bounding-box picture from per-monitor BMPs. The whole Bitmap24 is sized by
 * desktopSize of the monitors. Each monitor's file is read row by row through a scaler sized to
 * its inDesktop rectangle, and PartSink copies each scaled row into place. Only then is the whole
 * picture written.
 */
#include "SpanningPicture.h"

#include "image/Bitmap24.h"
#include "image/BmpReader.h"
#include "image/BmpWriter.h"

#include <cstring>

namespace kelvanor {
namespace {

// The rows of one monitor's part, into the whole picture.
class PartSink : public RowSink {
public:
    PartSink(Bitmap24& whole, const QRect& part) : whole_(whole), part_(part) {}
    void putRow(int y, const std::uint8_t* bgr) override
    {
        // Three bytes per BGR pixel: a part at x = 1920 starts at byte 5760 of the row, offset
        // down by the part's y.
        std::memcpy(whole_.row(part_.y() + y) + std::size_t(part_.x()) * 3, bgr, std::size_t(part_.width()) * 3);
    }

private:
    Bitmap24& whole_;
    QRect part_;
};

} // namespace

void writeSpanningPicture(const std::vector<MonitorPicture>& pictures, const std::string& path)
{
    std::vector<Monitor> monitors;
    for (const MonitorPicture& picture : pictures)
        monitors.push_back(picture.monitor);
    const QSize size = desktopSize(monitors);
    Bitmap24 whole(size.width(), size.height());
    for (const MonitorPicture& picture : pictures) {
        BmpReader reader(picture.path);
        PartSink part(whole, picture.monitor.inDesktop);
        // Its own size unless the spanning picture has a larger scale.
        const std::unique_ptr<RowScaler> scaler =
            makeScaler({reader.width(), reader.height(), reader.rowOrder()}, part, picture.monitor.inDesktop.width(),
                       picture.monitor.inDesktop.height(), Stretch::Plain);
        reader.readRows(*scaler);
    }
    writeBmp(path, whole);
}

} // namespace kelvanor
