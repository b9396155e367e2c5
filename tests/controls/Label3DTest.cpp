// The 3D label: borders, text rectangle, placement and effects, checked on
// the pixels of a rendered image; sizing to the text; the text list; the
// accelerator.

#include "FormatEdit.h"
#include "Label3D.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace kelvanor;

namespace {

// Distinct colours for every role the label paints with.
const QColor kBackground(0x40, 0x80, 0x40);
// Each paint role has its own colour, so a pixel's colour tells which role drew it.
const QColor kText(0x00, 0x00, 0xC0);
// The border check puts this colour into the palette's window text, where clWindowFrame is read
// from.
const QColor kFrame(0x10, 0x50, 0x50);  // clWindowFrame
const QColor kRed(0xFF, 0x00, 0x00);

// The 3D roles of the palette are set to colours that no border may use:
// the 3D colours are shaded from the face alone.
QPalette TestPalette()
{
    // Only the roles set here differ from a default palette, and the fixture reads the system
    // colours back from this same palette through ColorToQColor.
    QPalette palette;
    palette.setColor(QPalette::Window, kBackground);
    palette.setColor(QPalette::WindowText, kText);
    palette.setColor(QPalette::Light, QColor(0xF0, 0xF0, 0x10));
    palette.setColor(QPalette::Midlight, QColor(0xD0, 0x90, 0x90));
    palette.setColor(QPalette::Dark, QColor(0x80, 0x20, 0x20));
    palette.setColor(QPalette::Mid, QColor(0x70, 0x20, 0x70));
    palette.setColor(QPalette::Shadow, QColor(0x30, 0x10, 0x60));
    return palette;
}

// A label with crisp text, so that every text pixel has its layer's colour.
class LabelTest : public testing::Test {
protected:
    // Antialiasing is off so every text pixel has exactly the colour InkOf looks for, and AutoSize
    // is off so the 60 by 30 geometry is not refitted to the caption.
    void SetUp() override
    {
        label.setPalette(TestPalette());
        label.SetTextAntialiased(false);
        label.SetAutoSize(false);
        label.setGeometry(0, 0, 60, 30);
    }

    // The image is filled with magenta first, a colour the label never paints with, so any pixel
    // the label leaves untouched shows as magenta.
    QImage Render()
    {
        QImage image(label.size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        label.render(&image);
        return image;
    }

    // The height of one line in the label's font, used in the vertical placement arithmetic.
    int LineHeight() const { return QFontMetrics(label.font()).height(); }

    TLabel3D label;
    // Declared before the colours below, so it is initialised before they are resolved from it.
    const QPalette palette = TestPalette();
    // The system colours resolved from the test palette are the values every border ring and every
    // disabled layer must use.
    const QColor kLight = ColorToQColor(clBtnHighlight, palette);
    const QColor kMidlight = ColorToQColor(cl3DLight, palette);
    const QColor kDark = ColorToQColor(clBtnShadow, palette);
    const QColor kShadow = ColorToQColor(cl3DDkShadow, palette);
};

// Returns the bounding rectangle of every pixel exactly equal to the colour, or an empty rectangle
// when none matches; the whole image is scanned.
QRect InkOf(const QImage& image, const QColor& color)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// Returns, from left to right, the x positions in row y whose pixel equals the colour; the shadow
// checks compare these lists whole.
QList<int> ColumnsOf(const QImage& image, int y, const QColor& color)
{
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y) == color)
            columns << x;
    return columns;
}

struct BorderCase {
    TLabelBorderStyle style;
    const char* name;
    // Ring i covers the pixels at distance i from the label's edge.
    QList<std::pair<QColor, QColor>> rings;  // top-left and bottom-right colour, outermost first
};

