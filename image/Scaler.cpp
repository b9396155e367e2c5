#include "Scaler.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KELVANOR_SSE2 1
#endif

// The row loops below vectorise; where the compiler can, it also makes an AVX2
// copy of them that is chosen at run time on processors that have it. Not
// under the sanitizers (the choosing code runs before their run-time is ready),
// nor where the executable format has no run-time choice (Windows).
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(__SANITIZE_ADDRESS__) \
    && !defined(__SANITIZE_THREAD__)
#define KELVANOR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KELVANOR_VECTOR_CLONES
#endif

namespace kelvanor {
namespace {

// Keeps the weights on 16-byte boundaries for aligned vector loads.
template <typename T>
struct AlignedAllocator {
    using value_type = T;
    AlignedAllocator() = default;
    template <typename U>
    AlignedAllocator(const AlignedAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(16))); }
    void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t(16)); }
    bool operator==(const AlignedAllocator&) const = default;
};

// Along one axis, source pixel i covers [i * dst, (i + 1) * dst) and target
// pixel j covers [j * src, (j + 1) * src): every overlap is a whole number.
// Every target pixel gets the same number of taps (the most any of them needs,
// the rest with overlap 0), so the inner loops run a fixed count.
struct AxisPlan {
    int taps = 0;
    std::vector<int> first;              // first source pixel under each target pixel
    std::vector<std::uint32_t> overlaps; // taps per target pixel
};

AxisPlan planAxis(int src, int dst)
{
    AxisPlan plan;
    for (long long j = 0; j < dst; ++j) {
        const long long count = ((j + 1) * src - 1) / dst - (j * src) / dst + 1;
        plan.taps = std::max(plan.taps, int(count));
    }
    plan.first.reserve(std::size_t(dst));
    plan.overlaps.reserve(std::size_t(dst) * std::size_t(plan.taps));
    for (long long j = 0; j < dst; ++j) {
        const long long begin = j * src;
        const long long end = begin + src;
        const long long first = begin / dst;
        plan.first.push_back(int(first));
        for (long long i = first; i < first + plan.taps; ++i) {
            const long long overlap = std::min(end, (i + 1) * dst) - std::max(begin, i * dst);
            plan.overlaps.push_back(std::uint32_t(std::max(overlap, 0LL)));
        }
    }
    return plan;
}

// sum += the rows, each times its weight (sum = ... when first). With next,
// the last row is one that two target rows share when shrinking: next = its
// rest times nextWeight, which starts the next sum. The rows are taken in
// blocks of columns, so that each block of the sums stays in the fastest cache
// while all rows are added to it.
KELVANOR_VECTOR_CLONES
void accumulateRows(float* sum, const std::uint8_t* const* rows, const float* weights, int count, bool first,
                    float* next, float nextWeight, std::size_t values)
{
    constexpr std::size_t kBlock = 2048;
    for (std::size_t begin = 0; begin < values; begin += kBlock) {
        const std::size_t end = std::min(values, begin + kBlock);
        for (int r = 0; r < count; ++r) {
            const std::uint8_t* row = rows[r];
            const float weight = weights[r];
            if (r == 0 && first) {
                for (std::size_t k = begin; k < end; ++k)
                    sum[k] = weight * float(row[k]);
            } else {
                for (std::size_t k = begin; k < end; ++k)
                    sum[k] += weight * float(row[k]);
            }
        }
        if (next) {
            const std::uint8_t* row = rows[count - 1];
            for (std::size_t k = begin; k < end; ++k)
                next[k] = nextWeight * float(row[k]);
        }
    }
}

// One target row from the vertical sums: the taps of each target pixel,
// weighted, rounded to nearest.
template <int FixedTaps>
inline void reduceRowWith(const float* sums, const AxisPlan& columns, const float* weights, std::uint8_t* out)
{
    const int taps = FixedTaps > 0 ? FixedTaps : columns.taps;
    const float* w = weights;
    for (int first : columns.first) {
        const float* v = sums + std::size_t(first) * 3;
#ifdef KELVANOR_SSE2
        // Four lanes at once: B, G, R and the next pixel's blue (or padding at
        // the end), which is dropped.
        __m128 sum = _mm_set1_ps(0.5f);
        for (int q = 0; q < taps; ++q, v += 3, w += 4)
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(w), _mm_loadu_ps(v)));
        const __m128i words = _mm_cvttps_epi32(_mm_min_ps(sum, _mm_set1_ps(255.0f)));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), words);
        const std::int32_t pixel = _mm_cvtsi128_si32(bytes);
        std::memcpy(out, &pixel, 4); // the fourth byte is the next pixel's, or the spare one at the end
