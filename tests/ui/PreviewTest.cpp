// The preview: what it shows for a selection, where it stands, when it stays
// away, and how its loader skips the selections that a newer one overtook.

#include "WindowTestSupport.h"

#include "CatalogueView.h"
#include "Error.h"
#include "Label3D.h"
#include "PreviewDecode.h"
#include "PreviewLoader.h"

#include <QPushButton>
#include <QSignalSpy>

#include <condition_variable>
#include <filesystem>
#include <gmock/gmock.h>
#include <mutex>

namespace kelvanor::test {
namespace {

using ::testing::HasSubstr;

class Preview : public WindowTest {
protected:
    void select(int row) const
    {
        find<CatalogueView>("LV")->selectionModel()->setCurrentIndex(
            window->engine().FBildListe.index(row), QItemSelectionModel::ClearAndSelect);
    }
    QString sizeLine() const { return preview()->findChild<TLabel3D*>(QStringLiteral("Info"))->Caption(); }
    bool waitForSize(QSize size) const
    {
        return QTest::qWaitFor([&] { return preview()->pictureSize() == size; }, 10000);
    }
    QRect frame() const { return window->frameGeometry(); }
    // Moves the window and lets the platform's own report of the move arrive.
    void moveWindow(QPoint by) const
    {
        window->move(window->pos() + by);
        QCoreApplication::processEvents();
    }
};

TEST_F(Preview, ShowsTheSelectedPictureWithItsRealSize)
{
    folders.addJpeg("a.jpg", 40, 30, {200, 30, 40});
    QImage bmp(50, 20, QImage::Format_RGB888);
    bmp.fill(QColor(30, 60, 220));
    ASSERT_TRUE(bmp.save(QString::fromStdString(folders.bilder() + "b.bmp")));
    startWith("Position=0\r\n");
    show();
    ASSERT_TRUE(waitForPreview());
    struct Case {
        int row;
        QSize size;
        QColor colour;
    };
    const Case cases[] = {{0, {40, 30}, {200, 30, 40}}, {1, {50, 20}, {30, 60, 220}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        select(c.row);
        ASSERT_TRUE(waitForSize(c.size));
        EXPECT_EQ(sizeLine(), QStringLiteral("Breite x Höhe: %1 x %2").arg(c.size.width()).arg(c.size.height()));
        // Any picture fills the whole 320 x 240 area.
        const QImage shown = preview()->grab().toImage();
        for (QPoint p : {QPoint(1, 1), QPoint(160, 120), QPoint(318, 238)}) {
            const QColor got = shown.pixelColor(p);
            EXPECT_NEAR(got.red(), c.colour.red(), 6);
            EXPECT_NEAR(got.blue(), c.colour.blue(), 6);
        }
    }
    EXPECT_EQ(preview()->size(), QSize(320, 240 + find<QWidget>("Info")->height()));
    EXPECT_TRUE(catcher.messages.empty());
}

TEST_F(Preview, DocksUnderTheLowerRightCornerWhenTheWindowMoves)
{
    folders.addJpeg("a.jpg");
    folders.addJpeg("b.jpg");
    startWith();
    show();
    ASSERT_TRUE(waitForPreview());
    EXPECT_EQ(preview()->frameGeometry().topRight(), frame().bottomRight() + QPoint(0, 1));
    moveWindow({40, 25});
    EXPECT_EQ(preview()->frameGeometry().topRight(), frame().bottomRight() + QPoint(0, 1));

    // Moved while the preview is hidden: it opens where it stood, and docks
    // again at the next move.
    const QPoint stood = preview()->pos();
    window->closePreview();
    moveWindow({-30, 10});
    select(1);
    ASSERT_TRUE(waitForPreview());
    EXPECT_EQ(preview()->pos(), stood);
    moveWindow({1, 1});
    EXPECT_EQ(preview()->frameGeometry().topRight(), frame().bottomRight() + QPoint(0, 1));
}

TEST_F(Preview, StaysAwayWhileTheWindowIsHiddenAndGoesWithItsButtons)
{
    folders.addJpeg("a.jpg");
    folders.addJpeg("b.jpg");
    startWith();
    // A change while the window is hidden selects its picture, and that is all.
    window->engine().M_WechselClick();
    QTest::qWait(100);
    EXPECT_FALSE(preview()->isVisible());
    EXPECT_TRUE(preview()->pictureSize().isEmpty());

    // The buttons hide the window with the preview; a rebuild of the list
    // hides the preview alone.
    for (const char* button : {"OK", "Abbruch", "Inclusive"}) {
        SCOPED_TRACE(button);
        // The current picture is selected already: showing changes nothing
        // in the list, so only a new selection opens the preview.
        show();
        select(1 - window->engine().FPosition);
        ASSERT_TRUE(waitForPreview());
        // A selection whose picture is still on its way does not bring the
        // preview back.
        select(window->engine().FPosition);
        find<QAbstractButton>(button)->click();
        EXPECT_FALSE(preview()->isVisible());
        QTest::qWait(100);
        EXPECT_FALSE(preview()->isVisible());
    }
}

TEST_F(Preview, UnreadablePictureIsReportedAndThePreviousStays)
{
    folders.addJpeg("a.jpg", 40, 30);
    folders.addJpeg("b.jpg");
    folders.addJpeg("c.jpg");
    startWith("Position=0\r\n");
    show();
    ASSERT_TRUE(waitForSize({40, 30}));
    struct Case {
        int row;
        std::string content; // empty: the file vanished
        const char* message;
    };
    const Case cases[] = {{1, "", "kann nicht geöffnet werden"}, {2, "\xFF\xD8\xFF\xE0 kaputt", "JPEG-Fehlernr."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const std::string path(window->engine().FBildListe.at(c.row));
        if (c.content.empty())
            std::filesystem::remove(path);
        else
            writeFile(path, c.content);
        catcher.messages.clear();
        select(c.row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !catcher.messages.empty(); }, 10000));
        EXPECT_THAT(catcher.messages[0].toStdString(), HasSubstr(c.message));
        EXPECT_EQ(preview()->pictureSize(), QSize(40, 30));
        EXPECT_TRUE(preview()->isVisible());
    }
}

// A decoder that holds each decode until the test lets it go.
class HeldDecoder {
public:
    PreviewImage decode(const std::string& path)
    {
        std::unique_lock lock(mutex_);
        started_.push_back(path);
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_ > finished_; });
        ++finished_;
        if (path.find("kaputt") != std::string::npos)
            throw Error("kaputt: " + path);
        QImage image(4, 3, QImage::Format_RGB888);
        image.fill(Qt::white);
        return {image, QSize(int(path.size()), 1)};
    }
    void waitForStart(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= count; });
    }
    void release()
    {
        const std::lock_guard lock(mutex_);
        ++released_;
        changed_.notify_all();
    }
    std::vector<std::string> started()
    {
        const std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    int released_ = 0;
    int finished_ = 0;
};