// For each style the check walks the rings from the outside in, sampling at ring i the top-left
// corner, the middle of each side and the two shared corners, then requires the face colour one
// pixel further in; for sbsNone that is the pixel at 0,0.
TEST_F(LabelTest, BorderRingsHaveTheirColoursAndCorners)
{
    // clWindowFrame is the palette's window text.
    QPalette framed = label.palette();
    framed.setColor(QPalette::WindowText, kFrame);
    label.setPalette(framed);
    const BorderCase cases[] = {
        {sbsNone, "none", {}},
        {sbsSingle, "single", {{kFrame, kFrame}}},
        {sbsFlat, "flat", {{kDark, kDark}}},
        {sbsLowered, "lowered", {{kDark, kLight}}},
        {sbsRaised, "raised", {{kLight, kDark}}},
        {sbsFrame, "frame", {{kMidlight, kShadow}, {kShadow, kMidlight}}},
        {sbsInFrame, "inframe", {{kDark, kLight}, {kLight, kDark}}},
        {sbsBorder, "border", {{kDark, kLight}, {kShadow, kMidlight}}},
    };
    for (const BorderCase& c : cases) {
        SCOPED_TRACE(c.name);
        label.SetBorderStyle(c.style);
        const QImage image = Render();
        const int w = image.width();
        const int h = image.height();
        int i = 0;
        for (const auto& [topLeft, bottomRight] : c.rings) {
            EXPECT_EQ(image.pixelColor(i, i), topLeft);
            EXPECT_EQ(image.pixelColor(w / 2, i), topLeft);
            EXPECT_EQ(image.pixelColor(i, h / 2), topLeft);
            EXPECT_EQ(image.pixelColor(w / 2, h - 1 - i), bottomRight);
            EXPECT_EQ(image.pixelColor(w - 1 - i, h / 2), bottomRight);
            // The bottom and right sides own the corners they share with the others.
            EXPECT_EQ(image.pixelColor(w - 1 - i, i), bottomRight);
            EXPECT_EQ(image.pixelColor(i, h - 1 - i), bottomRight);
            ++i;
        }
        // Here i equals the number of rings, so these are the first pixels inside the border,
        // which must show the face colour.
        EXPECT_EQ(image.pixelColor(i, i), kBackground);
        EXPECT_EQ(image.pixelColor(w - 1 - i, h - 1 - i), kBackground);
    }
}

TEST_F(LabelTest, TransparentLabelLeavesTheBackground)
{
    label.SetTransparent(true);
    EXPECT_TRUE(label.Transparent());
    QImage image(label.size(), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    // Rendering without DrawWindowBackground leaves only what the label paints itself, so a
    // transparent label must leave the magenta fill.
    label.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::magenta));

    label.SetTransparent(false);
    // Opaque again, the label fills itself with its own colour, here white.
    label.SetColor(clWhite);
    EXPECT_EQ(Render().pixelColor(1, 1), QColor(Qt::white));
}