#else
        float sum[3] = {0.5f, 0.5f, 0.5f};
        for (int q = 0; q < taps; ++q, v += 3, w += 4) {
            for (int c = 0; c < 3; ++c)
                sum[c] += w[0] * v[c];
        }
        for (int c = 0; c < 3; ++c)
            out[c] = std::uint8_t(std::min(sum[c], 255.0f));
#endif
        out += 3;
    }
}

// Shrinking by up to 7 and any enlarging need at most 8 taps; the loop over
// them unrolls when their number is known at compile time.
KELVANOR_VECTOR_CLONES
void reduceRow(const float* sums, const AxisPlan& columns, const float* weights, std::uint8_t* out)
{
    switch (columns.taps) {
    case 1: return reduceRowWith<1>(sums, columns, weights, out);
    case 2: return reduceRowWith<2>(sums, columns, weights, out);
    case 3: return reduceRowWith<3>(sums, columns, weights, out);
    case 4: return reduceRowWith<4>(sums, columns, weights, out);
    case 5: return reduceRowWith<5>(sums, columns, weights, out);
    case 6: return reduceRowWith<6>(sums, columns, weights, out);
    case 7: return reduceRowWith<7>(sums, columns, weights, out);
    case 8: return reduceRowWith<8>(sums, columns, weights, out);
    default: return reduceRowWith<0>(sums, columns, weights, out);
    }
}

// Rows are summed vertically at source width first, each weighted by how much
// of it lies under the current target row; each finished target row is then
// reduced horizontally once. The vertical sums are whole numbers below 2^24
// (at most srcHeight * 255), so float holds them exactly; the horizontal pass
// weighs them with the column overlaps divided by the whole area and rounds
// to nearest.
// Feeding rows bottom-up is the mirror image of the same geometry, so the same
// walk serves both orders and only the output row index flips.
// A band of target rows [firstRow, endRow) takes the source rows under it
// (sourceRowsUnder) and gives exactly the rows the whole scaler gives there:
// every sum is of whole numbers, so it does not matter where it started.
class AreaScaler : public RowScaler {
public:
    AreaScaler(const SourceRows& source, RowSink& target, int targetWidth, int targetHeight, int firstRow,
               int endRow)
        : m_shrinking(source.height > targetHeight), m_srcHeight(source.height), m_targetHeight(targetHeight),
          m_endRow(endRow), m_order(source.order), m_target(target), m_columns(planAxis(source.width, targetWidth)),
          m_values(std::size_t(source.width) * 3),
          m_sums(m_values + std::size_t(m_columns.taps + 1) * 3, 0.0f), // taps may reach past the edge
          m_nextSums(m_shrinking ? m_sums.size() : 0, 0.0f), m_out(std::size_t(targetWidth) * 3 + 1),
          m_row(sourceRowsUnder(source.height, targetHeight, firstRow, endRow).first), m_next(firstRow)
    {
        const double area = double(source.width) * double(source.height);
        m_weights.reserve(m_columns.overlaps.size() * 4);
        for (std::uint32_t overlap : m_columns.overlaps)
            m_weights.insert(m_weights.end(), 4, float(overlap / area));
    }

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        if (m_shrinking)
            pushShrinking(rows, count);
        else
            for (int r = 0; r < count; ++r)
                pushEnlarging(rows[r]);
    }