TEST(PreviewLoader, SkipsToTheLatestWhileADecodeRuns)
{
    HeldDecoder decoder;
    PreviewLoader loader([&](const std::string& path, QSize) { return decoder.decode(path); });
    QSignalSpy loaded(&loader, &PreviewLoader::loaded);
    QSignalSpy failed(&loader, &PreviewLoader::failed);

    loader.request("a", {320, 240});
    decoder.waitForStart(1);
    // Held arrow key: three more selections while "a" decodes.
    for (const char* path : {"b", "kaputt-c", "dd"})
        loader.request(path, {320, 240});
    decoder.release();
    decoder.waitForStart(2);
    decoder.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.size() == 2; }, 10000));
    EXPECT_EQ(decoder.started(), (std::vector<std::string>{"a", "dd"}));
    EXPECT_EQ(loaded[0][1].toSize(), QSize(1, 1));
    EXPECT_EQ(loaded[1][1].toSize(), QSize(2, 1));

    // A failure counts only for the latest selection.
    loader.request("kaputt-e", {320, 240});
    decoder.waitForStart(3);
    loader.request("f", {320, 240});
    decoder.release();
    decoder.waitForStart(4);
    decoder.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.size() == 3; }, 10000));
    EXPECT_TRUE(failed.isEmpty());
    loader.request("kaputt-g", {320, 240});
    decoder.release();
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_THAT(failed[0][0].toString().toStdString(), HasSubstr("kaputt-g"));

    // After a cancel nothing that was under way arrives.
    loader.request("h", {320, 240});
    decoder.waitForStart(6);
    loader.cancel();
    decoder.release();
    QTest::qWait(100);
    EXPECT_EQ(loaded.size(), 3);
}

} // namespace
} // namespace kelvanor::test
