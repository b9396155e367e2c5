// Renders the controls into PNG files for a look by eye, in a light and a
// dark palette: controls_gallery [folder] writes, for PALETTE light and dark,
//   labels-PALETTE.png   every border style and text effect of the 3D label,
//                        each row beside classic 3D controls of the same face
//                        (Qt's Windows style, whose bevels are the classic ones)
//   labels-PALETTE-x3.png the same, three times enlarged pixel for pixel
//   edits-PALETTE.png, updown-PALETTE.png  the edits and the up-down
// (default folder /tmp). tests/controls/pictures.sh builds and runs it.

#include "FormatEdit.h"
#include "Label3D.h"
#include "UpDownEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace kelvanor;

namespace {

// name becomes part of each file name, as in "labels-dark". palette is given to every window drawn
// for this sheet.
struct Sheet {
    const char* name;
    QPalette palette;
};

// A dark desktop palette of the usual kind: its 3D roles are whatever the
// theme made of them; the label must not depend on their order.
QPalette DarkPalette()
{
    // Qt builds the light, mid, dark and shadow roles from the button colour given here. Only the
    // text and base colours below are set by hand, so the 3D roles are whatever Qt's derivation
    // makes of this face.
    QPalette palette(QColor(0x31, 0x36, 0x3B), QColor(0x2A, 0x2E, 0x32));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, QColor(0xFC, 0xFC, 0xFC));
        palette.setColor(group, QPalette::Text, QColor(0xFC, 0xFC, 0xFC));
        palette.setColor(group, QPalette::ButtonText, QColor(0xFC, 0xFC, 0xFC));
        palette.setColor(group, QPalette::Base, QColor(0x1B, 0x1E, 0x20));
    }
    // The disabled group is set on its own, with dimmed text and the same base colour as the
    // enabled groups.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6E, 0x71, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6E, 0x71, 0x75));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x1B, 0x1E, 0x20));
    return palette;
}

QStyle& ClassicStyle()
{
    // A single style object serves every classic widget and lives until the program exits, because
    // setStyle does not take ownership of the style it is given.
    static const std::unique_ptr<QStyle> style(QStyleFactory::create(QStringLiteral("Windows")));
    return *style;
}

// Classic 3D roles around the given face: white highlight over a light face,
// black dark shadow, as Qt derives them for its Windows style.
QPalette ClassicPalette(const QPalette& sheet)
{
    // The sheet's window colour is used for both button and window, so Qt derives the classic
    // bevels around the same face the labels are drawn on. Only the text colours are copied from
    // the sheet.
    QPalette palette(sheet.color(QPalette::Window), sheet.color(QPalette::Window));
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, sheet.color(QPalette::WindowText));
        palette.setColor(group, QPalette::ButtonText, sheet.color(QPalette::WindowText));
    }
    return palette;
}

// The label is owned by its parent. Auto size is turned off so that the given geometry holds, the
// text is centred, and it is shifted 2 pixels horizontally.
TLabel3D* AddLabel(QWidget* parent, const QString& caption, QRect geometry)
{
    auto* label = new TLabel3D(parent);
    label->SetAutoSize(false);
    label->setGeometry(geometry);
    label->SetCaption(caption);
    label->SetLayout(tlCenter);
    label->SetTextOffsetHorz(2);
    return label;
}

// A 7-point caption placed at the given point, with its size left to QLabel.
void AddCaption(QWidget* parent, const QString& text, QPoint at)
{
    auto* label = new QLabel(text, parent);
    label->move(at);
    QFont font = label->font();
    font.setPointSize(7);
    label->setFont(font);
}

// A classic frame drawn by the Windows style; lineWidth and midLineWidth as QFrame takes them.
void AddClassicFrame(QWidget* parent, int shape, int shadow, int lineWidth, int midLineWidth, const QString& text,
                     QRect geometry)
{
    // A QLabel is a QFrame, so it can show both the frame and its text. Auto fill makes the
    // classic palette's window colour paint the background. The shape and shadow are combined into
    // one frame style, and an indent of 3 keeps the text clear of the edge.
    auto* frame = new QLabel(text, parent);
    frame->setStyle(&ClassicStyle());
    frame->setPalette(ClassicPalette(parent->palette()));
    frame->setAutoFillBackground(true);
    frame->setFrameStyle(shape | shadow);
    frame->setLineWidth(lineWidth);
    frame->setMidLineWidth(midLineWidth);
    frame->setIndent(3);
    frame->setGeometry(geometry);
}

