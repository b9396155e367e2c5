/*
 * Keeps numbered wallpaper files "kelvanor-n.bmp" in one folder, beside a record file that names
 * the shown one. prepare() takes the folder's lock, removes leftover temporaries and hard-links or
 * copies the source under the next free number. commit() or discard() then calls lock() again,
 * which does nothing while the lock is held, and releases it on return. commit() rewrites the
 * record and deletes older files; discard() drops the fresh file. The lock lives in lock_, so
 * after a successful prepare() the lock stays held until one of those two calls.
 */
#include "WallpaperStore.h"

#include "Error.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <system_error>
#include <vector>

namespace kelvanor {
namespace fs = std::filesystem;
namespace {

const std::string kPrefix = "kelvanor-";
const std::string kSuffix = ".bmp";
const std::string kTempPrefix = ".kelvanor-";
const std::string kTempSuffix = ".tmp";
const char* const kRecordName = "current";
const char* const kLockName = "lock";

// The number n of a name "kelvanor-n.bmp".
std::optional<std::uint64_t> freshNumber(const std::string& name)
{
    // At least one character must sit between prefix and suffix. from_chars reads plain decimal
    // digits, so a sign or trailing text such as "kelvanor-1a.bmp" fails the end check below.
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) || !name.ends_with(kSuffix))
        return std::nullopt;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    std::uint64_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // A number beyond 64 bits gives result_out_of_range, so such a name is not taken as a store
    // file.
    if (error != std::errc() || end != last)
        return std::nullopt;
    return number;
}

// A copy under way, or the record's temporary file ("current.XXXXXX"): under
// the store's lock, a leftover of a crash.
bool isTemporary(const std::string& name)
{
    // Exactly six alphanumerics must follow "current.", e.g. "current.a1B2c3"; "current" itself or
    // "current.bak1" do not match.
    const std::string recordPrefix = std::string(kRecordName) + ".";
    if (name.size() == recordPrefix.size() + 6 && name.starts_with(recordPrefix))
        return std::all_of(name.begin() + long(recordPrefix.size()), name.end(),
                           [](unsigned char c) { return std::isalnum(c); });
    return name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix);
}

bool isOurs(const std::string& name)
{
    // Only names passing this test are ever deleted by commit(), so the lock file, the record and
    // foreign files stay.
    return freshNumber(name) || isTemporary(name);
}

// The names in the folder; what cannot be read is left out.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A listing error stops the loop, so the result may be partial; an unreadable folder gives an
    // empty list.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    return names;
}

// Copies under a temporary name first, so that no half-written picture ever
// carries a wallpaper name.
bool copyUnder(const fs::path& source, const fs::path& target, const fs::path& temporary)
{
    std::error_code error;
    // overwrite_existing lets a temporary of the same number left by a crash be replaced.
    if (!fs::copy_file(source, temporary, fs::copy_options::overwrite_existing, error)) {
        fs::remove(temporary, error);
        return false;
    }
    fs::rename(temporary, target, error);
    // On any failure the temporary is removed so it does not stay behind; the removal's own result
    // is ignored.
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

} // namespace

WallpaperStore::WallpaperStore(fs::path folder)
    : folder_(std::move(folder))
{
}

void WallpaperStore::lock()
{
    // When lock_ is already held, as prepare() leaves it, this returns at once, so commit() and
    // discard() reuse that lock.
    if (lock_)
        return;
    const fs::path path = folder_ / kLockName;
    lock_.emplace(path.string());
    try {
        // If require() throws, lock_ is emptied again, so a later lock() tries afresh instead of
        // returning as though locked.
        lock_->require(path.string(), fileCreateError(path.string()));
    } catch (const Error&) {
        lock_.reset();
        throw;
    }
}

