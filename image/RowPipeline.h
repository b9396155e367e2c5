#pragma once
// Reading and scaling on two threads: a reader fills batches of source rows on
// a thread of its own while the calling thread scales the batches it filled
// before, so decoding and scaling overlap on two cores. The batches live in a
// small ring of reused buffers, so memory stays bounded whatever the height.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace kelvanor {

class RowScaler;

constexpr int kRowsPerBatch = 16;

// Up to kRowsPerBatch rows of rowBytes each, with their pointers.
struct RowBatch {
    explicit RowBatch(std::size_t rowBytes);
    // The row pointers point into bytes: a move keeps them valid, a copy would not.
    RowBatch(RowBatch&&) = default;
    RowBatch& operator=(RowBatch&&) = default;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t*, kRowsPerBatch> rows{};
    int count = 0; // rows filled
};

// The ring between the two threads: the reader takes empty batches and hands
// them on filled, the scaling side takes them in the same order and gives them
// back.
class BatchQueue {
public:
    explicit BatchQueue(std::size_t rowBytes);

    // Reader side. nullptr when the scaling side has stopped: the reader then
    // returns without reading further.
    RowBatch* nextEmpty();
    void pushFilled(int count);
    // No more batches follow: read has returned.
    void finish();

    // Scaling side. nullptr once the reader has finished and all is taken.
    const RowBatch* nextFilled();
    void giveBack();
    // The scaling side fails: the reader is to stop.
    void stop();

private:
    template <typename Change>
    void update(Change change);

    static constexpr std::size_t kBatches = 4;
    std::vector<RowBatch> m_batches;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_filled = 0;   // batches handed on so far
    std::size_t m_consumed = 0; // batches given back so far
    bool m_finished = false;
    bool m_stopped = false;
};

// Runs read on a new thread, which fills batches of rows of rowBytes each
// until the picture ends or nextEmpty() gives nullptr; the calling thread
// hands every batch to the scaler in order. Returns when both are done. An
// exception of the scaler stops the reader and is rethrown once the reading
// thread has ended; so is an exception of read, after the rows read before it
// have been scaled.
void pipeRows(std::size_t rowBytes, RowScaler& scaler, const std::function<void(BatchQueue&)>& read);

} // namespace kelvanor