// The text rectangle starts at (offset + 1, offset + 2); a border moves it by
// 1, a frame or an etched border by 2; the layouts place the line inside it.
TEST_F(LabelTest, TextRectangleAndVerticalPlacement)
{
    // A single bar gives a narrow glyph whose ink is easy to locate.
    label.SetCaption(QStringLiteral("|"));
    label.setGeometry(0, 0, 60, 40);
    const QRect top = InkOf(Render(), kText);
    ASSERT_FALSE(top.isEmpty());
    // Measured in the plain case, where the line box starts at 1,2, this gives the glyph's ink
    // offset inside its box, which every case below adds back.
    const int glyphLeft = top.left() - 1;  // ink offset of the glyph in its line box
    const int glyphTop = top.top() - 2;

    struct Case {
        const char* name;
        TLabelBorderStyle border;
        int offsetHorz;
        int offsetVert;
        TTextLayout layout;
        int boxLeft;
        int boxTop;  // where the line box starts
    };
    const int h = 40;
    const int line = LineHeight();
    // Worked numbers: offsets 5 and 3 put the box at 6,5; a raised border adds 1, giving 2,3; a
    // frame adds 2, giving 3,4; inframe with horizontal offset 2 gives 1+2+2 = 5 and 2+2 = 4;
    // centred with h 40 and a line of 16 the top is 2 + 19 - 9 = 12.
    const Case cases[] = {
        {"plain", sbsNone, 0, 0, tlTop, 1, 2},
        {"offsets", sbsNone, 5, 3, tlTop, 6, 5},
        {"raised", sbsRaised, 0, 0, tlTop, 2, 3},
        {"border", sbsBorder, 0, 0, tlTop, 2, 3},
        {"frame", sbsFrame, 0, 0, tlTop, 3, 4},
        {"inframe", sbsInFrame, 2, 0, tlTop, 5, 4},
        // The measured bottom is a coordinate: placements keep the top offset in the arithmetic.
        {"bottom", sbsNone, 0, 0, tlBottom, 1, h - (2 + line)},
        {"center", sbsNone, 0, 0, tlCenter, 1, 2 + (h - 2) / 2 - (2 + line) / 2},
        {"center with offset", sbsNone, 0, 4, tlCenter, 1, 6 + (h - 4 - 6) / 2 - (6 + line) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        label.SetBorderStyle(c.border);
        label.SetTextOffsetHorz(TTextOffset(c.offsetHorz));
        label.SetTextOffsetVert(TTextOffset(c.offsetVert));
        label.SetLayout(c.layout);
        const QRect ink = InkOf(Render(), kText);
        EXPECT_EQ(ink.left(), c.boxLeft + glyphLeft);
        EXPECT_EQ(ink.top(), c.boxTop + glyphTop);
        // An equal ink size shows the glyph was only moved, not clipped.
        EXPECT_EQ(ink.size(), top.size());
    }
}

TEST_F(LabelTest, AlignmentPlacesTheLineInTheTextRectangle)
{
    label.SetCaption(QStringLiteral("|"));
    label.SetTextOffsetHorz(4);
    const int left = InkOf(Render(), kText).left();
    label.SetAlignment(taRightJustify);
    const QRect right = InkOf(Render(), kText);
    label.SetAlignment(taCenter);
    const QRect center = InkOf(Render(), kText);
    // The rectangle runs from 5 to 56: a right-aligned line ends at 56, a centred one in the middle.
    const int advance = QFontMetrics(label.font()).horizontalAdvance(QStringLiteral("|"));
    // The shifts are measured from the left-aligned ink with offset 4, and a tolerance of one
    // pixel covers rounding in the division.
    EXPECT_NEAR(right.left() - left, (60 - 4) - advance - 5, 1);
    EXPECT_NEAR(center.left() - left, ((60 - 4) - 5 - advance) / 2, 1);
}

TEST_F(LabelTest, ShadowCopiesFilledOrSingle)
{
#ifdef _WIN32
    GTEST_SKIP() << "Qt's Windows font engine gives the stem other edge pixels; the columns are counted on Linux";
#endif
    label.SetCaption(QStringLiteral("|"));
    label.SetTextShadowColor(TColor(0x0000FF));  // red, lowest byte
    label.SetTextStyle(taShadow);
    label.SetTextShadowWidth(4);

    const QImage filled = Render();
    const QRect stem = InkOf(filled, kText);
    const int row = stem.center().y();
    // A filled shadow draws copies at offsets 1 to 4, and only the columns right of the stem stay
    // visible; for a stem at columns 10 and 11 the red columns are 12 to 15.
    QList<int> expectedFilled;
    for (int x = stem.left() + 1; x <= stem.right() + 4; ++x)
        if (x > stem.right())
            expectedFilled << x;
    EXPECT_EQ(ColumnsOf(filled, row, kRed), expectedFilled);
    EXPECT_EQ(InkOf(filled, kRed).bottom(), stem.bottom() + 4);

    label.SetTextShadowFill(false);
    const QImage single = Render();
    // A single shadow is only the copy at offset 4, so for the same stem the loop runs from 14 to
    // 15, both past the stem.
    QList<int> expectedSingle;
    for (int x = stem.left() + 4; x <= stem.right() + 4; ++x)
        if (x > stem.right())
            expectedSingle << x;
    EXPECT_EQ(ColumnsOf(single, row, kRed), expectedSingle);
    // Without nearer copies, the single shadow starts 4 rows below the stem's top.
    EXPECT_EQ(InkOf(single, kRed).top(), stem.top() + 4);
}

TEST_F(LabelTest, RaisedSunkenAndDisabledLettering)
{
    label.SetCaption(QStringLiteral("|"));
    const QRect stem = InkOf(Render(), kText);
    const int row = stem.center().y();
    const QColor white(Qt::white);
    const QColor black(Qt::black);

    // Outer lettering puts white to the stem's left and black to its right, while the stem keeps
    // the text colour; inner lettering swaps white and black.
    label.SetTextStyle(taOuter);
    QImage image = Render();
    EXPECT_EQ(image.pixelColor(stem.left() - 1, row), white);
    EXPECT_EQ(image.pixelColor(stem.right() + 1, row), black);
    EXPECT_EQ(image.pixelColor(stem.left(), row), kText);

    label.SetTextStyle(taInner);
    image = Render();
    EXPECT_EQ(image.pixelColor(stem.left() - 1, row), black);
    EXPECT_EQ(image.pixelColor(stem.right() + 1, row), white);

    // Disabled: embossed in the two system colours, whatever the effect; no text colour.
    label.SetTextStyle(taShadow);
    // Disabled, the stem is drawn in the button shadow and the layer one pixel right of it in the
    // button highlight, even with the shadow effect set.
    label.setEnabled(false);
    image = Render();
    EXPECT_EQ(image.pixelColor(stem.left(), row), kDark);
    EXPECT_EQ(image.pixelColor(stem.right() + 1, row), kLight);
    EXPECT_TRUE(InkOf(image, kText).isEmpty());
    // Neither the text colour nor any pixel in that grey may appear.
    EXPECT_TRUE(InkOf(image, QColor(0x80, 0x80, 0x80)).isEmpty());
}

TEST_F(LabelTest, LinesReplaceTheCaptionAndTrailingBreaksDrawNothing)
{
    label.setGeometry(0, 0, 60, 60);
    label.SetCaption(QStringLiteral("|"));
    const QRect one = InkOf(Render(), kText);

    // Trailing line breaks add no visible line, so the ink equals that of the bare bar.
    label.SetCaption(QStringLiteral("|\r\n\r\n"));
    EXPECT_EQ(InkOf(Render(), kText), one);

    // A two-line list replaces the caption, and its second bar sits one line spacing lower.
    label.SetText({QStringLiteral("|"), QStringLiteral("|")});
    const QRect two = InkOf(Render(), kText);
    EXPECT_EQ(two.top(), one.top());
    EXPECT_EQ(two.bottom(), one.bottom() + QFontMetrics(label.font()).lineSpacing());

    // A list with one empty line draws nothing.
    label.SetText({QString()});
    EXPECT_TRUE(InkOf(Render(), kText).isEmpty());
}

TEST_F(LabelTest, AmpersandMarksTheAcceleratorOnlyWithShowAccelChar)
{
    // A lone ampersand marks an accelerator with no character after it, so nothing is drawn; with
    // ShowAccelChar off it is drawn literally.
    label.SetCaption(QStringLiteral("&"));
    EXPECT_TRUE(InkOf(Render(), kText).isEmpty());
    label.SetShowAccelChar(false);
    EXPECT_FALSE(InkOf(Render(), kText).isEmpty());
}

TEST_F(LabelTest, TextScaleFitsTheFontToTheTextRectangle)
{
    // AutoSize is toggled and the geometry is set again, so the label ends at 120 by 50 with
    // AutoSize off.
    label.setGeometry(0, 0, 120, 50);
    label.SetAutoSize(true);
    label.SetAutoSize(false);
    label.setGeometry(0, 0, 120, 50);
    label.SetCaption(QStringLiteral("Ag"));
    label.SetTextScale(true);
    // A render runs before every DrawFont read here.
    Render();
    const int size = label.DrawFont().pointSize();
    const auto fits = [&](int points) {
        QFont font = label.font();
        font.setPointSize(points);
        const QFontMetrics metrics(font);
        // The text rectangle is 119 - 1 wide and 50 - 2 high.
        return metrics.horizontalAdvance(QStringLiteral("Ag")) < 118 && metrics.height() < 48;
    };
    // The asserted size is one that the strict limits reject, while the size one point smaller
    // passes them.
    EXPECT_GT(size, 1);
    EXPECT_FALSE(fits(size));
    EXPECT_TRUE(fits(size - 1));

    // A rectangle without height leaves the font at one point.
    label.setGeometry(0, 0, 120, 2);
    Render();
    EXPECT_EQ(label.DrawFont().pointSize(), 1);
}

TEST_F(LabelTest, SwitchingAutoSizeOffEndsScalingButKeepsTheFittedSize)
{
    label.SetAutoSize(true);
    label.SetCaption(QStringLiteral("Ag"));
    label.SetTextScale(true);
    label.setGeometry(0, 0, 120, 50);
    Render();
    const int fitted = label.DrawFont().pointSize();
    // The fitted size differs from the label's own font, so the checks below can tell the two
    // apart.
    ASSERT_NE(fitted, label.font().pointSize());
    label.SetAutoSize(false);
    // Switching AutoSize off also clears TextScale but keeps the fitted drawing font until the
    // font itself is changed.
    EXPECT_FALSE(label.TextScale());
    EXPECT_EQ(label.DrawFont().pointSize(), fitted);
    QFont bigger = label.font();
    bigger.setPointSize(14);
    label.setFont(bigger);
    // A new font replaces the fitted drawing font.
    EXPECT_EQ(label.DrawFont().pointSize(), 14);
}

// Sizes derived from the font's measurement of the text.
TEST(Label3D, AutoSizeAddsTheMarginsOfBorderEffectAndOffsets)
{
    // With a parent, the label keeps the position it is moved to, so the geometry check covers
    // both place and size.
    QWidget parent;
    TLabel3D label(&parent);
    const QFontMetrics metrics(label.font());
    const int w = metrics.horizontalAdvance(QStringLiteral("Bilder"));
    const int h = metrics.height();
    label.move(30, 10);
    label.SetCaption(QStringLiteral("Bilder"));
    // Without a border the label is the text's width and height plus 2.
    EXPECT_EQ(label.geometry(), QRect(30, 10, w + 2, h + 2));

    label.SetBorderStyle(sbsFrame);
    // A frame adds 7 to each dimension, an etched border 6.
    EXPECT_EQ(label.size(), QSize(w + 7, h + 7));
    label.SetBorderStyle(sbsBorder);
    EXPECT_EQ(label.size(), QSize(w + 6, h + 6));

    label.SetBorderStyle(sbsSingle);
    label.SetTextStyle(taShadow);
    label.SetTextShadowWidth(3);
    label.SetTextOffsetHorz(2);
    // A single border with shadow width 3 adds 9 each way, and width gets 4 more for the
    // horizontal offset of 2; outer lettering adds one less than that shadow.
    EXPECT_EQ(label.size(), QSize(w + 9 + 4, h + 9));
    label.SetTextStyle(taOuter);
    EXPECT_EQ(label.size(), QSize(w + 8 + 4, h + 8));

    // Right-aligned, the label keeps its left edge.
    label.SetAlignment(taRightJustify);
    label.SetCaption(QStringLiteral("B"));
    // Refitting to a shorter caption keeps x at 30 even when right-aligned.
    EXPECT_EQ(label.x(), 30);
}

TEST(Label3D, EmptyAndSpecialCaptionsMeasureLikeOneSpace)
{
    TLabel3D label;
    const QFontMetrics metrics(label.font());
    // The size of a one-space caption is the measure for captions with nothing to draw.
    const QSize space(metrics.horizontalAdvance(QLatin1Char(' ')) + 2, metrics.height() + 2);
    label.SetCaption(QStringLiteral("x"));
    label.SetCaption(QString());
    EXPECT_EQ(label.size(), space);
    label.SetCaption(QStringLiteral("&"));
    EXPECT_EQ(label.size(), space);
    // Trailing line breaks add no height, so the label is one line plus 2.
    label.SetCaption(QStringLiteral("Ab\r\n\r\n"));
    EXPECT_EQ(label.height(), metrics.height() + 2);
    label.SetText({QStringLiteral("Ab"), QStringLiteral("Cd")});
    // Two lines are measured as one multi-line string.
    EXPECT_EQ(label.height(), metrics.boundingRect(QRect(), 0, QStringLiteral("Ab\nCd")).height() + 2);
}

TEST(Label3D, Defaults)
{
    TLabel3D label;
    EXPECT_EQ(label.size(), QSize(65, 17));
    EXPECT_TRUE(label.AutoSize());
    EXPECT_TRUE(label.ShowAccelChar());
    EXPECT_TRUE(label.TextAntialiased());
    EXPECT_TRUE(label.TextShadowFill());
    EXPECT_EQ(label.TextShadowWidth(), 1);
    EXPECT_EQ(label.TextShadowColor(), clGray);
    EXPECT_FALSE(label.Transparent());
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_EQ(label.Layout(), tlTop);
    EXPECT_EQ(label.BorderStyle(), sbsNone);
    EXPECT_EQ(label.TextStyle(), taNone);
    EXPECT_FALSE(label.TextScale());
    EXPECT_EQ(label.Text().Count(), 0);
    EXPECT_EQ(label.FocusControl(), nullptr);
}

// Counts its paints.
class CountingLabel : public TLabel3D {
public:
    using TLabel3D::TLabel3D;
    // The tests reset this before a change and read it after, so it counts only the paints that
    // change caused.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        // The base paint runs unchanged, and only the count is added.
        TLabel3D::paintEvent(event);
    }
};

