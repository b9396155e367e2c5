#pragma once
// The settings window: the program's main window. It owns the wallpaper engine
// and is the engine's view of the controls; it lives hidden from start to end
// and is shown on demand.

#include "EngineServices.h"
#include "FormScale.h"
#include "PreviewLoader.h"
#include "QtServices.h"
#include "ScreenLayoutWatch.h"
#include "TrayIcon.h"
#include "WallpaperEngine.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QFrame;
class QPushButton;
class QToolButton;
class QTreeView;

class QComboBox;

namespace kelvanor {

class CatalogueView;
class LeftTextCheckBox;
class TFormatEdit;
class TIntEdit;
class TLabel3D;
class TPreview;
class TUpDownEx;
class WallpaperInstaller;

class TA_Main : public QWidget, public SettingsControls, private TrayActions {
    Q_OBJECT
public:
    // Builds the window hidden and runs FormCreate; an error there is reported
    // and the window goes on with what the steps before it set up.
    TA_Main(WallpaperInstaller& installer, const StartupInfo& startup);
    ~TA_Main() override;

    // Shows the window, brings it to the front and gives it the focus, as
    // "Einstellungen" does; FormShow runs when it was hidden.
    void showSettings();
    // The end of the program: runs before the window goes.
    void FormDestroy();

    WallpaperEngine& engine() { return engine_; }
    TrayIcon& trayIcon() { return tray_; }
    const FormScale& formScale() const { return scale_; }

    // The modal folder chooser behind the browse button; returns the chosen
    // folder or an empty text when cancelled.
    using FolderChooser = std::function<QString(QWidget* parent, const QString& title)>;
    void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }

    // SettingsControls: the controls the engine fills, reads and selects.
    void setBildPathText(const std::string& text) override;
    void setIntervalPosition(std::int16_t position) override;
    void setIntervalMinimum(int minimum) override;
    void setProtokollChecked(bool checked) override;
    void setBildZufallChecked(bool checked) override;
    void setDualMonitorChecked(bool checked) override;
    void setInclusiveChecked(bool checked) override;
    bool isInclusiveChecked() const override;
    void setEndungText(const std::string& text) override;
    void setAnpassung(PictureFit fit) override;
    void setAnzahlText(const QString& text) override;
    void closePreview() override;
    void selectListItem(int index) override;
    void showInstallProblem(const QString& message) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // TrayActions: what the icon and its menu reach.
    void showSettingsWindow() override { showSettings(); }
    void changeWallpaperNow() override;
    void endProgram() override;
    std::string logPath() const override { return engine_.logPath(); }
    std::string helpPath() const override { return engine_.helpPath(); }

    void FormCreate(const StartupInfo& startup);
    void createComponents();
    // Sets a control to its designed place scaled, and keeps that place for
    // a later fitting of the columns.
    void place(QWidget* control, const QRect& designed);
    // Widens the columns whose captions need it and places every control anew.
    void fitColumns();
    void setTabOrder();

    // Handlers of the window's controls.
    void ButtonClick(QObject* Sender);
    void SearchBildPathClick();
    QString BrowseFolder(const QString& title);
    void IntervalChange();
    void Interval_UDChange(qint16 position);
    void DualMonitorClick();
    void InclusiveClick();
    void LVDblClick();
    void FormShow();
    void ListeClick();
    void LVChange();
    void WMMove();
    void previewLoaded(const QImage& image, QSize size);
    void dockPreview();

    void acceptSettings();
    int selectedRow() const;
    QString bildPathText() const;

    FormScale scale_;
    std::map<QWidget*, QRect> designedPlaces_;

    QToolButton* SearchBildPath = nullptr;
    TLabel3D* L_Info = nullptr;
    TLabel3D* L_Endung = nullptr;
    TLabel3D* L_Verz = nullptr;
    TLabel3D* L_Intervall = nullptr;
    QFrame* Bevel1 = nullptr;
    TLabel3D* Anzahl = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Abbruch = nullptr;
    LeftTextCheckBox* Protokoll = nullptr;
    TFormatEdit* Endung = nullptr;
    TLabel3D* L_Anpassung = nullptr;
    QComboBox* Anpassung = nullptr; // items in the order of the PictureFit values
    TFormatEdit* BildPath = nullptr;
    TUpDownEx* Interval_UD = nullptr;
    TIntEdit* Interval = nullptr;
    LeftTextCheckBox* BildZufall = nullptr;
    LeftTextCheckBox* DualMonitor = nullptr;
    LeftTextCheckBox* Inclusive = nullptr;
    QPushButton* Liste = nullptr;
    CatalogueView* LV = nullptr;
    TPreview* Preview = nullptr; // exists from the end of FormCreate on

    class PrimaryScreen : public Screen {
    public:
        QSize size() const override;
        std::vector<Monitor> monitors() const override;
    };
    class SystemBeeper : public Beeper {
    public:
        void beep() override;
    };

    QtChangeTimer Timer;
    SystemClock clock_;
    PrimaryScreen screen_;
    SystemBeeper beeper_;
    WallpaperEngine engine_;
    TrayIcon tray_{*this};
    FolderChooser chooser_;
    PreviewLoader previewLoader_;
    ScreenLayoutWatch layoutWatch_; // the picture shown follows a new layout of the monitors
    bool shownBefore_ = false;
    bool previewPlaced_ = false;
};

} // namespace kelvanor