private:
    // A target row is taller than a source row: the rows under it are summed
    // in groups, and a row that it shares with the next one ends a group.
    void pushShrinking(const std::uint8_t* const* rows, int count)
    {
        while (count > 0 && m_next < m_endRow) {
            const long long targetBegin = m_next * m_srcHeight;
            const long long targetEnd = targetBegin + m_srcHeight;
            int group = 0;
            long long end = 0;
            while (group < count && group < kMaxGroup) {
                const long long begin = (m_row + group) * m_targetHeight;
                end = begin + m_targetHeight;
                // Only the first row of a band can begin before its target row.
                m_groupWeights[std::size_t(group)] = float(std::min(end, targetEnd) - std::max(begin, targetBegin));
                ++group;
                if (end >= targetEnd)
                    break;
            }
            const bool split = end > targetEnd;
            accumulateRows(m_sums.data(), rows, m_groupWeights.data(), group, m_fresh,
                           split ? m_nextSums.data() : nullptr, float(end - targetEnd), m_values);
            m_fresh = false;
            m_row += group;
            rows += group;
            count -= group;
            if (end >= targetEnd) {
                emitRow();
                if (split) {
                    m_sums.swap(m_nextSums);
                    m_fresh = false;
                }
            }
        }
    }

    // A source row is at least as tall as a target row: it is added to each
    // target row it lies under.
    void pushEnlarging(const std::uint8_t* pixels)
    {
        const long long begin = m_row * m_targetHeight;
        const long long end = begin + m_targetHeight;
        ++m_row;
        while (m_next < m_endRow) {
            const long long targetBegin = m_next * m_srcHeight;
            const long long targetEnd = targetBegin + m_srcHeight;
            const float overlap = float(std::min(end, targetEnd) - std::max(begin, targetBegin));
            accumulateRows(m_sums.data(), &pixels, &overlap, 1, m_fresh, nullptr, 0.0f, m_values);
            m_fresh = false;
            if (targetEnd > end)
                return;
            emitRow();
            if (targetEnd == end)
                return;
        }
    }

    void emitRow()
    {
        reduceRow(m_sums.data(), m_columns, m_weights.data(), m_out.data());
        m_fresh = true;
        const int y = m_order == RowOrder::TopDown ? m_next : m_targetHeight - 1 - m_next;
        m_target.putRow(y, m_out.data());
        ++m_next;
    }

    // A target row is taller than a source row: a source row lies under at most two.
    const bool m_shrinking;
    const long long m_srcHeight;
    const int m_targetHeight;
    const int m_endRow; // the end of the band of target rows
    const RowOrder m_order;
    RowSink& m_target;
    const AxisPlan m_columns;
    const std::size_t m_values; // bytes of a source row
    // Column overlaps divided by the whole area, each four times for the lanes.
    std::vector<float, AlignedAllocator<float>> m_weights;
    std::vector<float> m_sums;     // the vertical sums of the current target row
    std::vector<float> m_nextSums; // those of the next one, when shrinking
    static constexpr int kMaxGroup = 16;
    std::array<float, kMaxGroup> m_groupWeights{};
    std::vector<std::uint8_t> m_out; // a target row and a spare byte
    long long m_row;     // the next source row to come
    int m_next;          // the target row being summed, counted in feeding order
    bool m_fresh = true; // no row added to the sums yet
};

// The source pixel under the centre of target pixel j.
std::vector<int> nearestIndices(int src, int dst)
{
    std::vector<int> indices(static_cast<std::size_t>(dst));
    for (long long j = 0; j < dst; ++j)
        indices[std::size_t(j)] = int(((2 * j + 1) * src) / (2LL * dst));
    return indices;
}

class NearestScaler : public RowScaler {
public:
    NearestScaler(const SourceRows& source, RowSink& target, int targetWidth, int targetHeight)
        : m_source(source), m_target(target), m_columns(nearestIndices(source.width, targetWidth)),
          m_rows(nearestIndices(source.height, targetHeight)), m_out(std::size_t(targetWidth) * 3),
          m_next(source.order == RowOrder::TopDown ? 0 : targetHeight - 1)
    {
    }

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        for (int r = 0; r < count; ++r)
            take(rows[r]);
    }

private:
    void take(const std::uint8_t* pixels)
    {
        const bool topDown = m_source.order == RowOrder::TopDown;
        const int source = topDown ? m_row : m_source.height - 1 - m_row;
        ++m_row;
        bool sampled = false;
        while (m_next >= 0 && m_next < int(m_rows.size()) && m_rows[std::size_t(m_next)] == source) {
            if (!sampled) {
                sample(pixels);
                sampled = true;
            }
            m_target.putRow(m_next, m_out.data());
            m_next += topDown ? 1 : -1;
        }
    }

    void sample(const std::uint8_t* pixels)
    {
        std::uint8_t* out = m_out.data();
        for (int x : m_columns) {
            std::copy_n(pixels + std::size_t(x) * 3, 3, out);
            out += 3;
        }
    }

    const SourceRows m_source;
    RowSink& m_target;
    const std::vector<int> m_columns;
    const std::vector<int> m_rows; // the source row of each target row, top-down
    std::vector<std::uint8_t> m_out;
    int m_row = 0; // source rows taken so far
    int m_next;    // the next target row to fill
};

class StoppableScaler : public RowScaler {
public:
    StoppableScaler(std::unique_ptr<RowScaler> inner, std::stop_token stop)
        : m_inner(std::move(inner)), m_stop(std::move(stop))
    {
    }

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        if (m_stop.stop_requested())
            throw RenderCancelled();
        m_inner->pushRows(rows, count);
    }

