#include "TA_Main.h"

#include "CatalogueView.h"
#include "ControlsAccessible.h"
#include "Error.h"
#include "ErrorReport.h"
#include "FixedFrame.h"
#include "FolderDialog.h"
#include "FormatEdit.h"
#include "Label3D.h"
#include "LeftTextCheckBox.h"
#include "PathText.h"
#include "PreviewDecode.h"
#include "ScreenInfo.h"
#include "TPreview.h"
#include "TerminationSignals.h"
#include "UpDownEx.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

#include <vector>

namespace kelvanor {

namespace {

constexpr int kTagAbbruch = 1;
constexpr int kTagOK = 2;
constexpr int kIntervalMax = 1440;
// Client sizes: the whole window, and the settings half alone.
constexpr int kClientWidth = 692;
constexpr int kClientHeight = 185;
constexpr int kSettingsHalfWidth = 384;

QString fromLocalPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// With the user's separator, as the folder edit and the settings file show it.
// File names are bytes in the system's code page (on Windows the ANSI one,
// which the settings file holds too): a folder whose name it cannot hold is
// refused, since its bytes would name another folder or none.
std::string toLocalPath(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (QFile::decodeName(bytes) != path) {
        QString lacking;
        for (const QChar c : path)
            if (QFile::decodeName(QFile::encodeName(QString(c))) != QString(c) && !lacking.contains(c))
                lacking += c;
        throw Error("Der Ordner „" + path.toStdString() + "“ enthält Zeichen, die Kelvanor in der Sprache "
                    "dieses Systems nicht speichern kann („" + lacking.toStdString() + "“). Bitte den Ordner "
                    "umbenennen oder einen anderen wählen.");
    }
    return nativeSeparators(bytes.toStdString());
}

// A separator in the log's extension would put the log into another folder.
void checkEndung(const QString& endung)
{
    for (const QChar c : endung)
        if (c.unicode() < 0x80 && isSeparator(static_cast<char>(c.unicode())))
            throw Error("Die Dateierweiterung „" + endung.toStdString() + "“ darf keinen " +
                        (c == QLatin1Char('/') ? "" : "umgekehrten ") + "Schrägstrich enthalten.");
}

} // namespace

QSize TA_Main::PrimaryScreen::size() const
{
    return primaryScreenSize();
}

std::vector<Monitor> TA_Main::PrimaryScreen::monitors() const
{
    return currentMonitors();
}

void TA_Main::SystemBeeper::beep()
{
    QApplication::beep();
}

TA_Main::TA_Main(WallpaperInstaller& installer, const StartupInfo& startup)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      scale_(font()),
      Timer([this] { runReported([this] { engine_.TimerTimer(); }); }),
      engine_(EngineServices{*this, Timer, clock_, screen_, beeper_, installer}, LocaleFormats::fromEnvironment()),
      chooser_(chooseFolder),
      previewLoader_(decodePreview),
      layoutWatch_([this] { runReported([this] { engine_.RedrawForLayout(); }); })
{
    setObjectName(QStringLiteral("A_Main"));
    setWindowTitle(QStringLiteral("Kelvanor - Settings"));
    InstallControlsAccessibility();
    createComponents();
    fitColumns();
    setTabOrder();
    runReported([&] { FormCreate(startup); });
    Preview = new TPreview(this);
    Preview->setFit(engine_.FAnpassung);
    connect(&previewLoader_, &PreviewLoader::loaded, this, &TA_Main::previewLoaded);
    connect(&previewLoader_, &PreviewLoader::failed, this, [](const QString& message) { reportError(message); });
    connect(LV->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TA_Main::LVChange);
}

TA_Main::~TA_Main() = default;

void TA_Main::FormCreate(const StartupInfo& startup)
{
    tray_.CreateTrayIcon();
    engine_.FormCreate(startup);
}

void TA_Main::FormDestroy()
{
    tray_.DeleteTrayIcon();
    runReported([this] { engine_.FormDestroy(); });
}

void TA_Main::changeWallpaperNow()
{
    engine_.M_WechselClick();
}

void TA_Main::endProgram()
{
    hide();
    requestEnd();
}

void TA_Main::createComponents()
{
    auto label = [&](const char* name, QRect designed, const QString& caption) {
        auto* l = new TLabel3D(this);
        l->setObjectName(QLatin1String(name));
        l->SetAutoSize(false);
        place(l, designed);
        l->SetCaption(caption);
        return l;
    };
    auto checkBox = [&](const char* name, QRect designed, const QString& caption) {
        auto* c = new LeftTextCheckBox(caption, this);
        c->setObjectName(QLatin1String(name));
        place(c, designed);
        return c;
    };
    auto button = [&](const char* name, QRect designed, const QString& caption, int tag) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        place(b, designed);
        b->setProperty("Tag", tag);
        return b;
    };
    auto edit = [&](const char* name, QRect designed, const QString& text) {
        auto* e = new TFormatEdit(this);
        e->setObjectName(QLatin1String(name));
        place(e, designed);
        e->SetEnterActive(false);
        e->SetText(text);
        return e;
    };
    auto highlightBackground = [](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Base, ColorToQColor(clBtnHighlight, p));
        w->setPalette(p);
    };

    SearchBildPath = new QToolButton(this);
    SearchBildPath->setObjectName(QStringLiteral("SearchBildPath"));
    place(SearchBildPath, QRect(349, 7, 23, 21));
    SearchBildPath->setAutoRaise(true);
    SearchBildPath->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    SearchBildPath->setIconSize(QSize(16, 16));
    // Reached by Tab and pressed with the space bar: the only way to the folder dialog.
    SearchBildPath->setFocusPolicy(Qt::TabFocus);
    SearchBildPath->setAccessibleName(QStringLiteral("Bilderverzeichnis wählen"));
    SearchBildPath->setToolTip(QStringLiteral("Dialog zum Suchen des Bilderverzeichnisses aufrufen."));
    connect(SearchBildPath, &QToolButton::clicked, this, [this] { runReported([this] { SearchBildPathClick(); }); });

    L_Info = label("L_Info", QRect(163, 59, 210, 31),
                   QStringLiteral("0 = kein, 1-5= Tage, >5 = Zeitintervall in Minunten"));
    L_Info->SetTransparent(true);
    L_Info->SetWordWrap(true);
    L_Info->SetBorderStyle(sbsSingle);
    L_Info->SetTextShadowColor(clBtnHighlight);

    L_Endung = label("L_Endung", QRect(4, 35, 95, 21), QStringLiteral("Dateierweiterung: "));
    L_Endung->SetLayout(tlCenter);
    L_Endung->SetTextOffsetHorz(2);
    L_Endung->SetTextShadowColor(clWhite);
    L_Endung->setToolTip(QStringLiteral("Dateierweiterung für die Protokolldatei."));

    L_Verz = label("L_Verz", QRect(4, 7, 95, 21), QStringLiteral("Bilderverzeichnis:"));
    L_Intervall = label("L_Intervall", QRect(4, 63, 95, 21), QStringLiteral("Intervall:"));
    for (TLabel3D* l : {L_Verz, L_Intervall}) {
        l->SetTransparent(true);
        l->SetLayout(tlCenter);
        l->SetTextOffsetHorz(2);
        l->SetTextShadowColor(clBtnHighlight);
    }
    L_Verz->setToolTip(QStringLiteral("Verzeichniss der Hintergrundbilder."));
    L_Intervall->setToolTip(QStringLiteral("Einstellen der Intervalzeit in Minuten/Tagen."));

    // A line at the top of its place, above the buttons.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    place(Bevel1, QRect(6, 150, 370, 2));

    Anzahl = label("Anzahl", QRect(390, 7, 295, 18), QStringLiteral("Anzahl Bilder: "));

    OK = button("OK", QRect(304, 157, 75, 25), QStringLiteral("Ü&bernehmen"), kTagOK);
    OK->setDefault(true);
    OK->setToolTip(QStringLiteral("Änderrungen übernehmen und schließen."));
    Abbruch = button("Abbruch", QRect(224, 157, 75, 25), QStringLiteral("&Abbrechen"), kTagAbbruch);
    // Return on the focused button presses that button, as on every desktop.
    Abbruch->setAutoDefault(true);
    Abbruch->setToolTip(QStringLiteral("Änderrungen verwerfen und schließen."));
    for (QPushButton* b : {OK, Abbruch})
        connect(b, &QPushButton::clicked, this, [this, b] { runReported([this, b] { ButtonClick(b); }); });

    Protokoll = checkBox("Protokoll", QRect(6, 125, 120, 17), QStringLiteral("Protokoll führen:"));
    Protokoll->setToolTip(QStringLiteral("Windowsstart /Stop protokolieren."));

    Endung = edit("Endung", QRect(96, 35, 59, 21), QStringLiteral("xls"));
    Endung->SetMaxLength(3);
    Endung->setToolTip(L_Endung->toolTip());

    L_Anpassung = label("L_Anpassung", QRect(158, 35, 92, 21), QStringLiteral("Bildanpassung:"));
    L_Anpassung->SetLayout(tlCenter);
    L_Anpassung->SetTextOffsetHorz(2);
    L_Anpassung->SetTextShadowColor(clWhite);
    L_Anpassung->setToolTip(QStringLiteral("Wie das Bild auf den Bildschirm gelegt wird."));
    Anpassung = new QComboBox(this);
    Anpassung->setObjectName(QStringLiteral("Anpassung"));
    place(Anpassung, QRect(250, 35, 126, 21));
    Anpassung->addItems({QStringLiteral("Strecken"), QStringLiteral("Füllen (Ränder abschneiden)"),
                         QStringLiteral("Einpassen (schwarze Ränder)")});
    Anpassung->setAccessibleName(QStringLiteral("Bildanpassung"));
    Anpassung->setToolTip(L_Anpassung->toolTip());

    BildPath = edit("BildPath", QRect(96, 7, 250, 21), QStringLiteral("BildPath"));
    highlightBackground(BildPath);
    BildPath->setToolTip(L_Verz->toolTip());

    Interval_UD = new TUpDownEx(this);
    Interval_UD->setObjectName(QStringLiteral("Interval_UD"));
    place(Interval_UD, QRect(133, 63, 16, 21));
    Interval = new TIntEdit(this);
    Interval->setObjectName(QStringLiteral("Interval"));
    place(Interval, QRect(96, 63, 37, 21));
    highlightBackground(Interval);
    Interval->SetEnterActive(false);
    Interval->SetValue(0);
    Interval->OnChange = [this](QObject*) { IntervalChange(); };
    Interval_UD->SetMin(0);
    Interval_UD->SetMax(kIntervalMax);
    Interval_UD->SetPosition(0);
    Interval_UD->SetWrap(false);
    Interval_UD->setFocusPolicy(Qt::TabFocus);
    Interval_UD->SetAssociate(Interval);
    // The arrows exist from now on, so the edit shows every position, hidden or not.
    Interval_UD->HandleNeeded();
    Interval_UD->OnChange = [this](QObject*, qint16 position) { Interval_UDChange(position); };
    for (QWidget* w : std::initializer_list<QWidget*>{Interval_UD, Interval})
        w->setToolTip(L_Intervall->toolTip());

    BildZufall = checkBox("BildZufall", QRect(6, 100, 120, 17), QStringLiteral("Zufällige Bildauswahl:"));
    BildZufall->setToolTip(QStringLiteral("Wählt aus den vorhandenen Bildern zufällig aus."));
    DualMonitor = checkBox("DualMonitor", QRect(162, 102, 130, 17), QStringLiteral("Dualmonitor:"));
    DualMonitor->setToolTip(QStringLiteral("Wenn es sich um eine Mehrbildschirmlösung handelt."));
    // Only a user's click runs the handler from here; a state set by the
    // program runs it from the setters below, inside the program's own step.
    connect(DualMonitor, &QCheckBox::clicked, this, [this] { runReported([this] { DualMonitorClick(); }); });
    Inclusive = checkBox("Inclusive", QRect(162, 125, 130, 17), QStringLiteral("mit Unterverzeichnisse:"));
    Inclusive->setToolTip(QStringLiteral("Auch die Bilder der Unterverzeichnisse zeigen und wechseln."));
    connect(Inclusive, &QCheckBox::clicked, this, [this] { runReported([this] { InclusiveClick(); }); });

    Liste = button("Liste", QRect(8, 157, 75, 25), QStringLiteral("Liste"), 0);
    Liste->setVisible(false);
    connect(Liste, &QPushButton::clicked, this, [this] { runReported([this] { ListeClick(); }); });

    LV = new CatalogueView(this);
    LV->setObjectName(QStringLiteral("LV"));
    place(LV, QRect(390, 28, 295, 152));
    LV->setModel(&engine_.FBildListe);
    LV->onDoubleClick = [this] { runReported([this] { LVDblClick(); }); };
    LV->setAccessibleName(QStringLiteral("Bilder"));

    // The labels name their controls for screen readers; the captions have
    // no accelerator, so the keyboard stays as it was.
    L_Verz->SetFocusControl(BildPath);
    L_Endung->SetFocusControl(Endung);
    L_Intervall->SetFocusControl(Interval);
}

