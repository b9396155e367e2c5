/*
 * Joins one DesktopBackend with an optional WallpaperStore and reports every attempt as an
 * InstallOutcome instead of throwing. Installs pass through deliver: with a store, a fresh copy is
 * prepared, applied, then committed, or discarded when the backend throws. For backends that do
 * not persist, each success brings a note once per user, and restoreLastWallpaper shows the
 * store's current picture again at start.
 */
#include "DesktopWallpaperInstaller.h"

#include "DataFolder.h"
#include "Error.h"
#include "SpanningPicture.h"

namespace kelvanor {
namespace {

const std::string kFailure = "Das Hintergrundbild konnte nicht gesetzt werden: ";
const std::string kRuntimeOnly =
    "Diese Arbeitsfläche vergisst das Hintergrundbild beim Abmelden; Kelvanor setzt es beim nächsten Start erneut.";
const std::string kRestoreFailure =
    "Diese Arbeitsfläche hat das Hintergrundbild beim Abmelden vergessen, und Kelvanor konnte es nicht erneut setzen: ";
// In the store's folder: the user has been told that this desktop forgets the picture.
const char* const kRuntimeOnlyMarker = "runtime-only-noted";

} // namespace

DesktopWallpaperInstaller::DesktopWallpaperInstaller(std::unique_ptr<DesktopBackend> backend,
                                                     std::unique_ptr<WallpaperStore> store)
    : backend_(std::move(backend))
    , store_(std::move(store))
{
}

InstallOutcome DesktopWallpaperInstaller::outcome() const
{
    InstallOutcome result;
    result.desktop = backend_->name();
    result.persists = backend_->persists();
    return result;
}

std::string DesktopWallpaperInstaller::description() const
{
    std::string text = backend_->name() + ": " + backend_->method();
    if (!backend_->persists())
        text += "; gilt nur bis zum Abmelden, Kelvanor setzt es beim Start erneut";
    return text;
}

// Without a store the note comes with every success. With one, it comes only when markFirstTime
// returns true for the marker.
std::string DesktopWallpaperInstaller::runtimeOnlyNote() const
{
    // Once per user: the restore at every start takes care of it.
    if (store_ && !markFirstTime(store_->folder(), kRuntimeOnlyMarker))
        return {};
    return kRuntimeOnly;
}

InstallOutcome DesktopWallpaperInstaller::install(const std::string& bmpPath, const std::string& ownCopy)
{
    return deliver(bmpPath, ownCopy, [this](const std::string& path) { backend_->apply(path); });
}

InstallOutcome DesktopWallpaperInstaller::installEach(const std::string& bmpPath,
                                                      const std::vector<MonitorPicture>& pictures)
{
    // A backend with a single picture for all monitors gets the primary's picture through the
    // plain install path.
    if (backend_->monitors() == DesktopBackend::Monitors::PrimaryOnly)
        return install(bmpPath, primaryPicture(pictures));
    // The store keeps the primary's picture, which a start shows again on all.
    if (backend_->monitors() == DesktopBackend::Monitors::EachOwn)
        return deliver(bmpPath, primaryPicture(pictures), [&](const std::string&) { backend_->applyEach(pictures); });
    // Beside the monitors' own pictures, in the user's own folder.
    const std::string spanned = std::filesystem::path(pictures.front().path).replace_filename("spanned.bmp").string();
    try {
        writeSpanningPicture(pictures, spanned);
    } catch (const Error& error) {
        InstallOutcome result = outcome();
        result.problem = kFailure + error.what();
        return result;
    }
    return deliver(spanned, spanned, [this](const std::string& path) { backend_->applySpanned(path); });
}

// Only Error is caught. The inner catch discards the prepared copy, and the rethrow turns into the
// outcome's problem, so the store's current picture changes only after a successful apply.
InstallOutcome DesktopWallpaperInstaller::deliver(const std::string& bmpPath, const std::string& ownCopy,
                                                  const std::function<void(const std::string&)>& apply)
{
    InstallOutcome result = outcome();
    try {
        if (!store_) {
            apply(bmpPath);
        } else {
            const std::filesystem::path fresh = store_->prepare(ownCopy);
            try {
                apply(fresh.string());
            } catch (const Error&) {
                store_->discard(fresh);
                throw;
            }
            store_->commit(fresh);
        }
        result.installed = true;
        if (!result.persists)
            result.problem = runtimeOnlyNote();
    } catch (const Error& error) {
        result.problem = kFailure + error.what();
    }
    return result;
}

// Only for backends that forget the picture, have a store and have a current picture. Otherwise
// the outcome comes back with installed left as outcome() set it.
InstallOutcome DesktopWallpaperInstaller::restoreLastWallpaper()
{
    InstallOutcome result = outcome();
    if (result.persists || !store_)
        return result;
    const std::optional<std::filesystem::path> last = store_->current();
    if (!last)
        return result;
    try {
        backend_->apply(last->string());
        result.installed = true;
        result.problem = runtimeOnlyNote();
    } catch (const Error& error) {
        result.problem = kRestoreFailure + error.what();
    }
    return result;
}

} // namespace kelvanor
