#pragma once
// The icon in the notification area and its menu PM. The mouse reports of the
// icon keep the codes of the Windows tray (WMTrayNotify): a context request is
// 0x205, a double click 0x203, a single activation does nothing.

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSet>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

class QAction;

namespace kelvanor {

// What the icon and its menu reach in the main window.
class TrayActions {
public:
    virtual ~TrayActions() = default;
    virtual void showSettingsWindow() = 0;
    virtual void changeWallpaperNow() = 0; // the next picture, now
    virtual void endProgram() = 0;
    virtual std::string logPath() const = 0;
    virtual std::string helpPath() const = 0;
};

// The program's own icon, in all its sizes.
QIcon programIcon();

class TrayIcon : public QObject {
    Q_OBJECT
public:
    // Opens a document with the desktop's default program; false when it cannot.
    using DocumentOpener = std::function<bool(const QString& path)>;
    static bool openWithDesktop(const QString& path);

    explicit TrayIcon(TrayActions& actions, DocumentOpener open = openWithDesktop);
    ~TrayIcon() override;

    // Mouse messages of the icon.
    static constexpr int WM_LBUTTONUP = 0x202;
    static constexpr int WM_LBUTTONDBLCLK = 0x203;
    static constexpr int WM_RBUTTONUP = 0x205;
    static constexpr int WM_MBUTTONUP = 0x208;
    static int trayMessage(QSystemTrayIcon::ActivationReason reason);

    // Shows the icon; when there is no notification area yet, it appears as
    // soon as one does.
    void CreateTrayIcon();
    void DeleteTrayIcon();
    bool isShown() const;

    void WMTrayNotify(int message);
    void PMPopup();
    void Hilfe1Click();
    void M_WechselClick();
    void M_ProtokollClick();
    void M_EinstellungenClick();
    void Beenden1Click();

    // A wallpaper installation problem, once per run and reason (the start's
    // restore and the changes report alike): a notification from the icon, or
    // one line on stderr when there is no notification area.
    void showInstallProblem(const QString& message);

    QMenu PM;
    QAction* Hilfe1;
    QAction* N2;
    QAction* M_Wechsel;
    QAction* M_Protokoll;
    QAction* M_Einstellungen;
    QAction* N1;
    QAction* Beenden1;

private:
    void showIcon();
    void openDocument(const std::string& path);

    TrayActions& actions_;
    DocumentOpener open_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::unique_ptr<QObject> trayWatcher_;
    QSet<QString> shownProblems_;
};

} // namespace kelvanor
