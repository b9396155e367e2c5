// Reading and scaling on two threads: order of the rows, and errors on either
// side ending both threads.

#include "image/RowPipeline.h"
#include "image/Scaler.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kelvanor::test {
namespace {

constexpr std::size_t kRowBytes = 6;

// Fills rows with their number until height rows are read or the scaling side
// stops; throws after failAfter rows when failAfter >= 0.
struct NumberedRows {
    int height;
    int failAfter = -1;
    int batchesTaken = 0;

    void operator()(BatchQueue& queue)
    {
        for (int row = 0; row < height;) {
            if (row == failAfter)
                throw std::runtime_error("Lesefehler");
            RowBatch* batch = queue.nextEmpty();
            if (!batch)
                return;
            ++batchesTaken;
            int count = 0;
            for (; count < kRowsPerBatch && row < height && row != failAfter; ++count, ++row) {
                batch->rows[std::size_t(count)][0] = std::uint8_t(row);
                batch->rows[std::size_t(count)][1] = std::uint8_t(row >> 8);
            }
            queue.pushFilled(count);
        }
    }
};

// Notes the number of every row it gets; throws on batch failOnBatch.
class RecordingScaler : public RowScaler {
public:
    explicit RecordingScaler(int failOnBatch = -1) : m_failOnBatch(failOnBatch) {}

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        if (m_batches++ == m_failOnBatch)
            throw std::runtime_error("Schreibfehler");
        for (int r = 0; r < count; ++r)
            seen.push_back(rows[r][0] | rows[r][1] << 8);
    }

    std::vector<int> seen;

private:
    int m_failOnBatch;
    int m_batches = 0;
};

std::vector<int> numbers(int count)
{
    std::vector<int> result;
    for (int i = 0; i < count; ++i)
        result.push_back(i);
    return result;
}

// Far more rows than the ring holds, partial last batches and none at all.
TEST(RowPipeline, EveryRowArrivesOnceInOrder)
{
    for (const int height : {0, 1, 16, 17, 1000}) {
        RecordingScaler scaler;
        pipeRows(kRowBytes, scaler, NumberedRows{height});
        EXPECT_EQ(scaler.seen, numbers(height)) << height << " rows";
    }
}

// The reader is stopped soon after the scaling side fails, however much is
// left to read, and the scaler's error is the one that comes out.
TEST(RowPipeline, AScalerErrorStopsTheReader)
{
    for (const int failOnBatch : {0, 5}) {
        RecordingScaler scaler(failOnBatch);
        NumberedRows reader{1000000};
        try {
            pipeRows(kRowBytes, scaler, std::ref(reader));
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Schreibfehler");
        }
        EXPECT_EQ(scaler.seen, numbers(failOnBatch * kRowsPerBatch));
        EXPECT_LE(reader.batchesTaken, failOnBatch + 4) << "the ring holds four batches";
    }
}

// A reading error comes out after the rows read before it have been scaled.
TEST(RowPipeline, AReaderErrorComesAfterTheRowsBeforeIt)
{
    for (const int failAfter : {0, 40}) {
        RecordingScaler scaler;
        try {
            pipeRows(kRowBytes, scaler, NumberedRows{1000, failAfter});
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Lesefehler");
        }
        EXPECT_EQ(scaler.seen, numbers(failAfter));
    }
}

} // namespace
} // namespace kelvanor::test
