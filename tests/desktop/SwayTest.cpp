// The sway and swaybg backends against a real headless sway: what the screen
// shows is read back with grim. sway refuses to run as root, so under root the
// compositor runs as nobody, as a user's session would.

#include "CommandBackends.h"
#include "Error.h"
#include "SwaySocket.h"
#include "WallpaperInstaller.h"
#include "WaylandOutputs.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvanor {

namespace {

namespace fs = std::filesystem;

// The three pure colours differ by 255 in at least one channel, so near() with its tolerance of 64
// never takes one for another.
QRgb red() { return qRgb(255, 0, 0); }
QRgb blue() { return qRgb(0, 0, 255); }
QRgb green() { return qRgb(0, 255, 0); }

// Writes a 32x32 BMP in one colour; a failed save ends only this helper through ASSERT_TRUE, and
// the caller goes on with a missing file.
void writePicture(const fs::path& path, QRgb colour)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP")) << path;
}

// Each test starts a headless sway of its own with a private runtime folder, finds its IPC socket
// and Wayland display, and reads what the screen shows with grim; socket and waylandDisplay stay
// empty until startSway fills them.
class HeadlessSway : public testing::Test {
protected:
    QTemporaryDir temp;
    // This initialiser uses temp, which works only because temp is declared above it and so is
    // built first.
    fs::path root = temp.path().toStdString();
    fs::path runtime = root / "runtime";
    // The uid the compositor runs as; under root SetUp replaces it with nobody's uid, and each
    // backend is given it.
    unsigned user = ::getuid();
    QProcess sway;
    // How many headless outputs sway creates; a test sets it before it calls startSway.
    int outputs = 1;
    std::string socket;
    std::string waylandDisplay;

