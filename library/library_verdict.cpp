// SPDX-License-Identifier: MIT
#include "library/library_verdict.h"

#include <algorithm>

#include "library/file_io.h"
#include "library/image_buffers.h"
#include "library/packing.h"

namespace {

// encode_runs closes a run at LONGEST_RUN, 254, so a count of 255 cannot come from it.
constexpr uint8_t FORBIDDEN_RUN = 255;

// One stream at a time, whatever the size of the data file.
uint8_t stream_bytes[IMAGE_BUFFER_BYTES];

// Added in 64 bits, so a huge offset cannot wrap round to a small end and pass for one inside the
// data file.
uint64_t end_of(const PatternEntry& entry) { return static_cast<uint64_t>(entry.offset) + entry.length; }

}  // namespace

bool damage_leaves_record_out(DamageKind kind) {
    // A kind not named here keeps its record in the table, so a new kind that decode_runs cannot
    // restore has to be added.
    return kind == DamageKind::ODD_LENGTH || kind == DamageKind::TOO_LONG || kind == DamageKind::NO_DATA_FILE ||
           kind == DamageKind::BEYOND_DATA;
}

StreamShape stream_shape(const uint8_t* stream, uint32_t length) {
    StreamShape shape{0, 0, 0, false};
    // An unpaired last byte is passed over, as decode_runs does.
    for (uint32_t pair = 0; pair + 1 < length; pair += 2) {
        const uint8_t count = stream[pair];
        const uint8_t value = stream[pair + 1];
        // pair is a byte position: a first such pair at byte 6 is reported as pair 4.
        if (count == FORBIDDEN_RUN && shape.runs_of_255++ == 0) shape.first_run_of_255 = pair / 2 + 1;
        // Only zeros may spill over. With 7999 bytes covered, the pair (2, 0) reaches 8001 and is
        // allowed, while (2, 1) is past the plane.
        if (value != 0 && shape.covered + count > PLANE_BYTES) shape.past_plane = true;
        shape.covered += count;
    }
    // The writer's last pair may reach one byte past the plane with zeros.
    if (shape.covered > PLANE_BYTES + 1u) shape.past_plane = true;
    return shape;
}

// Works in two passes: each record by itself, then the layout of the streams that lie in the data
// file, sorted by offset. When a read fails, damage found before it has already gone to sink.
bool judge_library(const IndexFacts& index, const PatternEntry* records, uint32_t count, const DataFacts& data,
                   uint32_t* order, DamageSink sink, void* context, bool* damaged) {
    *damaged = false;
    const auto report = [&](DamageKind kind, int record, int other, uint64_t at, uint64_t bytes) {
        *damaged = true;
        sink(Damage{kind, record, other, at, bytes}, context);
    };
    if (!index.has_count) report(DamageKind::NO_COUNT, -1, -1, 0, index.file_bytes);
    if (index.listed > PATTERN_CAPACITY) report(DamageKind::COUNT_ABOVE_CAPACITY, -1, -1, 0, index.listed);
    if (index.has_count && index.present < index.listed)
        report(DamageKind::RECORDS_MISSING, -1, -1, index.present, index.listed);
    // Three listed records take 2 + 60 = 62 bytes, so a file of 70 has 8 behind them.
    const uint64_t counted_bytes = 2 + 20 * static_cast<uint64_t>(index.listed);
    if (index.has_count && index.file_bytes > counted_bytes)
        report(DamageKind::BYTES_BEHIND_COUNT, -1, -1, index.listed, index.file_bytes - counted_bytes);

    // The streams that lie in the data file, for its layout.
    uint32_t placed = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const PatternEntry& entry = records[i];
        const int record = static_cast<int>(i);
        if (entry.length % 2 != 0) report(DamageKind::ODD_LENGTH, record, -1, 0, entry.length);
        if (entry.length > IMAGE_BUFFER_BYTES) report(DamageKind::TOO_LONG, record, -1, 0, entry.length);
        // An empty image lies within the data file too: one at an offset
        // past its end was never written by a change.
        if (!data.exists) {
            if (end_of(entry) > 0) report(DamageKind::NO_DATA_FILE, record, -1, 0, 0);
            continue;
        }
        if (end_of(entry) > data.bytes) {
            report(DamageKind::BEYOND_DATA, record, -1, entry.offset, data.bytes);
            continue;
        }
        // An empty stream occupies no bytes, so it must not take part in the layout.
        if (entry.length == 0) continue;
        // Streams of odd or excessive length are placed too, or their bytes would be reported
        // again as gaps.
        order[placed++] = i;
        // stream_bytes cannot hold a longer stream, so its pairs go unjudged.
        if (entry.length > IMAGE_BUFFER_BYTES) continue;
        uint32_t got = 0;
        if (!file_read_at(data.fd, stream_bytes, entry.length, entry.offset, &got)) return false;
        const StreamShape shape = stream_shape(stream_bytes, got);
        if (shape.runs_of_255 > 0)
            report(DamageKind::RUN_OF_255, record, -1, shape.first_run_of_255, shape.runs_of_255);
        if (shape.past_plane) report(DamageKind::PAST_PLANE, record, -1, 0, shape.covered);
    }
    if (!data.exists) return true;

    // Streams back to back from offset 0, with nothing between or behind them.
    std::sort(order, order + placed, [&](uint32_t a, uint32_t b) {
        // Equal offsets fall back to file order, which keeps the reports the same from run to run.
        return records[a].offset != records[b].offset ? records[a].offset < records[b].offset : a < b;
    });
    // The furthest end so far. Streams at 0-100, 40-60 and 120-150 give an overlap of 20 bytes at
    // 40, then a gap of 20 at 100.
    uint64_t expected = 0;
    int reaching = -1;  // the stream that ends last so far
    for (uint32_t k = 0; k < placed; ++k) {
        const PatternEntry& entry = records[order[k]];
        const int record = static_cast<int>(order[k]);
        if (entry.offset > expected)
            report(DamageKind::GAP, -1, -1, expected, entry.offset - expected);
        else if (entry.offset < expected && reaching >= 0)
            report(DamageKind::OVERLAP, record, reaching, entry.offset,
                   std::min(expected, end_of(entry)) - entry.offset);
        // A stream lying inside an earlier one must not pull the end back.
        if (reaching < 0 || end_of(entry) > expected) {
            expected = end_of(entry);
            reaching = record;
        }
    }
    // With no stream placed, expected is still 0 and the whole data file counts as tail.
    if (data.bytes > expected) report(DamageKind::TAIL, -1, -1, expected, data.bytes - expected);
    return true;
}

bool leftover_index_fits(const PatternEntry* records, uint32_t count, bool data_exists, uint64_t data_bytes) {
    uint64_t end = 0;
    for (uint32_t i = 0; i < count; ++i) end = std::max(end, end_of(records[i]));
    // A missing data file counts as 0 bytes, so only records that all end at 0 fit it.
    if (end > (data_exists ? data_bytes : 0)) return false;
    return !(end == 0 && data_exists && data_bytes > 0);
}
