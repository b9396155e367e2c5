/*
 * Drives the program's tray icon and its context menu, passing a double click and each menu choice
 * to a TrayActions object inside runReported. CreateTrayIcon does not create the icon at once; it
 * waits through showWhenTrayExists until a tray exists. DeleteTrayIcon drops both the watcher and
 * the icon. Help and log documents are opened through the DocumentOpener, but only after checking
 * that the file exists. An install problem is reported once per distinct message, as a tray
 * message when possible and otherwise on stderr.
 */
#include "TrayIcon.h"

#include "Error.h"
#include "ErrorReport.h"
#include "TrayWatch.h"

#include <QDesktopServices>
#include <QFile>
#include <QGuiApplication>
#include <QUrl>

#include <cstdio>
#include <sys/stat.h>

// Resources of a static library must be registered by name, outside any namespace.
static void registerIconResource()
{
    Q_INIT_RESOURCE(kelvanor_icons);
}

namespace kelvanor {

namespace {

const QString trayTip = QStringLiteral("Kelvanor ist aktiv ...");

// True only when stat succeeds on a regular file, so directories and missing paths both give
// false.
bool isFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Registers the resource on every call, then adds one PNG for each listed size so the platform can
// choose one.
QIcon programIcon()
{
    registerIconResource();
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/kelvanor/icons/%1.png").arg(size), QSize(size, size));
    return icon;
}

bool TrayIcon::openWithDesktop(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

TrayIcon::TrayIcon(TrayActions& actions, DocumentOpener open) : actions_(actions), open_(std::move(open))
{
    Hilfe1 = PM.addAction(QStringLiteral("Hilfe"), this, &TrayIcon::Hilfe1Click);
    N2 = PM.addSeparator();
    M_Wechsel = PM.addAction(QStringLiteral("Bild wechseln"), this, &TrayIcon::M_WechselClick);
    M_Protokoll = PM.addAction(QStringLiteral("Logdatei Anzeigen"), this, &TrayIcon::M_ProtokollClick);
    M_Einstellungen = PM.addAction(QStringLiteral("Einstellungen"), this, &TrayIcon::M_EinstellungenClick);
    N1 = PM.addSeparator();
    Beenden1 = PM.addAction(QStringLiteral("Beenden"), this, &TrayIcon::Beenden1Click);
    // The log entry's enabled state is worked out anew each time the menu opens.
    connect(&PM, &QMenu::aboutToShow, this, &TrayIcon::PMPopup);
}

TrayIcon::~TrayIcon() = default;

// Turns Qt activation reasons into the message numbers WMTrayNotify compares; Unknown gives 0, on
// which nothing acts.
int TrayIcon::trayMessage(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context: return WM_RBUTTONUP;
    case QSystemTrayIcon::DoubleClick: return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Trigger: return WM_LBUTTONUP;
    case QSystemTrayIcon::MiddleClick: return WM_MBUTTONUP;
    case QSystemTrayIcon::Unknown: break;
    }
    return 0;
}

void TrayIcon::CreateTrayIcon()
{
    // deleteLater defers the deletion to the event loop, so the watcher is not destroyed while it
    // may still be running this callback; the null check skips a call after DeleteTrayIcon or a
    // repeated one.
    trayWatcher_ = showWhenTrayExists([this] {
        if (trayWatcher_)
            trayWatcher_.release()->deleteLater();
        showIcon();
    });
}

void TrayIcon::showIcon()
{
    icon_ = std::make_unique<QSystemTrayIcon>(programIcon());
    icon_->setToolTip(trayTip);
    // Set as the context menu, the tray opens PM itself at the cursor (and
    // StatusNotifierItem hosts draw it themselves): WMTrayNotify must not.
    icon_->setContextMenu(&PM);
    connect(icon_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { WMTrayNotify(trayMessage(reason)); });
    icon_->show();
}

void TrayIcon::DeleteTrayIcon()
{
    // The watcher goes first, so a tray that appears later cannot create the icon again.
    trayWatcher_.reset();
    if (icon_)
        icon_->hide();
    icon_.reset();
}

bool TrayIcon::isShown() const
{
    // An icon counts as shown only while a tray is still available.
    return icon_ && icon_->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::WMTrayNotify(int message)
{
    // Only a double click acts here; other clicks reach the menu through setContextMenu.
    if (message == WM_LBUTTONDBLCLK)
        runReported([this] { actions_.showSettingsWindow(); });
}

void TrayIcon::PMPopup()
{
    M_Protokoll->setEnabled(isFile(actions_.logPath()));
}

void TrayIcon::openDocument(const std::string& path)
{
    // The exceptions thrown here are caught and reported by the runReported around each menu
    // handler.
    if (!isFile(path))
        throw fileOpenError(path);
    // decodeName turns the 8-bit path into a QString in the local file name encoding.
    if (!open_(QFile::decodeName(QByteArray::fromStdString(path))))
        throw noOpenerError(path);
}

void TrayIcon::Hilfe1Click()
{
    runReported([this] { openDocument(actions_.helpPath()); });
}

void TrayIcon::M_WechselClick()
{
    runReported([this] { actions_.changeWallpaperNow(); });
}

void TrayIcon::M_ProtokollClick()
{
    runReported([this] {
        // The log may have gone since the menu opened.
        if (const std::string path = actions_.logPath(); isFile(path))
            openDocument(path);
    });
}

void TrayIcon::M_EinstellungenClick()
{
    runReported([this] { actions_.showSettingsWindow(); });
}

void TrayIcon::Beenden1Click()
{
    runReported([this] { actions_.endProgram(); });
}

void TrayIcon::showInstallProblem(const QString& message)
{
    // The set is never cleared, so a message is shown at most once while the program runs.
    if (shownProblems_.contains(message))
        return;
    shownProblems_.insert(message);
    // Without a tray or without message support, the text goes to stderr.
    if (isShown() && QSystemTrayIcon::supportsMessages())
        icon_->showMessage(QStringLiteral("Kelvanor"), message, QSystemTrayIcon::Warning);
    else
        std::fprintf(stderr, "Kelvanor: %s\n", message.toLocal8Bit().constData());
}

} // namespace kelvanor