// A captioned label on a shown window, its first paints done.
CountingLabel* showCountingLabel(QWidget& window)
{
    window.resize(200, 100);
    // Owned by the window, so it is destroyed with the window at the end of the test.
    auto* label = new CountingLabel(&window);
    label->SetCaption(QStringLiteral("Kelvanor"));
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Pending paints are processed here, so later counts start after the initial paint.
    QCoreApplication::processEvents();
    return label;
}

TEST(Label3D, LineChangesRepaintAtOnceWithoutRefitting)
{
    QWidget window;
    CountingLabel* label = showCountingLabel(window);
    const QSize fitted = label->size();

    // Only paints done during the change itself are counted, so a count of one means the label
    // repainted at once rather than scheduling it.
    const auto paintsOf = [&](auto change) {
        label->paints = 0;
        change();
        return label->paints;
    };
    TTextStrings& lines = label->Text();
    EXPECT_EQ(paintsOf([&] { EXPECT_EQ(lines.Add(QStringLiteral("eins")), 0); }), 1);
    EXPECT_EQ(paintsOf([&] { lines.Insert(0, QStringLiteral("null")); }), 1);
    // Replacing the text at an existing index causes no paint.
    EXPECT_EQ(paintsOf([&] { lines.Put(0, QStringLiteral("zero")); }), 0);
    EXPECT_EQ(paintsOf([&] { lines.Delete(1); }), 1);
    EXPECT_EQ(paintsOf([&] { lines.Clear(); }), 1);
    // None of the line changes refits the label.
    EXPECT_EQ(label->size(), fitted);

    // Assigning a list clears once and adds line by line, then re-fits.
    EXPECT_EQ(paintsOf([&] { label->SetText({QStringLiteral("a"), QStringLiteral("b")}); }), 3);
    EXPECT_NE(label->size(), fitted);
}