void ShowWindow(QWidget& window)
{
    window.show();
    window.activateWindow();
    // A failed wait only warns, so the picture is still saved, even if it may show the window
    // inactive.
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not shown");
}

void Save(QWidget& window, const QString& folder, const QString& name, bool enlarged = false)
{
    ShowWindow(window);
    // Pending paint and layout events run before the grab, so the image shows the finished state.
    QCoreApplication::processEvents();
    const QImage image = window.grab().toImage();
    image.save(folder + QLatin1Char('/') + name + QLatin1String(".png"));
    // FastTransformation copies pixels without smoothing, so each pixel becomes a 3 by 3 block. A
    // 640 by 420 window becomes 1920 by 1260.
    if (enlarged)
        image.scaled(image.size() * 3, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(folder + QLatin1Char('/') + name + QLatin1String("-x3.png"));
}

void Labels(const Sheet& sheet, const QString& folder)
{
    QWidget window;
    window.setPalette(sheet.palette);
    window.setAutoFillBackground(true);
    window.resize(640, 420);
    // Each cell is 118 pixels wide, so a column step of 126 leaves an 8-pixel gap.
    const int column = 126;

    // The borders, each above its classic counterpart.
    AddCaption(&window, QStringLiteral("TLabel3D borders; below each, the classic 3D frame of the same edge"), QPoint(8, 2));
    // The names are turned into TLabelBorderStyle(i), so their order here must match the order of
    // that enumeration.
    const char* borders[] = {"sbsNone", "sbsSingle", "sbsFlat", "sbsLowered", "sbsRaised", "sbsFrame", "sbsInFrame", "sbsBorder"};
    for (int i = 0; i < 8; ++i) {
        // Four cells per row, with rows 64 pixels apart. For example, i = 5 gives column 1 and row
        // 1, so x = 8 + 126 = 134 and y = 18 + 64 = 82.
        const QRect cell(8 + (i % 4) * column, 18 + (i / 4) * 64, 118, 26);
        AddLabel(&window, QLatin1String(borders[i]), cell)->SetBorderStyle(TLabelBorderStyle(i));
    }
    const QRect below(0, 30, 118, 26);
    // at(i) is the same cell moved 30 pixels down, directly under the label. at(5) starts at (134,
    // 112).
    const auto at = [&](int i) { return QRect(8 + (i % 4) * column, 18 + (i / 4) * 64, 118, 26).translated(below.topLeft()); };
    // Cells 0 and 2 get no classic frame. Cell 0 holds the classic button instead, and cell 2
    // stays empty.
    AddClassicFrame(&window, QFrame::Box, QFrame::Plain, 1, 0, QStringLiteral("Box, plain"), at(1));
    AddClassicFrame(&window, QFrame::Panel, QFrame::Sunken, 1, 0, QStringLiteral("Panel, sunken 1"), at(3));
    AddClassicFrame(&window, QFrame::Panel, QFrame::Raised, 1, 0, QStringLiteral("Panel, raised 1"), at(4));
    AddClassicFrame(&window, QFrame::Box, QFrame::Raised, 1, 0, QStringLiteral("Box, raised"), at(5));
    AddClassicFrame(&window, QFrame::Box, QFrame::Sunken, 1, 0, QStringLiteral("Box, sunken"), at(6));
    AddClassicFrame(&window, QFrame::WinPanel, QFrame::Sunken, 2, 0, QStringLiteral("WinPanel, sunken"), at(7));
    auto* button = new QPushButton(QStringLiteral("Schaltfläche"), &window);
    button->setStyle(&ClassicStyle());
    button->setPalette(ClassicPalette(sheet.palette));
    button->setGeometry(at(0));

    // The effects, on the window's face and on the button face.
    AddCaption(&window, QStringLiteral("Text effects; the last row disabled, beside classic disabled text"), QPoint(8, 150));
    const char* styles[] = {"taNone", "taShadow", "taOuter", "taInner"};
    // TTextStyle(i) follows the order of styles, so the names and the enumeration must stay
    // aligned. Each label uses a 15-point bold font and a 3-pixel shadow in clBtnShadow.
    for (int i = 0; i < 4; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(styles[i]), QRect(8 + i * column, 166, 118, 34));
        QFont font = label->font();
        font.setPointSize(15);
        font.setBold(true);
        label->setFont(font);
        label->SetTextStyle(TTextStyle(i));
        label->SetTextShadowWidth(3);
        label->SetTextShadowColor(clBtnShadow);
    }
    // A second row at normal size, with each label filled with clBtnFace so the effects appear on
    // the button face.
    for (int i = 0; i < 4; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(styles[i]) + QLatin1String(" klein"), QRect(8 + i * column, 204, 118, 22));
        label->SetTextStyle(TTextStyle(i));
        label->SetColor(clBtnFace);
    }
    // Three shadow variants side by side: one unfilled, one 2 pixels wide, and one without
    // antialiasing.
    TLabel3D* single = AddLabel(&window, QStringLiteral("Schatten einzeln"), QRect(8, 230, 118, 30));
    single->SetTextStyle(taShadow);
    single->SetTextShadowFill(false);
    single->SetTextShadowWidth(3);
    TLabel3D* wide = AddLabel(&window, QStringLiteral("Schatten 2, grau"), QRect(8 + column, 230, 118, 30));
    wide->SetTextStyle(taShadow);
    wide->SetTextShadowWidth(2);
    TLabel3D* rough = AddLabel(&window, QStringLiteral("ohne Glättung"), QRect(8 + 2 * column, 230, 118, 30));
    rough->SetTextAntialiased(false);
    // The caption holds an ampersand marker and a doubled ampersand, so the picture shows how the
    // label draws both.
    TLabel3D* accel = AddLabel(&window, QStringLiteral("&Intervall && mehr"), QRect(8 + 3 * column, 230, 118, 30));
    accel->SetBorderStyle(sbsLowered);

    // Disabled: the embossed text whatever the effect, with and without a border.
    const TTextStyle disabledStyles[] = {taNone, taShadow, taOuter};
    // Only the third disabled label gets a border. The checkbox at x = 8 + 3 * 126 shows the
    // classic disabled text beside them.
    for (int i = 0; i < 3; ++i) {
        TLabel3D* label = AddLabel(&window, QStringLiteral("Gesperrt"), QRect(8 + i * column, 266, 118, 26));
        label->SetTextStyle(disabledStyles[i]);
        label->SetBorderStyle(i == 2 ? sbsBorder : sbsNone);
        label->setEnabled(false);
    }
    TLabel3D* disabledBig = AddLabel(&window, QStringLiteral("Gesperrt"), QRect(8, 296, 118, 34));
    QFont big = disabledBig->font();
    big.setPointSize(16);
    big.setBold(true);
    disabledBig->setFont(big);
    disabledBig->setEnabled(false);
    auto* classicDisabled = new QCheckBox(QStringLiteral("Gesperrt (klassisch)"), &window);
    classicDisabled->setStyle(&ClassicStyle());
    classicDisabled->setPalette(ClassicPalette(sheet.palette));
    classicDisabled->setGeometry(8 + 3 * column, 266, 150, 26);
    classicDisabled->setEnabled(false);

    // Sizes and placements that the windows use.
    const char* layouts[] = {"tlTop", "tlCenter", "tlBottom"};
    // The layouts fill columns 1 to 3 beside the large disabled label. At 40 pixels high, a
    // bordered label shows top, centre and bottom placement clearly apart. TTextLayout(i) follows
    // the order of layouts.
    for (int i = 0; i < 3; ++i) {
        TLabel3D* label = AddLabel(&window, QLatin1String(layouts[i]), QRect(8 + (i + 1) * column, 296, 118, 40));
        label->SetLayout(TTextLayout(i));
        label->SetBorderStyle(sbsSingle);
    }
    // A transparent label with word wrap, aligned to the top, where the text is long enough to
    // need two lines at 210 pixels.
    TLabel3D* info = AddLabel(&window, QStringLiteral("0 = kein, 1-5= Tage, >5 = Zeitintervall in Minunten"), QRect(8, 342, 210, 31));
    info->SetTransparent(true);
    info->SetWordWrap(true);
    info->SetLayout(tlTop);
    info->SetBorderStyle(sbsSingle);
    TLabel3D* size = AddLabel(&window, QStringLiteral("1920 x 1200 Pixel"), QRect(226, 342, 320, 21));
    size->SetLayout(tlTop);
    size->SetBorderStyle(sbsBorder);
    size->SetTextOffsetHorz(5);
    TLabel3D* scaled = AddLabel(&window, QStringLiteral("Skaliert"), QRect(8, 378, 118, 36));
    scaled->SetTextScale(true);
    scaled->SetBorderStyle(sbsFrame);
    // The caption stays empty and the two lines are given through SetText.
    TLabel3D* lines = AddLabel(&window, QString(), QRect(8 + column, 378, 150, 36));
    lines->SetText({QStringLiteral("Zeile eins"), QStringLiteral("Zeile zwei")});
    lines->SetLayout(tlTop);
    lines->SetBorderStyle(sbsInFrame);
    // Unlike AddLabel, this label's auto size setting is left unchanged and only its position is
    // set, so its size comes from the label itself.
    auto* fitted = new TLabel3D(&window);
    fitted->move(300, 382);
    fitted->SetBorderStyle(sbsRaised);
    fitted->SetTextStyle(taOuter);
    fitted->SetCaption(QStringLiteral("AutoSize"));
    // This writes labels-light or labels-dark, and their -x3 enlargements.
    Save(window, folder, QStringLiteral("labels-%1").arg(QLatin1String(sheet.name)), true);
}

