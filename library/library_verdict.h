// SPDX-License-Identifier: MIT
// The one verdict on a library's files: every part that reads the library
// (the program's load and every change, start-up, the page, the tool's list,
// check and repair) asks these functions whether it is sound, so that no part
// changes a library that another calls damaged.
//
// Each kind of damage is decided once, here:
// - What the program cannot restore exactly is left out of the table: a
//   record of odd length, one longer than image_buffer, one whose stream
//   lies beyond the end of OSTRL.DAT or that has no OSTRL.DAT.
// - What it restores exactly but the writer never writes stays in the table:
//   a stream with a pair of count 255, one that decodes past the plane (the
//   reader cuts it at the plane's end), streams that overlap or share bytes,
//   bytes between streams or behind the last one.
// - Every kind of damage, either way, refuses every change: a change copies
//   the data file around the stream it drops and writes the index anew, so it
//   would drop a record left out, alter one that shares the dropped bytes, or
//   drop bytes that belong to no record it knows. `ostrl115-lib repair` makes
//   a sound library of every image the program would restore.
#pragma once

#include <cstdint>

#include "library/library_files.h"

enum class DamageKind {
    NO_COUNT,            // the index is too short to hold its count
    COUNT_ABOVE_CAPACITY,  // bytes: the count
    RECORDS_MISSING,     // bytes: the records the count names, at: those there
    BYTES_BEHIND_COUNT,  // bytes: behind the counted records, at: the count
    ODD_LENGTH,          // record
    TOO_LONG,            // record
    NO_DATA_FILE,        // record of length > 0, with no OSTRL.DAT
    BEYOND_DATA,         // record; bytes: the data file's size
    RUN_OF_255,          // record; at: the first such pair (from 1), bytes: how many
    PAST_PLANE,          // record; bytes: what its pairs cover of the plane
    OVERLAP,             // record and other (the earlier), from at for bytes
    GAP,                 // from at for bytes, between streams
    TAIL,                // from at for bytes, behind the last stream
};

struct Damage {
    DamageKind kind;
    int record;  // from 0, in file order; -1 for the files as a whole
    int other;
    uint64_t at;
    uint64_t bytes;
};

// True when the program leaves the record out of its table.
bool damage_leaves_record_out(DamageKind kind);

// What is known of the index file before its records are judged.
struct IndexFacts {
    bool has_count;
    uint32_t listed;      // its count
    uint64_t file_bytes;  // the index file's size
    uint32_t present;     // whole records the file holds within its count
};

// The data file: open for reading (fd), or missing (fd -1, exists false).
struct DataFacts {
    bool exists;
    int fd;
    uint64_t bytes;
};

using DamageSink = void (*)(const Damage& damage, void* context);

// Judges the index and its records (the first `count`, in file order)
// against the data file and calls sink for each damage found. `order` has
// room for `count` numbers. Reads each stream through a buffer of its own, so
// the data file may be of any size. False when the data file could not be
// read (errno says why): the verdict is then "cannot be read". *damaged tells
// whether anything was found.
bool judge_library(const IndexFacts& index, const PatternEntry* records, uint32_t count, const DataFacts& data,
                   uint32_t* order, DamageSink sink, void* context, bool* damaged);

// What a stream's pairs make of the plane: whether one has count 255, and
// whether they reach past it (a zero run may reach one byte past it).
struct StreamShape {
    uint32_t runs_of_255;
    uint32_t first_run_of_255;  // from 1
    uint64_t covered;
    bool past_plane;
};
StreamShape stream_shape(const uint8_t* stream, uint32_t length);

// Whether a complete leftover index (records given) fits the data file beside
// it, so that finishing the change it belongs to loses nothing: no stream
// lies past the data file's end, and a data file that holds bytes is not
// given an index of no streams.
bool leftover_index_fits(const PatternEntry* records, uint32_t count, bool data_exists, uint64_t data_bytes);