struct LineIndexCase {
    const char* name;
    // A plain function pointer, which the captureless lambdas in the table convert to.
    void (*operation)(TTextStrings& lines, int index);
    int index;
};

// Each case starts from a list holding one line, where insert accepts 0 and 1 and delete, read and
// replace accept only 0, so every index here is outside.
const LineIndexCase kLineIndexCases[] = {
    {"InsertPastTheEnd", [](TTextStrings& l, int i) { l.Insert(i, QStringLiteral("neu")); }, 5},
    {"InsertBeforeTheStart", [](TTextStrings& l, int i) { l.Insert(i, QStringLiteral("neu")); }, -1},
    {"DeletePastTheEnd", [](TTextStrings& l, int i) { l.Delete(i); }, 7},
    {"DeleteAtTheCount", [](TTextStrings& l, int i) { l.Delete(i); }, 1},
    {"DeleteBeforeTheStart", [](TTextStrings& l, int i) { l.Delete(i); }, -1},
    {"ReadPastTheEnd", [](TTextStrings& l, int i) { (void)l.Strings(i); }, 1},
    {"ReplacePastTheEnd", [](TTextStrings& l, int i) { l.Put(i, QStringLiteral("neu")); }, 3},
};

// An index outside the list raises the list-index error and changes nothing, not even the picture.
TEST(Label3D, LineIndexOutsideTheListRaisesTheListError)
{
    QWidget window;
    CountingLabel* label = showCountingLabel(window);
    for (const LineIndexCase& c : kLineIndexCases) {
        SCOPED_TRACE(c.name);
        label->SetText({QStringLiteral("eins")});
        label->paints = 0;
        try {
            c.operation(label->Text(), c.index);
            ADD_FAILURE() << "no error";
        } catch (const ControlError& error) {
            // The message carries the offending index, including -1.
            EXPECT_EQ(QString::fromUtf8(error.what()),
                      QStringLiteral("Der Index der Liste überschreitet das Maximum (%1)").arg(c.index));
        }
        EXPECT_EQ(label->Text().Lines(), QStringList{QStringLiteral("eins")});
        // A failed operation leaves both the lines and the picture untouched.
        EXPECT_EQ(label->paints, 0);
    }
    // The ends themselves are inside: inserting at the count appends.
    label->Text().Insert(1, QStringLiteral("zwei"));
    label->Text().Delete(0);
    EXPECT_EQ(label->Text().Lines(), QStringList{QStringLiteral("zwei")});
}