void TA_Main::place(QWidget* control, const QRect& designed)
{
    designedPlaces_[control] = designed;
    control->setGeometry(scale_.rect(designed));
}

void TA_Main::fitColumns()
{
    // Each column ends at a designed x that only its own captions cross; the
    // controls right of it move along.
    struct Column {
        int from;
        std::vector<QWidget*> captions;
    };
    const Column columns[] = {
        {83, {Liste}},
        {96, {L_Verz, L_Endung, L_Intervall, Protokoll, BildZufall}},
        {250, {L_Anpassung}},
        {292, {DualMonitor, Inclusive, Abbruch}},
        {376, {OK}},
    };
    // What a control's caption lacks at the places scaled so far.
    auto lacking = [this](QWidget* control) {
        auto* label = qobject_cast<TLabel3D*>(control);
        const int needed = (label ? label->FittingSize() : control->sizeHint()).width();
        return needed - scale_.rect(designedPlaces_.at(control)).width();
    };
    for (const Column& column : columns) {
        int widen = 0;
        for (QWidget* control : column.captions)
            widen = std::max(widen, lacking(control));
        scale_.widenFrom(column.from, widen);
    }
    for (const auto& [control, designed] : designedPlaces_)
        control->setGeometry(scale_.rect(designed));
    setFixedSize(scale_.x(kClientWidth), scale_.y(kClientHeight));
}