private:
    std::unique_ptr<RowScaler> m_inner;
    std::stop_token m_stop;
};

std::unique_ptr<RowScaler> stoppable(std::unique_ptr<RowScaler> scaler, std::stop_token stop)
{
    if (!stop.stop_possible())
        return scaler;
    return std::make_unique<StoppableScaler>(std::move(scaler), std::move(stop));
}

class PartFeed : public RowScaler {
public:
    PartFeed(std::unique_ptr<RowScaler> inner, std::size_t offset, int begin, int end, int firstFed)
        : m_inner(std::move(inner)), m_offset(offset), m_begin(begin), m_end(end), m_next(firstFed)
    {
    }

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        m_rows.clear();
        for (int r = 0; r < count; ++r, ++m_next) {
            if (m_next >= m_begin && m_next < m_end)
                m_rows.push_back(rows[r] + m_offset);
        }
        if (!m_rows.empty())
            m_inner->pushRows(m_rows.data(), int(m_rows.size()));
    }

private:
    std::unique_ptr<RowScaler> m_inner;
    const std::size_t m_offset; // bytes to the part's first column
    const int m_begin;          // the part's rows in feeding order
    const int m_end;
    int m_next; // the next row to come, in feeding order
    std::vector<const std::uint8_t*> m_rows;
};

} // namespace

std::unique_ptr<RowScaler> makeScaler(const SourceRows& source, RowSink& target, int targetWidth, int targetHeight,
                                      Stretch stretch, std::stop_token stop)
{
    if (stretch == Stretch::Plain)
        return stoppable(std::make_unique<NearestScaler>(source, target, targetWidth, targetHeight), stop);
    return stoppable(std::make_unique<AreaScaler>(source, target, targetWidth, targetHeight, 0, targetHeight), stop);
}

std::unique_ptr<RowScaler> makeBandScaler(const SourceRows& source, RowSink& target, int targetWidth,
                                          int targetHeight, int firstRow, int endRow, std::stop_token stop)
{
    return stoppable(std::make_unique<AreaScaler>(source, target, targetWidth, targetHeight, firstRow, endRow), stop);
}

std::pair<int, int> sourceRowsUnder(int sourceHeight, int targetHeight, int firstRow, int endRow)
{
    // Target row j covers [j * sourceHeight, (j + 1) * sourceHeight), source row i [i * targetHeight, ...).
    const long long first = (long long)firstRow * sourceHeight / targetHeight;
    const long long end = ((long long)endRow * sourceHeight + targetHeight - 1) / targetHeight;
    return {int(first), int(end)};
}

PlacedSink::PlacedSink(RowSink& whole, int width, int height, const PixelRect& part)
    : m_whole(whole), m_height(height), m_part(part), m_row(std::size_t(width) * 3, 0)
{
    if (part.height < height)
        m_black.assign(std::size_t(width) * 3, 0);
}

void PlacedSink::putRow(int y, const std::uint8_t* bgr)
{
    if (m_received++ == 0) {
        m_topDown = y == 0;
        if (m_topDown)
            putBlackRows(0, m_part.y, true);
        else
            putBlackRows(m_part.y + m_part.height, m_height, false);
    }
    if (m_part.width * 3 == int(m_row.size())) {
        m_whole.putRow(m_part.y + y, bgr);
    } else {
        std::copy_n(bgr, std::size_t(m_part.width) * 3, m_row.data() + std::size_t(m_part.x) * 3);
        m_whole.putRow(m_part.y + y, m_row.data());
    }
    if (m_received == m_part.height) {
        if (m_topDown)
            putBlackRows(m_part.y + m_part.height, m_height, true);
        else
            putBlackRows(0, m_part.y, false);
    }
}

void PlacedSink::putBlackRows(int first, int end, bool topDown)
{
    for (int i = first; i < end; ++i)
        m_whole.putRow(topDown ? i : first + end - 1 - i, m_black.data());
}

std::unique_ptr<RowScaler> feedPart(std::unique_ptr<RowScaler> scaler, const SourceRows& source,
                                    const PixelRect& part, int firstFed)
{
    if (part == PixelRect{0, 0, source.width, source.height})
        return scaler;
    const int begin = source.order == RowOrder::TopDown ? part.y : source.height - part.y - part.height;
    return std::make_unique<PartFeed>(std::move(scaler), std::size_t(part.x) * 3, begin, begin + part.height,
                                      firstFed);
}

} // namespace kelvanor
