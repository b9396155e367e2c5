// Renders the controls in their main states into PNG files for a look by eye:
// controls_gallery [folder] writes controls-labels.png, controls-edits.png
// and controls-updown.png (default folder /tmp).

#include "FormatEdit.h"
#include "Label3D.h"
#include "UpDownEx.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>
#include <QTest>

using namespace kelvanor;

namespace {

TLabel3D* AddLabel(QWidget* parent, const QString& caption, QRect geometry)
{
    auto* label = new TLabel3D(parent);
    label->SetAutoSize(false);
    label->setGeometry(geometry);
    label->SetCaption(caption);
    return label;
}

void ShowWindow(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not shown");
}

void Save(QWidget& window, const QString& folder, const char* name)
{
    ShowWindow(window);
    QCoreApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + QLatin1String(name));
}

void Labels(const QString& folder)
{
    QWidget window;
    window.resize(520, 330);
    const char* borders[] = {"sbsNone", "sbsSingle", "sbsFlat", "sbsLowered", "sbsRaised", "sbsFrame", "sbsInFrame", "sbsBorder"};
    for (int i = 0; i < 8; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(borders[i]), QRect(8 + (i % 4) * 126, 8 + (i / 4) * 30, 118, 24));
        label->SetBorderStyle(TLabelBorderStyle(i));
        label->SetLayout(tlCenter);
        label->SetTextOffsetHorz(2);
    }
    const char* styles[] = {"taNone", "taShadow", "taOuter", "taInner"};
    for (int i = 0; i < 4; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(styles[i]), QRect(8 + i * 126, 72, 118, 34));
        QFont font = label->font();
        font.setPointSize(16);
        font.setBold(true);
        label->setFont(font);
        label->SetTextStyle(TTextStyle(i));
        label->SetTextShadowWidth(3);
        label->SetTextShadowColor(clBtnShadow);
        label->SetColor(clBtnFace);
    }
    TLabel3D* single = AddLabel(&window, QStringLiteral("Schatten einzeln"), QRect(8, 112, 118, 34));
    single->SetTextStyle(taShadow);
    single->SetTextShadowFill(false);
    single->SetTextShadowWidth(3);
    TLabel3D* disabled = AddLabel(&window, QStringLiteral("Gesperrt"), QRect(134, 112, 118, 34));
    disabled->SetTextStyle(taShadow);
    disabled->setEnabled(false);
    TLabel3D* rough = AddLabel(&window, QStringLiteral("ohne Glättung"), QRect(260, 112, 118, 34));
    rough->SetTextAntialiased(false);
    TLabel3D* accel = AddLabel(&window, QStringLiteral("&Intervall && mehr"), QRect(386, 112, 118, 34));
    accel->SetBorderStyle(sbsLowered);

    const char* layouts[] = {"tlTop", "tlCenter", "tlBottom"};
    for (int i = 0; i < 3; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(layouts[i]), QRect(8 + i * 126, 152, 118, 50));
        label->SetLayout(TTextLayout(i));
        label->SetBorderStyle(sbsSingle);
    }
    TLabel3D* scaled = AddLabel(&window, QStringLiteral("Skaliert"), QRect(386, 152, 118, 50));
    scaled->SetTextScale(true);
    scaled->SetBorderStyle(sbsFrame);

    TLabel3D* info = AddLabel(&window, QStringLiteral("0 = kein, 1-5= Tage, >5 = Zeitintervall in Minunten"), QRect(8, 210, 210, 31));
    info->SetTransparent(true);
    info->SetWordWrap(true);
    info->SetBorderStyle(sbsSingle);
    TLabel3D* lines = AddLabel(&window, QString(), QRect(226, 210, 150, 50));
    lines->SetText({QStringLiteral("Zeile eins"), QStringLiteral("Zeile zwei"), QStringLiteral("Zeile drei")});
    lines->SetBorderStyle(sbsInFrame);
    TLabel3D* size = AddLabel(&window, QStringLiteral("1920 x 1200 Pixel"), QRect(8, 270, 320, 21));
    size->SetBorderStyle(sbsBorder);
    size->SetTextOffsetHorz(5);
    auto* fitted = new TLabel3D(&window);
    fitted->move(386, 210);
    fitted->SetBorderStyle(sbsRaised);
    fitted->SetTextStyle(taOuter);
    fitted->SetCaption(QStringLiteral("AutoSize"));
    Save(window, folder, "controls-labels.png");
}

void Edits(const QString& folder)
{
    QWidget window;
    window.resize(300, 160);
    auto* left = new TFormatEdit(&window);
    left->setGeometry(8, 8, 250, 21);
    left->SetText(QStringLiteral("/home/anna/Bilder/"));
    auto* center = new TFormatEdit(&window);
    center->setGeometry(8, 36, 120, 21);
    center->SetAlignment(taCenter);
    center->SetText(QStringLiteral("xls"));
    auto* right = new TFormatEdit(&window);
    right->setGeometry(136, 36, 120, 21);
    right->SetAlignment(taRightJustify);
    right->SetText(QStringLiteral("rechts"));
    auto* number = new TIntEdit(&window);
    number->setGeometry(8, 64, 59, 21);
    number->SetValue(1440);
    auto* disabled = new TIntEdit(&window);
    disabled->setGeometry(75, 64, 59, 21);
    disabled->SetValue(-42);
    disabled->setEnabled(false);
    auto* focused = new TIntEdit(&window);
    focused->setGeometry(142, 64, 59, 21);
    focused->SetValue(360);
    ShowWindow(window);
    focused->setFocus(Qt::TabFocusReason);
    Save(window, folder, "controls-edits.png");
}

void UpDowns(const QString& folder)
{
    QWidget window;
    window.resize(260, 110);
    auto* interval = new TIntEdit(&window);
    interval->setGeometry(8, 8, 37, 21);
    auto* upDown = new TUpDownEx(&window);
    upDown->setGeometry(45, 8, 16, 21);
    upDown->SetMax(1440);
    upDown->SetAssociate(interval);
    upDown->SetPosition(1440);

    auto* wide = new TIntEdit(&window);
    wide->setGeometry(100, 8, 80, 21);
    auto* leftUpDown = new TUpDownEx(&window);
    leftUpDown->setGeometry(0, 0, 16, 21);
    leftUpDown->SetAlignButton(udLeft);
    leftUpDown->SetMax(30000);
    leftUpDown->SetAssociate(wide);
    leftUpDown->SetPosition(12345);

    auto* horizontal = new TUpDownEx(&window);
    horizontal->setGeometry(8, 50, 16, 24);
    horizontal->SetOrientation(udHorizontal);
    auto* disabled = new TUpDownEx(&window);
    disabled->setGeometry(60, 50, 16, 24);
    disabled->setEnabled(false);
    auto* pressed = new TUpDownEx(&window);
    pressed->setGeometry(100, 50, 16, 24);
    ShowWindow(window);
    QWidget* arrows = pressed->findChild<UpDownControl*>();
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(8, 4));
    Save(window, folder, "controls-updown.png");
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(8, 4));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    SetBeepHook([] {});
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    Labels(folder);
    Edits(folder);
    UpDowns(folder);
    return 0;
}
