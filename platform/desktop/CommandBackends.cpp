/*
 * Sets the wallpaper by running helper programs through a shared ProcessRunner. PcmanfmBackend
 * runs pcmanfm or pcmanfm-qt against a desktop instance that is already running. SwayBackend sends
 * one swaymsg "output … bg" command per output over sway's socket. SwaybgBackend starts its own
 * detached swaybg, then stops the one it recorded in a pid file. Before changing anything, both
 * Wayland backends call requireNothingCovers, which throws when a background program that would
 * stay running belongs to the same user and the same Wayland socket.
 */
#include "CommandBackends.h"

#include "DesktopDetection.h"

#include "Error.h"
#include "WallpaperInstaller.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <string_view>
#include <unistd.h>

namespace kelvanor {
namespace {

// Without its desktop instance, pcmanfm would start one and never return.
constexpr int kPcmanfmTimeoutMs = 10000;
// Applies to each single swaymsg call, so several outputs can take several times this long.
constexpr int kSwaymsgTimeoutMs = 5000;

// QFile::decodeName turns the raw bytes of the path into a QString in the file-name encoding Qt
// uses, so non-ASCII paths reach QFile and QSettings unchanged.
QString qtPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

PcmanfmBackend::PcmanfmBackend(std::shared_ptr<ProcessRunner> runner, Flavour flavour,
                               std::filesystem::path configHome)
    : runner_(std::move(runner))
    , flavour_(flavour)
    , configHome_(std::move(configHome))
{
}

// Only pcmanfm-qt processes of the current user that have "--desktop" among their words count.
// Within them the last profile option wins, in either form: "--profile=lxqt" gives "lxqt"
// (substr(10) skips the ten characters of "--profile="), and "--profile lxqt" or "-p lxqt" gives
// the same. With configHome ~/.config and that profile, the result is
// ~/.config/pcmanfm-qt/lxqt/settings.conf; with no such process it uses the "default" profile.
std::filesystem::path PcmanfmBackend::lxqtSettingsFile() const
{
    // The profile of the running desktop instance (LXQt starts it with --profile=lxqt).
    std::string profile = "default";
    for (const ProcessInfo& process : runner_->processesOf({"pcmanfm-qt"}, ::getuid())) {
        const std::vector<std::string>& words = process.arguments;
        if (std::find(words.begin(), words.end(), "--desktop") == words.end())
            continue;
        // Starts at the second word. An option word that is the last word, with no value after it,
        // is ignored.
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (words[i].starts_with("--profile="))
                profile = words[i].substr(10);
            else if ((words[i] == "--profile" || words[i] == "-p") && i + 1 < words.size())
                profile = words[i + 1];
        }
    }
    return configHome_ / "pcmanfm-qt" / profile / "settings.conf";
}

bool PcmanfmBackend::persists() const
{
    // The LXDE flavour is never asked about its settings, which is why it gets no configHome.
    if (flavour_ == Flavour::Lxde)
        return true;
    const QString file = qtPath(lxqtSettingsFile());
    if (!QFile::exists(file))
        return true;  // the system's defaults show a picture
    // pcmanfm-qt reads any other word, a missing one too, as "colour only".
    static const QStringList pictureModes{"stretch", "fit", "center", "tile", "zoom"};
    // The comparison is case-sensitive: "stretch" counts as a picture mode, while "Stretch",
    // "color" or an empty value means the picture does not survive.
    return pictureModes.contains(QSettings(file, QSettings::IniFormat).value("Desktop/WallpaperMode").toString());
}

std::string PcmanfmBackend::name() const
{
    return flavour_ == Flavour::Lxde ? "LXDE" : "LXQt";
}

std::string PcmanfmBackend::program() const
{
    return flavour_ == Flavour::Lxde ? "pcmanfm" : "pcmanfm-qt";
}

// pcmanfm takes each option and its value as one word joined by "=", while pcmanfm-qt takes them
// as two words. The mode is always stretch.
std::vector<std::string> PcmanfmBackend::arguments(const std::string& path) const
{
    if (flavour_ == Flavour::Lxde)
        return {"--set-wallpaper=" + path, "--wallpaper-mode=stretch"};
    return {"--set-wallpaper", path, "--wallpaper-mode", "stretch"};
}

void PcmanfmBackend::apply(const std::string& path)
{
    // This check keeps the run that follows from waiting on a desktop instance that pcmanfm would
    // start itself and never leave.
    if (!runner_->isRunning(program(), "--desktop"))
        throw Error(program() + " läuft nicht als Arbeitsfläche (--desktop).");
    requireSuccess(runner_->run(program(), arguments(path), kPcmanfmTimeoutMs), program());
}

namespace {

// Programs that draw a wlroots desktop's background.
const std::vector<std::string> kBackgroundPrograms{"swaybg", "wbg", "swww-daemon", "wpaperd", "hyprpaper", "mpvpaper"};

// Joins the words with single spaces and no quoting, for the error text only: {"swaybg", "-i", "a
// b"} gives "swaybg -i a b".
std::string commandLine(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

// Throws when a background program that the change leaves running would cover
// the new picture.
void requireNothingCovers(ProcessRunner& runner, unsigned user, const std::function<bool(const ProcessInfo&)>& replaced)
{
    // A background program of another compositor of the same user (a second
    // session, a nested sway) covers nothing here.
    const std::string ours =
        waylandSocketOf(processEnvironment("WAYLAND_DISPLAY"), processEnvironment("XDG_RUNTIME_DIR"));
    // Every listed background program of the given user is checked, not only those of the current
    // process's user.
    for (const ProcessInfo& process : runner.processesOf(kBackgroundPrograms, user)) {
        // A process whose socket is unknown (empty) counts as drawing on this compositor, so it
        // blocks the change.
        if (replaced(process) || (!process.waylandSocket.empty() && process.waylandSocket != ours))
            continue;
        // Throws on the first such process found. No process is stopped here.
        throw Error("Ein anderes Hintergrundprogramm verdeckt jedes neue Bild (Prozess " +
                    std::to_string(process.pid) + ": " + commandLine(process.arguments) +
                    "). Kelvanor beendet keine fremden Programme: Entfernen Sie seinen Start aus der Konfiguration "
                    "der Arbeitsfläche (bei sway „exec swaybg …“ oder „output * bg …“) und beenden Sie es.");
    }
}

} // namespace

SwayBackend::SwayBackend(std::shared_ptr<ProcessRunner> runner, std::string socket, unsigned user)
    : runner_(std::move(runner))
    , socket_(std::move(socket))
    , user_(user)
{
}

std::string SwayBackend::quoted(const std::string& path)
{
    if (path.find('\n') != std::string::npos)
        throw Error("Der Pfad " + path + " enthält einen Zeilenumbruch, den sway nicht annimmt.");
    // Inside the double quotes sway's parser keeps every backslash; the
    // expansion that follows then takes each escaped character as it is.
    std::string word = "\"";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
        if (!plain)
            word += '\\';
        word += c;
    }
    return word + '"';
}

std::vector<std::string> SwayBackend::arguments(const std::string& path, const std::string& output) const
{
    // "*" stays bare so sway applies it to all outputs. Any other output name is quoted like a
    // path: ("/p.png", "DP-1") gives -s socket output "DP-1" bg "/p.png" fill.
    return {"-s", socket_, "output", output == "*" ? output : quoted(output), "bg", quoted(path), "fill"};
}

void SwayBackend::apply(const std::string& path)
{
    // One command for all outputs.
    show({{"*", path}});
}

void SwayBackend::applyEach(const std::vector<MonitorPicture>& pictures)
{
    std::vector<std::pair<std::string, std::string>> outputPictures;
    for (const MonitorPicture& picture : pictures) {
        // Without the outputs' names (an old compositor), the primary's picture for all.
        if (picture.monitor.name.empty())
            return apply(primaryPicture(pictures));
        // If a later picture has no monitor name, these collected pairs are dropped and the
        // primary picture goes to all outputs instead.
        outputPictures.emplace_back(picture.monitor.name, picture.path);
    }
    show(outputPictures);
}

// All commands are built first, so a path with a newline throws before the covering check and
// before anything is sent. The commands then run one at a time in order, and a failing swaymsg
// leaves the remaining outputs unchanged.
void SwayBackend::show(const std::vector<std::pair<std::string, std::string>>& outputPictures)
{
    std::vector<std::vector<std::string>> commands;
    for (const auto& [output, path] : outputPictures)
        commands.push_back(arguments(path, output));
    // sway replaces the swaybg it started for its own "output bg" itself.
    requireNothingCovers(*runner_, user_, [](const ProcessInfo& process) { return process.startedByCompositor; });
    for (const std::vector<std::string>& command : commands)
        requireSuccess(runner_->run("swaymsg", command, kSwaymsgTimeoutMs), "swaymsg");
}

SwaybgBackend::SwaybgBackend(std::shared_ptr<ProcessRunner> runner, std::filesystem::path pidFile, unsigned user)
    : runner_(std::move(runner))
    , pidFile_(std::move(pidFile))
    , user_(user)
{
}

// One swaybg draws the same picture on every output ("*"), scaled to fill.
std::vector<std::string> SwaybgBackend::arguments(const std::string& path)
{
    return {"-o", "*", "-i", path, "-m", "fill"};
}

// Returns no value when the file is missing or unreadable, or when its first line is not a number.
std::optional<long long> SwaybgBackend::previousPid() const
{
    QFile previous(qtPath(pidFile_));
    if (!previous.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const long long pid = previous.readLine(32).trimmed().toLongLong(&ok);
    return ok ? std::optional<long long>(pid) : std::nullopt;
}

void SwaybgBackend::apply(const std::string& path)
{
    const std::optional<long long> old = previousPid();
    // The recorded swaybg is excluded because it is about to be replaced. Without a recorded pid,
    // no process matches.
    requireNothingCovers(*runner_, user_, [&old](const ProcessInfo& process) { return process.pid == old; });
    // An empty result means the start failed, and this call throws before the old swaybg is
    // touched.
    const std::optional<long long> pid = runner_->startDetached("swaybg", arguments(path));
    if (!pid)
        throw Error("swaybg lässt sich nicht starten (ist es installiert?).");

    // The new one draws first, then the previous one goes.
    if (old && *old != *pid)
        runner_->stop(*old, "swaybg");
    // QSaveFile replaces the file only on commit, so a reader never sees half a number. If opening
    // fails, the file keeps its earlier content.
    QSaveFile record(qtPath(pidFile_));
    if (record.open(QIODevice::WriteOnly)) {
        record.write(QByteArray::number(*pid) + '\n');
        record.commit();
    }
}

} // namespace kelvanor