TEST(Label3D, AcceleratorGivesTheFocusControlTheFocus)
{
    QWidget window;
    auto* label = new TLabel3D(&window);
    auto* other = new TFormatEdit(&window);
    auto* edit = new TIntEdit(&window);
    label->SetCaption(QStringLiteral("&Intervall"));
    label->SetFocusControl(edit);
    other->move(0, 30);
    edit->move(0, 60);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();

    // A character that is not the accelerator is refused, and the focus stays.
    EXPECT_FALSE(label->DialogChar(u'x'));
    EXPECT_TRUE(other->hasFocus());
    QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());

    other->setFocus();
    // The match ignores case, so both 'I' and 'i' fire.
    EXPECT_TRUE(label->DialogChar(u'I'));
    EXPECT_TRUE(edit->hasFocus());

    other->setFocus();
    // A disabled label, ShowAccelChar off, a disabled target and a trailing ampersand with no
    // character each make DialogChar return false.
    label->setEnabled(false);
    EXPECT_FALSE(label->DialogChar(u'i'));
    label->setEnabled(true);
    label->SetShowAccelChar(false);
    EXPECT_FALSE(label->DialogChar(u'i'));
    label->SetShowAccelChar(true);
    edit->setEnabled(false);
    EXPECT_FALSE(label->DialogChar(u'i'));
    edit->setEnabled(true);
    label->SetCaption(QStringLiteral("Ende&"));
    EXPECT_FALSE(label->DialogChar(u'e'));

    // The lines never carry the accelerator; the caption does.
    label->SetCaption(QStringLiteral("&Intervall"));
    label->SetText({QStringLiteral("&Zeit")});
    EXPECT_FALSE(label->DialogChar(u'z'));
    EXPECT_TRUE(label->DialogChar(u'i'));

    delete edit;
    // Deleting the focus control clears the label's reference, so the accelerator no longer fires.
    EXPECT_EQ(label->FocusControl(), nullptr);
    EXPECT_FALSE(label->DialogChar(u'i'));
}