    void SetUp() override
    {
        // The compositor's user must reach the pictures.
        ::chmod(root.c_str(), 0755);
        // runtime becomes XDG_RUNTIME_DIR both for sway and for this process, so the socket search
        // in startSway, grim and the backends all look in one folder.
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        if (::getuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            user = nobody->pw_uid;
            // Mode 0700 would shut out a compositor running as nobody, so under root the folder is
            // handed to nobody and its group.
            ASSERT_EQ(::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("SWAYSOCK");
        ::unsetenv("I3SOCK");
    }

    void TearDown() override
    {
        // Also called from inside a test to stop one sway before the next starts; it waits at most
        // five seconds for the process to end.
        sway.terminate();
        sway.waitForFinished(5000);
    }

    void startSway(const std::string& config)
    {
        const fs::path file = root / "config";
        std::ofstream(file) << config;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Dropping these keeps sway and the programs it runs from joining the caller's own session
        // or display.
        for (const char* name : {"SWAYSOCK", "I3SOCK", "WAYLAND_DISPLAY", "DISPLAY", "WAYLAND_SOCKET"})
            environment.remove(name);
        environment.insert("WLR_BACKENDS", "headless");
        environment.insert("WLR_HEADLESS_OUTPUTS", QString::number(outputs));
        environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        environment.insert("WLR_RENDERER", "pixman");
        environment.insert("HOME", QString::fromStdString(root.string()));
        sway.setProcessEnvironment(environment);
        sway.setWorkingDirectory(QString::fromStdString(root.string()));
        sway.setStandardOutputFile(QProcess::nullDevice());
        // stderr goes to sway.log, which readLog returns when a start fails.
        sway.setStandardErrorFile(QString::fromStdString((root / "sway.log").string()));
        const QStringList arguments{"-c", QString::fromStdString(file.string())};
        // setpriv drops to nobody and nogroup with no extra groups, the same owner SetUp gave the
        // runtime folder.
        if (::getuid() == 0)
            sway.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway"} + arguments);
        else
            sway.start("sway", arguments);
        ASSERT_TRUE(sway.waitForStarted());

        QElapsedTimer clock;
        clock.start();
        // The folder is polled every 50 ms for up to 15 s until both sockets have appeared.
        while ((socket.empty() || waylandDisplay.empty()) && clock.elapsed() < 15000) {
            QThread::msleep(50);
            for (const fs::directory_entry& entry : fs::directory_iterator(runtime)) {
                const std::string name = entry.path().filename().string();
                // For example, wayland-1 and wayland-1.lock give waylandDisplay "wayland-1"; the
                // lock file is skipped.
                if (name.starts_with("sway-ipc."))
                    socket = entry.path().string();
                else if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                    waylandDisplay = name;
            }
        }
        ASSERT_FALSE(socket.empty()) << "sway did not start: " << readLog();
        // Once both are found, WAYLAND_DISPLAY is exported, so grim and waylandOutputs() in this
        // process reach this sway.
        ASSERT_FALSE(waylandDisplay.empty());
        ::setenv("WAYLAND_DISPLAY", waylandDisplay.c_str(), 1);
    }

    std::string readLog() const
    {
        std::ifstream file(root / "sway.log");
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The colour the screen shows, through grim.
    QRgb shown()
    {
        QProcess grim;
        // Captures only the 1x1 region at 10,10 as PPM on stdout.
        grim.start("grim", {"-t", "ppm", "-g", "10,10 1x1", "-"});
        // Returns 0, which is black, on a timeout or error, so shows() keeps polling instead of
        // failing at once.
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
            return 0;
        return QImage::fromData(grim.readAllStandardOutput(), "PPM").pixel(0, 0);
    }

    // What one output shows, at its device pixels.
    QImage shownOn(const std::string& output)
    {
        QProcess grim;
        // -o captures one whole output, so the image has the output's device pixel size.
        grim.start("grim", {"-t", "ppm", "-o", QString::fromStdString(output), "-"});
        // An empty image never matches a monitor size, so the caller's size check fails.
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
            return {};
        return QImage::fromData(grim.readAllStandardOutput(), "PPM");
    }

    // The renderer and the picture's loader may shift a colour a little.
    static bool near(QRgb a, QRgb b)
    {
        // Each channel must differ by less than 64: (200,30,0) is near red (55, 30, 0), while
        // (180,0,0) is not (75).
        return std::abs(qRed(a) - qRed(b)) < 64 && std::abs(qGreen(a) - qGreen(b)) < 64 &&
               std::abs(qBlue(a) - qBlue(b)) < 64;
    }

    // Waits until the screen shows the colour; false when it never does.
    bool shows(QRgb colour)
    {
        QElapsedTimer clock;
        clock.start();
        // Polls about every 100 ms for 5 s; one grim call may itself wait up to 10 s, so a wait
        // can last longer.
        while (clock.elapsed() < 5000) {
            if (near(shown(), colour))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    fs::path picture(const std::string& name, QRgb colour)
    {
        const fs::path path = root / name;
        // A name with "/" makes its folders below root.
        fs::create_directories(path.parent_path());
        writePicture(path, colour);
        return path;
    }

    static std::string errorOf(DesktopBackend& backend, const std::string& path)
    {
        // Success gives an empty string; an exception that is not an Error is not caught and fails
        // the test.
        try {
            backend.apply(path);
        } catch (const Error& error) {
            return error.what();
        }
        return "";
    }
};

TEST_F(HeadlessSway, ShowsPathsWithBlanksQuotesAndShellCharacters)
{
    startSway("output * bg #000000 solid_color\n");
    SwayBackend backend(std::make_shared<SystemProcessRunner>(), socket, user);
    const char* names[] = {
        "Jürgen Müller/Bilder/kelvanor-1.bmp",
        "it's \"quoted\" $HOME.bmp",
        "two  blanks and\ta tab.bmp",
        "back\\slash\\n ~tilde.bmp",
        "semi;colon,comma [x] {y} *?.bmp",
        "$(touch pwned) `touch pwned` a$$b.bmp",
        "a\\$HOME trailing .bmp",
    };
    int i = 0;
    for (const char* name : names) {
        // i=1 gives red, i=2 blue, and so on: each picture differs from the one before, so shows()
        // proves the screen changed.
        const QRgb colour = ++i % 2 ? red() : blue();
        const fs::path path = picture(name, colour);
        EXPECT_EQ(errorOf(backend, path.string()), "") << name;
        EXPECT_TRUE(shows(colour)) << name;
    }
    // sway runs with root as its working folder, so a shell running the backticks or $(...) in a
    // name would create root/pwned.
    EXPECT_FALSE(fs::exists(root / "pwned")) << "nothing in a path is run";
}

TEST_F(HeadlessSway, ReplacesSwaysOwnBackground)
{
    // sway starts with its own red picture through output bg, which the backend must replace.
    startSway("output * bg " + picture("old.bmp", red()).string() + " fill\n");
    ASSERT_TRUE(shows(red()));
    SwayBackend backend(std::make_shared<SystemProcessRunner>(), socket, user);
    EXPECT_EQ(errorOf(backend, picture("new.bmp", blue()).string()), "");
    EXPECT_TRUE(shows(blue()));
}

// sway stacks a newer background under an older one: the user's own swaybg,
// or sway's "output bg" under the swaybg backend, hides every new picture.
TEST_F(HeadlessSway, SaysWhichBackgroundProgramHidesThePictureInsteadOfSuccess)
{
    const std::string userPicture = picture("user.bmp", red()).string();
    const struct {
        const char* what;
        std::string config;
        bool swaymsg;
        std::string covering;
    } cases[] = {
        {"exec swaybg, swaymsg", "exec swaybg -i " + userPicture + " -m fill\n", true,
         "swaybg -i " + userPicture + " -m fill"},
        {"sway's output bg, swaybg", "output * bg " + userPicture + " fill\n", false,
         "swaybg -o * -i " + userPicture + " -m fill"},
    };
    for (const auto& c : cases) {
        // Each case starts its own sway with its own background program already running.
        startSway(c.config);
        ASSERT_TRUE(shows(red())) << c.what;
        const auto runner = std::make_shared<SystemProcessRunner>();
        std::unique_ptr<DesktopBackend> backend;
        if (c.swaymsg)
            backend = std::make_unique<SwayBackend>(runner, socket, user);
        else
            backend = std::make_unique<SwaybgBackend>(runner, root / "swaybg.pid", user);
        const std::string error = errorOf(*backend, picture("new.bmp", blue()).string());
        EXPECT_NE(error.find("Ein anderes Hintergrundprogramm verdeckt jedes neue Bild"), std::string::npos)
            << c.what << ": " << error;
        // For the second case the expected command is the swaybg that sway itself started for its
        // output bg line.
        EXPECT_NE(error.find(c.covering), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(shows(red())) << c.what << ": the user's picture stays, nothing was ended";
        TearDown();
        // Clearing both names makes the next startSway poll for fresh sockets instead of stopping
        // at once on the old ones.
        socket.clear();
        waylandDisplay.clear();
    }
}

TEST_F(HeadlessSway, FindsTheSocketWithoutSwaysock)
{
    startSway("output * bg #000000 solid_color\n");
    // Only XDG_RUNTIME_DIR has a value, so findSwaySocket must find the socket without SWAYSOCK or
    // I3SOCK.
    const Environment environment = [this](const char* name) {
        return std::string(name) == "XDG_RUNTIME_DIR" ? runtime.string() : std::string();
    };
    const std::string found = findSwaySocket(environment, user);
    EXPECT_EQ(found, socket);
    SwayBackend backend(std::make_shared<SystemProcessRunner>(), found, user);
    EXPECT_EQ(errorOf(backend, picture("k.bmp", green()).string()), "");
    EXPECT_TRUE(shows(green()));
}

// Two outputs of other sizes, one turned and scaled: each shows its own picture,
// made at the size the compositor reports, whole and the right way up.
TEST_F(HeadlessSway, EachOutputShowsItsOwnPictureWhole)
{
    outputs = 2;
    // HEADLESS-2's 800x600 mode turned by 90 degrees is 600x800 device pixels; scale 2 changes the
    // layout size, not the device pixels.
    startSway("output HEADLESS-1 mode 640x480 position 0 0\n"
              "output HEADLESS-2 mode 800x600 position 640 0 transform 90 scale 2\n"
              "output * bg #000000 solid_color\n");
    std::vector<Monitor> monitors;
    QElapsedTimer clock;
    clock.start();
    // The configuration takes hold a moment after the socket appears.
    while (clock.elapsed() < 5000) {
        monitors = monitorLayout(waylandOutputs());
        // Waits for the turned size, since at first the second output may still report its
        // untransformed mode.
        if (monitors.size() == 2 && monitors[1].size == QSize(600, 800))
            break;
        QThread::msleep(100);
    }
    // wl_output tells no place in the layout (sway answers 0,0): names and sizes only.
    ASSERT_EQ(monitors.size(), 2u) << readLog();
    EXPECT_EQ(monitors[0].name, "HEADLESS-1");
    EXPECT_EQ(monitors[0].size, QSize(640, 480));
    EXPECT_EQ(monitors[1].name, "HEADLESS-2");
    EXPECT_EQ(monitors[1].size, QSize(600, 800)) << "turned, at its device pixels";

    // Four colours in the quarters show any turn or cut.
    const QRgb quarters[] = {red(), green(), blue(), qRgb(255, 255, 255)};
    std::vector<MonitorPicture> pictures;
    for (const Monitor& monitor : monitors) {
        QImage image(monitor.size, QImage::Format_RGB32);
        // q=0 top-left red, q=1 top-right green, q=2 bottom-left blue, q=3 bottom-right white; for
        // 640x480, w=320 and h=240, so quarter 3 fills x 320–639 and y 240–479.
        const int w = monitor.size.width() / 2, h = monitor.size.height() / 2;
        for (int q = 0; q < 4; ++q)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    image.setPixel(x + (q % 2) * w, y + (q / 2) * h, quarters[q]);
        const fs::path path = root / (monitor.name + ".bmp");
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP"));
        pictures.push_back({monitor, path.string()});
    }
    SwayBackend backend(std::make_shared<SystemProcessRunner>(), socket, user);
    // Called directly, not through errorOf, so an Error here fails the test as an uncaught
    // exception.
    backend.applyEach(pictures);

    for (const Monitor& monitor : monitors) {
        SCOPED_TRACE(monitor.name);
        QImage shot;
        bool whole = false;
        clock.restart();
        // Polls until the shot has the monitor's size with red top-left and white bottom-right,
        // which is when the new picture is fully drawn.
        while (!whole && clock.elapsed() < 5000) {
            shot = shownOn(monitor.name);
            whole = shot.size() == monitor.size && near(shot.pixel(0, 0), red())
                    && near(shot.pixel(shot.width() - 1, shot.height() - 1), qRgb(255, 255, 255));
            if (!whole)
                QThread::msleep(100);
        }
        ASSERT_EQ(shot.size(), monitor.size);
        // For a look by eye.
        if (const char* look = std::getenv("KELVANOR_SCENARIO_LOOK"))
            shot.save(QString("%1/sway-%2.png").arg(look, QString::fromStdString(monitor.name)));
        // Samples the centre of each quarter: on 640x480, quarter 1 is read at (480,120).
        const int w = monitor.size.width() / 2, h = monitor.size.height() / 2;
        for (int q = 0; q < 4; ++q)
            EXPECT_TRUE(near(shot.pixel(w / 2 + (q % 2) * w, h / 2 + (q / 2) * h), quarters[q])) << "quarter " << q;
        // The edges of the picture are on the screen: nothing is cut away.
        EXPECT_TRUE(near(shot.pixel(shot.width() - 1, 0), green()));
        // With the top-left and bottom-right corners checked in the loop, these two show that all
        // four corners of the picture are on screen.
        EXPECT_TRUE(near(shot.pixel(0, shot.height() - 1), blue()));
    }
}

} // namespace
} // namespace kelvanor