// Three format edits with left, centre and right alignment, then three number edits: a plain one,
// a disabled one with a negative value, and a focused one.
void Edits(const Sheet& sheet, const QString& folder)
{
    QWidget window;
    window.setPalette(sheet.palette);
    window.setAutoFillBackground(true);
    window.resize(300, 100);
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
    // The window is shown and active before setFocus, so the focused state is drawn when the
    // window is grabbed.
    ShowWindow(window);
    focused->setFocus(Qt::TabFocusReason);
    Save(window, folder, QStringLiteral("edits-%1").arg(QLatin1String(sheet.name)));
}

// The first up-down is set to its maximum, 1440. The second is placed at the origin with udLeft
// before SetAssociate, so the picture shows where it ends up.
void UpDowns(const Sheet& sheet, const QString& folder)
{
    QWidget window;
    window.setPalette(sheet.palette);
    window.setAutoFillBackground(true);
    window.resize(260, 90);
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
    // The press lands at (8, 4) in the top part of the 16 by 24 control. It is released only after
    // Save, so the picture catches the pressed state.
    QWidget* arrows = pressed->findChild<UpDownControl*>();
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(8, 4));
    Save(window, folder, QStringLiteral("updown-%1").arg(QLatin1String(sheet.name)));
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(8, 4));
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is read when QApplication is constructed, so it has to be set first. qputenv
    // replaces any value from the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed font, the Fusion style and a German locale keep the pictures comparable between
    // runs.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QApplication::setStyle(QStringLiteral("Fusion"));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // An empty hook replaces the beep with nothing.
    SetBeepHook([] {});
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp");
    // The light sheet is Fusion's standard palette, because the style was set just above.
    const Sheet sheets[] = {{"light", QApplication::style()->standardPalette()}, {"dark", DarkPalette()}};
    // Each sheet produces three pictures: labels, edits and up-downs.
    for (const Sheet& sheet : sheets) {
        Labels(sheet, folder);
        Edits(sheet, folder);
        UpDowns(sheet, folder);
    }
    return 0;
}
