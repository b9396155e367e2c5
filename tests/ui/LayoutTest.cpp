// Every caption fits its control once the designed layout is scaled to the
// font, for the fonts and sizes of common desktops and screen scalings.

#include "WindowTestSupport.h"

#include "FormatEdit.h"
#include "Label3D.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPushButton>
#include <QStyle>

namespace kelvanor::test {
namespace {

// What a label's caption needs inside its border and margins.
void expectFits(TLabel3D* label, const QString& caption)
{
    SCOPED_TRACE(label->objectName().toStdString());
    label->SetCaption(caption);
    const int border = label->BorderStyle() == sbsNone ? 0 : 4;
    const int width = label->width() - border - 2 * label->TextOffsetHorz();
    QSize needed;
    if (label->WordWrap()) {
        needed = QFontMetrics(label->DrawFont()).boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, caption).size();
    } else {
        TRect extent{0, 0, 0, 0};
        label->DrawLabelText(extent, DT_CALCRECT | DT_EXPANDTABS);
        needed = QSize(extent.Right, extent.Bottom);
    }
    EXPECT_LE(needed.width(), width) << caption.toStdString();
    EXPECT_LE(needed.height(), label->height() - border) << caption.toStdString();
}

void expectFits(QAbstractButton* button)
{
    SCOPED_TRACE(button->objectName().toStdString());
    EXPECT_LE(button->sizeHint().width(), button->width());
    EXPECT_LE(button->fontMetrics().height(), button->height());
}

void expectFits(QLineEdit* edit, const QString& text)
{
    SCOPED_TRACE(edit->objectName().toStdString());
    // The frame and the text margins of a line edit.
    const int frame = 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(text) + frame, edit->width());
    EXPECT_LE(edit->fontMetrics().height() + frame, edit->height());
}

TEST(Layout, EveryCaptionFitsAtTheScaledLayout)
{
    const QFont original = QApplication::font();
    struct Case {
        const char* family;
        int pixels; // 12 pixels: 9 points at 100 %; 24: at 200 %
    };
    const Case cases[] = {{"DejaVu Sans", 11}, {"DejaVu Sans", 12}, {"DejaVu Sans", 13}, {"DejaVu Sans", 15},
                          {"DejaVu Sans", 18}, {"DejaVu Sans", 24}, {"DejaVu Serif", 13},
                          {"DejaVu Sans Condensed", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.pixels) + " px");
        QFont font{QString::fromLatin1(c.family)};
        font.setPixelSize(c.pixels);
        QApplication::setFont(font);
        {
            WindowFolders folders;
            folders.writeSettings();
            RecordingInstaller installer;
            TA_Main window(installer, folders.startup());
            auto label = [&](const char* name) { return window.findChild<TLabel3D*>(QLatin1String(name)); };
            for (const char* name : {"L_Info", "L_Endung", "L_Verz", "L_Intervall"})
                expectFits(label(name), label(name)->Caption());
            expectFits(label("Anzahl"), QStringLiteral("Anzahl Bilder: 1000000"));
            for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
                if (qobject_cast<QCheckBox*>(b) || qobject_cast<QPushButton*>(b))
                    expectFits(b);
            expectFits(window.findChild<QLineEdit*>(QStringLiteral("Interval")), QStringLiteral("1440"));
            expectFits(window.findChild<QLineEdit*>(QStringLiteral("Endung")), QStringLiteral("xls"));
            auto* info = window.findChild<TPreview*>()->findChild<TLabel3D*>(QStringLiteral("Info"));
            expectFits(info, QStringLiteral("Breite x Höhe: 65535 x 65535"));
        }
        QApplication::setFont(original);
    }
}

// Scaled by the line height alone, widened only where captions need it: with
// Debian's default font (DejaVu Sans 9 points, 12 pixels at 100 %) and the
// others, the window stays within about a fifth of the designed 692 pixels
// scaled by the line height.
TEST(Layout, NoWiderThanItsCaptionsNeed)
{
    const QFont original = QApplication::font();
    for (const int pixels : {11, 12, 13, 15, 18, 24}) {
        SCOPED_TRACE(std::to_string(pixels) + " px");
        QFont font{QStringLiteral("DejaVu Sans")};
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        {
            WindowFolders folders;
            folders.writeSettings();
            RecordingInstaller installer;
            TA_Main window(installer, folders.startup());
            const double lines = std::max(1.0, QFontMetricsF(font).height() / 13.0);
            EXPECT_LE(window.width(), 1.2 * 692 * lines);
            EXPECT_LE(window.height(), 185 * lines + 1);
        }
        QApplication::setFont(original);
    }
}

} // namespace
} // namespace kelvanor::test