fs::path WallpaperStore::prepare(const fs::path& source)
{
    std::error_code error;
    if (!fs::is_regular_file(source, error))
        throw fileOpenError(source.string());
    fs::create_directories(folder_, error);
    if (!fs::is_directory(folder_, error))
        throw Error("Der Ordner " + folder_.string() + " kann nicht angelegt werden.");

    // Leftovers are only removed under the lock, so a copy another program has under way is never
    // mistaken for a crash's leftover.
    lock();
    // A throw from freshName() releases the lock through this guard; on success dismiss() keeps it
    // held for commit() or discard().
    auto unlock = qScopeGuard([this] { lock_.reset(); });
    for (const std::string& name : namesIn(folder_)) {
        if (isTemporary(name))
            fs::remove(folder_ / name, error);
    }
    fs::path fresh = freshName(source);
    unlock.dismiss();
    return fresh;
}

fs::path WallpaperStore::freshName(const fs::path& source)
{
    std::error_code error;
    // Starts after the highest number present: with kelvanor-3.bmp and kelvanor-7.bmp, next
    // becomes 8; an empty folder gives 1.
    std::uint64_t next = 1;
    for (const std::string& name : namesIn(folder_)) {
        if (const auto number = freshNumber(name); number && *number >= next)
            next = *number + 1;
    }
    // A name that appeared meanwhile is skipped, never overwritten.
    for (int attempt = 0; attempt < 100; ++attempt, ++next) {
        const fs::path target = folder_ / (kPrefix + std::to_string(next) + kSuffix);
        fs::create_hard_link(source, target, error);
        if (!error)
            return target;
        // The number is already taken, by another program or a kept file, so the next one is
        // tried.
        if (error == std::errc::file_exists)
            continue;
        // Another file system, or one without hard links: a copy serves as well.
        if (fs::exists(target, error))
            continue;
        // The temporary carries the same number, so copies for different numbers never share a
        // temporary name.
        if (copyUnder(source, target, folder_ / (kTempPrefix + std::to_string(next) + kTempSuffix)))
            return target;
        // A failed copy ends the search at once; only an existing name moves on to the next
        // number.
        throw fileCreateError(target.string());
    }
    throw fileCreateError((folder_ / (kPrefix + std::to_string(next) + kSuffix)).string());
}

void WallpaperStore::commit(const fs::path& fresh)
{
    lock();
    const auto unlock = qScopeGuard([this] { lock_.reset(); });
    // Read before the record changes, so the file shown until now is spared by the cleanup below.
    const std::optional<fs::path> previous = current();
    // QSaveFile writes to a temporary and replaces the record only on commit(), so a reader never
    // sees half a name.
    QSaveFile record(QFile::decodeName(QByteArray::fromStdString((folder_ / kRecordName).string())));
    // If the record cannot be written, nothing is removed and the guard still releases the lock.
    if (!record.open(QIODevice::WriteOnly))
        return;
    record.write(QByteArray::fromStdString(fresh.filename().string() + "\n"));
    // Without a record of what is shown, nothing may be removed.
    if (!record.commit())
        return;

    for (const std::string& name : namesIn(folder_)) {
        const fs::path path = folder_ / name;
        // Compared by path: fresh must be passed as prepare() returned it, folder_ joined with the
        // name, or it is deleted here.
        if (!isOurs(name) || path == fresh || (previous && path == *previous))
            continue;
        std::error_code ignored;
        fs::remove(path, ignored);
    }
}

void WallpaperStore::discard(const fs::path& fresh)
{
    lock();
    const auto unlock = qScopeGuard([this] { lock_.reset(); });
    // A path the record already names is kept, so discard() never removes the file being shown.
    if (current() == fresh)
        return;
    std::error_code ignored;
    fs::remove(fresh, ignored);
}

std::optional<fs::path> WallpaperStore::current() const
{
    QFile record(QFile::decodeName(QByteArray::fromStdString((folder_ / kRecordName).string())));
    if (!record.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Only a bounded first line is read; a name that is not kelvanor-n.bmp counts as no current
    // file.
    const std::string name = record.readLine(256).trimmed().toStdString();
    if (!freshNumber(name))
        return std::nullopt;
    const fs::path path = folder_ / name;
    std::error_code error;
    // A record naming a file that no longer exists also gives no current file.
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    return path;
}

} // namespace kelvanor
