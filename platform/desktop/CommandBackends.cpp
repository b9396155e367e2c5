#include "CommandBackends.h"

#include "Error.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

namespace kelvanor {
namespace {

// Without its desktop instance, pcmanfm would start one and never return.
constexpr int kPcmanfmTimeoutMs = 10000;
constexpr int kSwaymsgTimeoutMs = 5000;

QString qtPath(const std::filesystem::path& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

} // namespace

PcmanfmBackend::PcmanfmBackend(std::shared_ptr<ProcessRunner> runner, Flavour flavour)
    : runner_(std::move(runner))
    , flavour_(flavour)
{
}

std::string PcmanfmBackend::name() const
{
    return flavour_ == Flavour::Lxde ? "LXDE" : "LXQt";
}

std::string PcmanfmBackend::program() const
{
    return flavour_ == Flavour::Lxde ? "pcmanfm" : "pcmanfm-qt";
}

std::vector<std::string> PcmanfmBackend::arguments(const std::string& path) const
{
    if (flavour_ == Flavour::Lxde)
        return {"--set-wallpaper=" + path, "--wallpaper-mode=stretch"};
    return {"--set-wallpaper", path, "--wallpaper-mode", "stretch"};
}

void PcmanfmBackend::apply(const std::string& path)
{
    if (!runner_->isRunning(program(), "--desktop"))
        throw Error(program() + " läuft nicht als Arbeitsfläche (--desktop).");
    requireSuccess(runner_->run(program(), arguments(path), kPcmanfmTimeoutMs), program());
}

SwayBackend::SwayBackend(std::shared_ptr<ProcessRunner> runner)
    : runner_(std::move(runner))
{
}

std::vector<std::string> SwayBackend::arguments(const std::string& path)
{
    return {"output", "*", "bg", path, "fill"};
}

bool SwayBackend::passesUnchanged(const std::string& path)
{
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || std::string_view("/._-+,:@%=").find(c) != std::string_view::npos;
        if (!plain)
            return false;
    }
    return !path.empty();
}

void SwayBackend::apply(const std::string& path)
{
    if (!passesUnchanged(path))
        throw Error("Der Pfad " + path + " enthält Zeichen, die sway verändern würde (Leerzeichen, Anführungszeichen, $ oder ähnliche).");
    requireSuccess(runner_->run("swaymsg", arguments(path), kSwaymsgTimeoutMs), "swaymsg");
}

SwaybgBackend::SwaybgBackend(std::shared_ptr<ProcessRunner> runner, std::filesystem::path pidFile)
    : runner_(std::move(runner))
    , pidFile_(std::move(pidFile))
{
}

std::vector<std::string> SwaybgBackend::arguments(const std::string& path)
{
    return {"-o", "*", "-i", path, "-m", "fill"};
}

void SwaybgBackend::apply(const std::string& path)
{
    const std::optional<long long> pid = runner_->startDetached("swaybg", arguments(path));
    if (!pid)
        throw Error("swaybg lässt sich nicht starten (ist es installiert?).");

    // The new one draws first, then the previous one goes.
    QFile previous(qtPath(pidFile_));
    if (previous.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const long long old = previous.readLine(32).trimmed().toLongLong(&ok);
        if (ok && old != *pid)
            runner_->stop(old, "swaybg");
    }
    QSaveFile record(qtPath(pidFile_));
    if (record.open(QIODevice::WriteOnly)) {
        record.write(QByteArray::number(*pid) + '\n');
        record.commit();
    }
}

} // namespace kelvanor