void TA_Main::setTabOrder()
{
    QWidget* const order[] = {OK,       Abbruch,     Protokoll, Endung,     Anpassung,   BildPath, SearchBildPath,
                              Interval_UD, Interval, BildZufall, DualMonitor, Inclusive, Liste,          LV};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
}

void TA_Main::showSettings()
{
    if (!shownBefore_) {
        // Centred at the first showing only; later showings keep the user's
        // place. The window manager's frame is unknown until then: room for
        // a title bar of two lines and a border around.
        const int line = fontMetrics().height();
        const QMargins frame(line / 2, 2 * line, line / 2, line / 2);
        const QPoint framed = centredAbovePreview(size().grownBy(frame), Preview->frameGeometry().height(),
                                                  screen()->availableGeometry());
        // Created first, so that the place is the window's own, whatever frame comes around it.
        winId();
        move(framed + QPoint(frame.left(), frame.top()));
        shownBefore_ = true;
    }
    // A window minimised by the window manager comes back as it was.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TA_Main::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous()) {
        // The native window exists now and is not yet mapped.
        askForFixedFrame(*windowHandle());
        FormShow();
    }
}

void TA_Main::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    WMMove();
}

void TA_Main::closeEvent(QCloseEvent* event)
{
    // The window manager's close acts like "Abbrechen"; the program's own
    // close (at its end) goes through.
    if (!event->spontaneous()) {
        event->accept();
        return;
    }
    event->ignore();
    runReported([this] { ButtonClick(Abbruch); });
}