// Takes every key that reaches it and records those that are not modifiers.
class KeyRecorder : public QWidget {
public:
    explicit KeyRecorder(QWidget* parent)
        : QWidget(parent)
    {
        // Strong focus lets the recorder hold the focus, so keys the labels pass on arrive here.
        setFocusPolicy(Qt::StrongFocus);
    }
    QList<QKeyCombination> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Modifier key events are left out, so the list holds only the key combinations.
        if (event->key() != Qt::Key_Alt && event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control)
            keys << event->keyCombination();
        // Accepting stops the key from travelling on to the window.
        event->accept();
    }
};

// An accelerator whose focus control cannot take the focus does nothing, and
// the key goes on: to another label with the same accelerator, or to the
// focused control.
TEST(Label3D, AcceleratorThatCannotFirePassesItsKeyOn)
{
    QWidget window;
    window.resize(200, 150);
    auto* recorder = new KeyRecorder(&window);
    recorder->setGeometry(0, 0, 50, 20);
    auto* label = new TLabel3D(&window);
    label->move(0, 30);
    auto* target = new TFormatEdit(&window);
    target->move(60, 30);
    label->SetCaption(QStringLiteral("&Intervall"));
    label->SetFocusControl(target);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const QKeyCombination altI(Qt::AltModifier, Qt::Key_I);

    // Each way of not firing lets the key through to the focused control.
    const std::pair<const char*, std::function<void(bool)>> blocked[] = {
        {"disabled target", [&](bool on) { target->setEnabled(!on); }},
        {"hidden target", [&](bool on) { target->setVisible(!on); }},
        {"target without focus", [&](bool on) { target->setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus); }},
    };
    for (const auto& [name, block] : blocked) {
        SCOPED_TRACE(name);
        recorder->keys.clear();
        recorder->setFocus();
        // Each blocker leaves the target unable to take the focus, so the key reaches the recorder
        // and the focus stays; unblocked, the same key moves the focus and the recorder sees
        // nothing.
        block(true);
        QTest::keyClick(recorder, Qt::Key_I, Qt::AltModifier);
        EXPECT_EQ(recorder->keys, QList<QKeyCombination>{altI});
        EXPECT_TRUE(recorder->hasFocus());
        block(false);
        recorder->keys.clear();
        QTest::keyClick(recorder, Qt::Key_I, Qt::AltModifier);
        EXPECT_TRUE(recorder->keys.isEmpty());
        EXPECT_TRUE(target->hasFocus());
    }

    // A second label with the same accelerator gets the key while the first cannot use it.
    auto* other = new TLabel3D(&window);
    other->move(0, 60);
    auto* otherTarget = new TIntEdit(&window);
    otherTarget->move(60, 60);
    otherTarget->show();
    other->show();
    other->SetCaption(QStringLiteral("&Info"));
    other->SetFocusControl(otherTarget);
    // The first label's target is disabled, so the key goes on to the second label with the same
    // letter.
    target->setEnabled(false);
    recorder->setFocus();
    QTest::keyClick(recorder, Qt::Key_I, Qt::AltModifier);
    EXPECT_TRUE(otherTarget->hasFocus());

    // A destroyed focus control takes its accelerator with it.
    delete otherTarget;
    recorder->setFocus();
    recorder->keys.clear();
    QTest::keyClick(recorder, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(recorder->keys, QList<QKeyCombination>{altI});
}

