// Not a test: writes pictures of the settings window, the preview and the
// tray icon's menu as PNG files into the folder given, for a look by eye.

#include "TA_Main.h"
#include "TPreview.h"
#include "UiFixture.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

#include <cstdio>

using namespace kelvanor;
using namespace kelvanor::test;

namespace {

void save(QWidget* widget, const QString& file)
{
    if (!widget->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [NAME_PREFIX]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString prefix = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("kelvanor");
    QDir().mkpath(out);

    WindowFolders folders;
    const Rgb colours[] = {{200, 30, 40}, {30, 120, 200}, {40, 160, 60}, {230, 190, 40}};
    for (int i = 0; i < 40; ++i)
        folders.addJpeg((i % 3 ? "" : "Urlaub 2024/") + std::string("Bild ") + std::to_string(i + 1) + ".jpg",
                        1600, 1200, colours[i % 4]);
    folders.writeSettings("Wechselzeit=0\r\nPosition=4\r\nProtokoll=1\r\nErweiterung=xls\r\n");

    RecordingInstaller installer;
    TA_Main window(installer, folders.startup());
    window.showSettings();
    auto* preview = window.findChild<TPreview*>();
    if (!QTest::qWaitFor([&] { return preview->isVisible(); }, 10000))
        std::fprintf(stderr, "the preview did not open\n");
    QTest::qWait(200);
    save(&window, out + QLatin1Char('/') + prefix + QStringLiteral("-settings.png"));
    save(preview, out + QLatin1Char('/') + prefix + QStringLiteral("-preview.png"));
    // The keyboard's focus on the two controls that draw their own, as Tab leaves it.
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        std::fprintf(stderr, "the settings window did not become active\n");
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    for (const char* name : {"SearchBildPath", "Interval_UD"}) {
        window.findChild<QWidget*>(QLatin1String(name))->setFocus(Qt::TabFocusReason);
        QTest::qWait(50);
        save(&window, out + QLatin1Char('/') + prefix + QStringLiteral("-focus-") + QLatin1String(name) +
                          QStringLiteral(".png"));
    }

    // Both windows where they stand on the screen, to see the docking.
    const QRect both = window.frameGeometry().united(preview->frameGeometry()).adjusted(-10, -10, 10, 10);
    QImage screen(both.size(), QImage::Format_RGB32);
    screen.fill(QColor(60, 80, 100));
    QPainter painter(&screen);
    painter.drawPixmap(window.geometry().topLeft() - both.topLeft(), window.grab());
    painter.drawPixmap(preview->geometry().topLeft() - both.topLeft(), preview->grab());
    painter.end();
    screen.save(out + QLatin1Char('/') + prefix + QStringLiteral("-docked.png"));

    // The menu as a right click on the icon opens it (the log exists: logging is on).
    TrayIcon& tray = window.trayIcon();
    tray.PM.popup(QPoint(40, 40));
    QTest::qWait(200);
    save(&tray.PM, out + QLatin1Char('/') + prefix + QStringLiteral("-menu.png"));
    tray.PM.hide();
    return 0;
}
