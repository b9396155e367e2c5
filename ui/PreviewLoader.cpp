/*
 * One worker thread waits for the single waiting request, decodes it outside the lock and queues
 * the result to the loader's thread. Each result keeps the request number and cancel count taken
 * with it; deliver compares them with the current values, dropping results from before a cancel
 * and reporting failures only for the newest request.
 */
#include "PreviewLoader.h"

#include "PreviewDecode.h"

#include <new>

namespace kelvanor {

struct PreviewLoader::Result {
    std::uint64_t request;
    std::uint64_t generation;
    PreviewImage picture;
    QString error; // empty on success
};

PreviewLoader::PreviewLoader(Decode decode, QObject* parent) : QObject(parent), decode_(std::move(decode)) {}

PreviewLoader::~PreviewLoader()
{
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock so the worker cannot miss it between checking and waiting; the join
        // then waits for a running decode.
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void PreviewLoader::request(const std::string& path, QSize area)
{
    {
        const std::lock_guard lock(mutex_);
        waiting_ = Request{path, area};
        ++latest_;
    }
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void PreviewLoader::cancel()
{
    const std::lock_guard lock(mutex_);
    waiting_.reset();
    ++generation_;
}

void PreviewLoader::run()
{
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        const Request next = std::move(*waiting_);
        waiting_.reset();
        // The numbers are taken now: a later request raises latest_, so this result is no longer
        // the latest when it arrives.
        Result result{latest_, generation_, {}, {}};
        lock.unlock();

        try {
            result.picture = decode_(next.path, next.area);
        } catch (const std::bad_alloc&) {
            result.error = QStringLiteral("Zu wenig Arbeitsspeicher.");
        } catch (const std::exception& e) {
            result.error = QString::fromUtf8(e.what());
        } catch (...) {
            result.error = QStringLiteral("Unbekannter Fehler.");
        }
        // Queued to this object's thread, where deliver runs in posting order.
        QMetaObject::invokeMethod(this, [this, result] { deliver(result); }, Qt::QueuedConnection);
    }
}

void PreviewLoader::deliver(const Result& result)
{
    bool latest = false;
    {
        const std::lock_guard lock(mutex_);
        if (result.generation != generation_)
            return;
        latest = result.request == latest_;
    }
    if (result.error.isEmpty())
        emit loaded(result.picture.image, result.picture.size);
    else if (latest)
        emit failed(result.error);
}

} // namespace kelvanor