// Relative luminance and contrast ratio, as the accessibility guidelines define them.
double Luminance(const QColor& color)
{
    // The channels are fractions from 0 to 1 and are linearised before being weighted.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The ratio runs from 1 for equal luminance up to 21 for black against white, and the 0.05
    // keeps the divisor above zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct PaletteCase {
    const char* name;
    QPalette (*make)();
};

QPalette StylePalette(const char* style)
{
    // The style is needed only for its palette, which is returned by value before the style is
    // destroyed.
    const std::unique_ptr<QStyle> made(QStyleFactory::create(QLatin1String(style)));
    return made->standardPalette();
}

// A dark palette whose 3D roles run the wrong way round.
QPalette ScrambledDarkPalette()
{
    // The face is 0x2D grey, while Light and Midlight are set below it and Dark and Shadow above
    // it.
    QPalette palette(QColor(0x2D, 0x2D, 0x2D));
    palette.setColor(QPalette::Light, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::Midlight, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Dark, QColor(0x60, 0x60, 0x60));
    palette.setColor(QPalette::Shadow, QColor(0x90, 0x90, 0x90));
    palette.setColor(QPalette::WindowText, Qt::white);
    return palette;
}

// The cases range from light to very dark faces and include two style palettes and the scrambled
// one.
const PaletteCase kPaletteCases[] = {
    {"Fusion", [] { return StylePalette("Fusion"); }},
    {"Windows", [] { return StylePalette("Windows"); }},
    {"BlueGrey", [] { return QPalette(QColor(0xC8, 0xD0, 0xE0)); }},
    {"LightWithWhiteButtons", [] {
         QPalette palette(QColor(0xEF, 0xF0, 0xF1));
         palette.setColor(QPalette::Button, QColor(0xFC, 0xFC, 0xFC));
         return palette;
     }},
    {"MidGrey", [] { return QPalette(QColor(0x80, 0x80, 0x80)); }},
    {"DarkGrey", [] { return QPalette(QColor(0x35, 0x35, 0x35)); }},
    {"VeryDark", [] { return QPalette(QColor(0x1E, 0x1E, 0x1E)); }},
    {"ScrambledDark", ScrambledDarkPalette},
};

// The system colours of the 3D borders keep their order in any palette, and
// the embossed text of a disabled label stays readable.
TEST(Label3D, SystemColoursKeepTheClassicOrder)
{
    for (const PaletteCase& c : kPaletteCases) {
        // Every palette is checked in both its active and its disabled group.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
            SCOPED_TRACE(std::string(c.name) + (group == QPalette::Active ? " active" : " disabled"));
            QPalette palette = c.make();
            palette.setCurrentColorGroup(group);
            const QColor face = ColorToQColor(clBtnFace, palette);
            const QColor dkShadow = ColorToQColor(cl3DDkShadow, palette);
            const QColor shadow = ColorToQColor(clBtnShadow, palette);
            const QColor light = ColorToQColor(cl3DLight, palette);
            const QColor highlight = ColorToQColor(clBtnHighlight, palette);
            // The face must be the palette's window colour, and the other system colours must rise
            // in luminance from dark shadow up to highlight.
            EXPECT_EQ(face, palette.color(QPalette::Window));
            EXPECT_LT(Luminance(dkShadow), Luminance(shadow));
            EXPECT_LT(Luminance(shadow), Luminance(face));
            EXPECT_LE(Luminance(face), Luminance(light));
            EXPECT_LT(Luminance(light), Luminance(highlight));
            EXPECT_LE(Luminance(dkShadow), 0.1) << "near black";
            // A light face, lightness 160 or more, must give a pure white highlight.
            if (face.lightness() >= 160) {
                EXPECT_EQ(highlight, QColor(Qt::white));
            }
            // One layer of the embossed text carries it, the other shows as its emboss.
            const double upper = Contrast(shadow, face);
            const double lower = Contrast(highlight, face);
            // One embossed layer needs at least 3:1 against the face to be read, and the other at
            // least 1.1:1 to show.
            EXPECT_GE(std::max(upper, lower), 3.0);
            EXPECT_GE(std::min(upper, lower), 1.1);
            // Each ring of a border stands apart from the face it is drawn on.
            EXPECT_GE(Contrast(dkShadow, face), 1.15);
            EXPECT_GE(Contrast(light, face), 1.05);
        }
    }
}

} // namespace
