#pragma once
// Decodes the preview's pictures on a thread of its own, so the list keeps
// moving while a large picture decodes. Requests never queue up: while one
// decode runs, only the latest request waits, and those in between are
// skipped. Results arrive on the owner's thread, in order.

#include <QImage>
#include <QObject>
#include <QSize>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace kelvanor {

struct PreviewImage;

class PreviewLoader : public QObject {
    Q_OBJECT
public:
    // Runs on the loader's thread: the picture for an area of the given size
    // in device pixels; throws with a German message on failure.
    using Decode = std::function<PreviewImage(const std::string& path, QSize area)>;

    explicit PreviewLoader(Decode decode, QObject* parent = nullptr);
    ~PreviewLoader() override;

    void request(const std::string& path, QSize area);
    // Forgets the waiting request and every result still to come.
    void cancel();

signals:
    // Every finished picture, also one that a newer request has overtaken.
    void loaded(const QImage& image, QSize size);
    // Only for the latest request: an older failure no longer matters.
    void failed(const QString& message);

private:
    struct Result;
    void run();
    void deliver(const Result& result);

    Decode decode_;
    std::mutex mutex_;
    std::condition_variable wake_;
    struct Request {
        std::string path;
        QSize area;
    };
    std::optional<Request> waiting_;
    std::uint64_t latest_ = 0;      // number of the latest request
    std::uint64_t generation_ = 0;  // counts cancels
    bool stopping_ = false;
    std::thread thread_;            // started at the first request
};

} // namespace kelvanor
