// The sway and swaybg backends against a real headless sway: what the screen
// shows is read back with grim. sway refuses to run as root, so under root the
// compositor runs as nobody, as a user's session would.

#include "CommandBackends.h"
#include "Error.h"
#include "SwaySocket.h"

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

QRgb red() { return qRgb(255, 0, 0); }
QRgb blue() { return qRgb(0, 0, 255); }
QRgb green() { return qRgb(0, 255, 0); }

void writePicture(const fs::path& path, QRgb colour)
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "BMP")) << path;
}

class HeadlessSway : public testing::Test {
protected:
    QTemporaryDir temp;
    fs::path root = temp.path().toStdString();
    fs::path runtime = root / "runtime";
    unsigned user = ::getuid();
    QProcess sway;
    std::string socket;
    std::string waylandDisplay;

    void SetUp() override
    {
        // The compositor's user must reach the pictures.
        ::chmod(root.c_str(), 0755);
        fs::create_directory(runtime);
        ::chmod(runtime.c_str(), 0700);
        if (::getuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            ASSERT_NE(nobody, nullptr);
            user = nobody->pw_uid;
            ASSERT_EQ(::chown(runtime.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        }
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        ::unsetenv("SWAYSOCK");
        ::unsetenv("I3SOCK");
    }

    void TearDown() override
    {
        sway.terminate();
        sway.waitForFinished(5000);
    }

    void startSway(const std::string& config)
    {
        const fs::path file = root / "config";
        std::ofstream(file) << config;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"SWAYSOCK", "I3SOCK", "WAYLAND_DISPLAY", "DISPLAY", "WAYLAND_SOCKET"})
            environment.remove(name);
        environment.insert("WLR_BACKENDS", "headless");
        environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        environment.insert("WLR_RENDERER", "pixman");
        environment.insert("HOME", QString::fromStdString(root.string()));
        sway.setProcessEnvironment(environment);
        sway.setWorkingDirectory(QString::fromStdString(root.string()));
        sway.setStandardOutputFile(QProcess::nullDevice());
        sway.setStandardErrorFile(QString::fromStdString((root / "sway.log").string()));
        const QStringList arguments{"-c", QString::fromStdString(file.string())};
        if (::getuid() == 0)
            sway.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "sway"} + arguments);
        else
            sway.start("sway", arguments);
        ASSERT_TRUE(sway.waitForStarted());

        QElapsedTimer clock;
        clock.start();
        while ((socket.empty() || waylandDisplay.empty()) && clock.elapsed() < 15000) {
            QThread::msleep(50);
            for (const fs::directory_entry& entry : fs::directory_iterator(runtime)) {
                const std::string name = entry.path().filename().string();
                if (name.starts_with("sway-ipc."))
                    socket = entry.path().string();
                else if (name.starts_with("wayland-") && !name.ends_with(".lock"))
                    waylandDisplay = name;
            }
        }
        ASSERT_FALSE(socket.empty()) << "sway did not start: " << readLog();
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
        grim.start("grim", {"-t", "ppm", "-g", "10,10 1x1", "-"});
        if (!grim.waitForFinished(10000) || grim.exitCode() != 0)
            return 0;
        return QImage::fromData(grim.readAllStandardOutput(), "PPM").pixel(0, 0);
    }

    // The renderer and the picture's loader may shift a colour a little.
    static bool near(QRgb a, QRgb b)
    {
        return std::abs(qRed(a) - qRed(b)) < 64 && std::abs(qGreen(a) - qGreen(b)) < 64 &&
               std::abs(qBlue(a) - qBlue(b)) < 64;
    }

    // Waits until the screen shows the colour; false when it never does.
    bool shows(QRgb colour)
    {
        QElapsedTimer clock;
        clock.start();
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
        fs::create_directories(path.parent_path());
        writePicture(path, colour);
        return path;
    }

    static std::string errorOf(DesktopBackend& backend, const std::string& path)
    {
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
        const QRgb colour = ++i % 2 ? red() : blue();
        const fs::path path = picture(name, colour);
        EXPECT_EQ(errorOf(backend, path.string()), "") << name;
        EXPECT_TRUE(shows(colour)) << name;
    }
    EXPECT_FALSE(fs::exists(root / "pwned")) << "nothing in a path is run";
}

TEST_F(HeadlessSway, ReplacesSwaysOwnBackground)
{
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
        EXPECT_NE(error.find(c.covering), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(shows(red())) << c.what << ": the user's picture stays, nothing was ended";
        TearDown();
        socket.clear();
        waylandDisplay.clear();
    }
}

TEST_F(HeadlessSway, FindsTheSocketWithoutSwaysock)
{
    startSway("output * bg #000000 solid_color\n");
    const Environment environment = [this](const char* name) {
        return std::string(name) == "XDG_RUNTIME_DIR" ? runtime.string() : std::string();
    };
    const std::string found = findSwaySocket(environment, user);
    EXPECT_EQ(found, socket);
    SwayBackend backend(std::make_shared<SystemProcessRunner>(), found, user);
    EXPECT_EQ(errorOf(backend, picture("k.bmp", green()).string()), "");
    EXPECT_TRUE(shows(green()));
}

} // namespace
} // namespace kelvanor
