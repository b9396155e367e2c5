/*
 * Runs the two sides of the pipeline around one BatchQueue: the reader thread takes slots with
 * nextEmpty and hands them on with pushFilled, while the calling thread takes them with nextFilled
 * and returns them with giveBack. The counters m_filled and m_consumed only grow; their difference
 * is the number of batches in use, and each modulo kBatches picks the slot.
 */
#include "RowPipeline.h"

#include "Scaler.h"

#include <exception>
#include <thread>

namespace kelvanor {

RowBatch::RowBatch(std::size_t rowBytes) : bytes(rowBytes * kRowsPerBatch)
{
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = bytes.data() + i * rowBytes;
}

BatchQueue::BatchQueue(std::size_t rowBytes)
{
    m_batches.reserve(kBatches);
    for (std::size_t i = 0; i < kBatches; ++i)
        m_batches.emplace_back(rowBytes);
}

// Changes the state under the lock and wakes the other side, which may be
// waiting for it; never more than one thread waits.
template <typename Change>
void BatchQueue::update(Change change)
{
    {
        const std::lock_guard lock(m_mutex);
        change();
    }
    m_changed.notify_one();
}

RowBatch* BatchQueue::nextEmpty()
{
    std::unique_lock lock(m_mutex);
    // The reader waits while all four slots are in use; with m_filled 6 and m_consumed 2, slot 6 %
    // 4 = 2 is not yet given back.
    m_changed.wait(lock, [this] { return m_stopped || m_filled - m_consumed < kBatches; });
    return m_stopped ? nullptr : &m_batches[m_filled % kBatches];
}

void BatchQueue::pushFilled(int count)
{
    update([&] {
        m_batches[m_filled % kBatches].count = count;
        ++m_filled;
    });
}

void BatchQueue::finish()
{
    update([this] { m_finished = true; });
}

const RowBatch* BatchQueue::nextFilled()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished || m_consumed < m_filled; });
    // After finish, batches already filled are still handed out before nullptr.
    return m_consumed < m_filled ? &m_batches[m_consumed % kBatches] : nullptr;
}

void BatchQueue::giveBack()
{
    update([this] { ++m_consumed; });
}

void BatchQueue::stop()
{
    update([this] { m_stopped = true; });
}

void pipeRows(std::size_t rowBytes, RowScaler& scaler, const std::function<void(BatchQueue&)>& read)
{
    BatchQueue queue(rowBytes);
    std::exception_ptr readError;
    std::thread reader([&] {
        try {
            read(queue);
        } catch (...) {
            readError = std::current_exception();
        }
        // This runs after an exception too, so the scaling side's wait ends.
        queue.finish();
    });
    try {
        while (const RowBatch* batch = queue.nextFilled()) {
            scaler.pushRows(batch->rows.data(), batch->count);
            queue.giveBack();
        }
    } catch (...) {
        // Wakes a reader waiting in nextEmpty, so the join below does not hang.
        queue.stop();
        reader.join();
        throw;
    }
    reader.join();
    if (readError)
        std::rethrow_exception(readError);
}

} // namespace kelvanor