void TA_Main::keyPressEvent(QKeyEvent* event)
{
    // Return that no control took clicks the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OK->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TA_Main::ButtonClick(QObject* Sender)
{
    closePreview();
    if (Sender->property("Tag").toInt() == kTagAbbruch)
        engine_.FillControls();
    else
        acceptSettings();
    hide();
}

void TA_Main::acceptSettings()
{
    const QString folder = bildPathText();
    const std::string bildPath = toLocalPath(folder);
    const bool folderTyped = bildPath != engine_.FBildPath;
    const QString endung = Endung->Text();
    // Refused before anything changes, so the window stays open for a correction.
    checkEndung(endung);
    if (folderTyped && !QFileInfo(folder).isDir())
        throw Error("Das Bilderverzeichnis „" + folder.toStdString() + "“ gibt es nicht.");

    // A folder typed by hand: the catalogue follows it, so that the list, the
    // preview and the next change all mean the pictures of that folder.
    if (folderTyped) {
        engine_.FBildPath = bildPath;
        engine_.FillList();
    }

    SettingsInput input;
    input.bildPath = bildPath;
    input.intervalPosition = Interval_UD->Position();
    input.protokoll = Protokoll->isChecked();
    input.bildZufall = BildZufall->isChecked();
    input.dualMonitor = DualMonitor->isChecked();
    input.inclusive = Inclusive->isChecked();
    input.endung = endung.toStdString();
    input.anpassung = pictureFit(Anpassung->currentIndex());
    engine_.AcceptSettings(input);
}

void TA_Main::SearchBildPathClick()
{
    const QString chosen = BrowseFolder(QStringLiteral("Bildverzeichnis wählen"));
    if (!chosen.isEmpty()) {
        toLocalPath(chosen); // a name the system cannot store stops here, with the reason
        BildPath->SetText(chosen);
    }
    engine_.FBildPath = toLocalPath(bildPathText());
    engine_.FillList();
}

QString TA_Main::BrowseFolder(const QString& title)
{
    QString folder = QDir::toNativeSeparators(chooser_(this, title));
    if (!folder.isEmpty() && !folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

void TA_Main::IntervalChange()
{
    if (Interval->Value() > kIntervalMax)
        Interval->SetValue(kIntervalMax);
    if (Interval->Value() < 0)
        Interval->SetValue(0);
}

void TA_Main::Interval_UDChange(qint16 position)
{
    Interval->SetValue(position);
}

void TA_Main::DualMonitorClick()
{
    engine_.DualMonitorClick(DualMonitor->isChecked());
}

void TA_Main::InclusiveClick()
{
    engine_.InclusiveClick();
}

void TA_Main::LVDblClick()
{
    engine_.LVDblClick(selectedRow());
}

void TA_Main::FormShow()
{
    const int position = engine_.FPosition;
    if (position < 0 || position >= engine_.FBildListe.count()) {
        LV->selectionModel()->clearSelection();
        return;
    }
    selectListItem(position);
    LV->scrollTo(engine_.FBildListe.index(position), QAbstractItemView::PositionAtTop);
}

void TA_Main::ListeClick()
{
    const int half = scale_.x(kSettingsHalfWidth);
    setFixedWidth(width() == half ? scale_.x(kClientWidth) : half);
}

void TA_Main::LVChange()
{
    if (!isVisible())
        return;
    const int row = selectedRow();
    if (row < 0)
        return;
    // The entry's full path: the folder the catalogue was built from and the
    // caption, also when the folder was typed without its final "/".
    previewLoader_.request(std::string(engine_.FBildListe.at(row)), Preview->pictureArea());
}

void TA_Main::previewLoaded(const QImage& image, QSize size)
{
    Preview->setPicture(image, size);
    if (Preview->isVisible() || !isVisible())
        return;
    // Docked at its first showing; later it stays where it stood until the
    // settings window moves.
    if (!previewPlaced_)
        dockPreview();
    Preview->show();
    LV->setFocus();
}

void TA_Main::WMMove()
{
    if (Preview && Preview->isVisible())
        dockPreview();
}

void TA_Main::dockPreview()
{
    // The frame while the window manager is still framing the window may be
    // anything; the window itself then.
    QRect settings = frameGeometry();
    if (!settings.contains(geometry()))
        settings = geometry();
    Preview->move(dockedPreview(settings, Preview->frameGeometry().size(), screen()->availableGeometry()));
    previewPlaced_ = true;
}

int TA_Main::selectedRow() const
{
    const QModelIndexList rows = LV->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString TA_Main::bildPathText() const
{
    return BildPath->Text();
}

// SettingsControls

void TA_Main::setBildPathText(const std::string& text)
{
    BildPath->SetText(fromLocalPath(text));
}

void TA_Main::setIntervalPosition(std::int16_t position)
{
    // Reading first takes in what was typed into the edit since, so that the
    // stored position is written back even when it equals the last one set.
    Interval_UD->Position();
    Interval_UD->SetPosition(position);
}

void TA_Main::setIntervalMinimum(int minimum)
{
    Interval_UD->SetMin(qint16(minimum));
}

void TA_Main::setProtokollChecked(bool checked)
{
    Protokoll->setChecked(checked);
}

void TA_Main::setBildZufallChecked(bool checked)
{
    BildZufall->setChecked(checked);
}

void TA_Main::setDualMonitorChecked(bool checked)
{
    if (checked == DualMonitor->isChecked())
        return;
    DualMonitor->setChecked(checked);
    DualMonitorClick();
}

void TA_Main::setInclusiveChecked(bool checked)
{
    if (checked == Inclusive->isChecked())
        return;
    Inclusive->setChecked(checked);
    InclusiveClick();
}

bool TA_Main::isInclusiveChecked() const
{
    return Inclusive->isChecked();
}

void TA_Main::setEndungText(const std::string& text)
{
    Endung->SetText(QString::fromStdString(text));
}

void TA_Main::setAnpassung(PictureFit fit)
{
    Anpassung->setCurrentIndex(int(fit));
    if (Preview)
        Preview->setFit(fit);
}

void TA_Main::setAnzahlText(const QString& text)
{
    Anzahl->SetCaption(text);
}

void TA_Main::closePreview()
{
    previewLoader_.cancel();
    if (Preview && Preview->isVisible())
        Preview->hide();
}

void TA_Main::selectListItem(int index)
{
    if (index < 0 || index >= engine_.FBildListe.count()) {
        LV->selectionModel()->clearSelection();
        return;
    }
    LV->selectionModel()->setCurrentIndex(engine_.FBildListe.index(index),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TA_Main::showInstallProblem(const QString& message)
{
    tray_.showInstallProblem(message);
}

} // namespace kelvanor
