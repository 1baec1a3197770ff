// SPDX-License-Identifier: MIT
// What the three parts of the library files share (library_files.cpp: the
// table in memory; library_index.cpp: reading the index and the verdict on
// it; library_change.cpp: the crash-safe change): where the files are, the
// index's records as they stand in the file, and the steps one part takes
// for another. Nothing outside library/ includes it.
#pragma once

#include <cstdint>
#include <string>

#include "library/library_files.h"

namespace library_state {

constexpr uint32_t COUNT_BYTES = 2;
constexpr uint32_t RECORD_BYTES = 20;
constexpr uint32_t COPY_PIECE_BYTES = 64000;

constexpr const char* DATA_NAME = "OSTRL.DAT";
constexpr const char* INDEX_NAME = "OSTRL.NDX";
constexpr const char* TEMP_DATA_NAME = "apso.dat";
constexpr const char* TEMP_INDEX_NAME = "apso.ndx";

// Set once by locate_library; until then the current directory.
extern std::string directory_path;
extern std::string data_path;
extern std::string index_path;
extern std::string temp_data_path;
extern std::string temp_index_path;

// The index's records in the order they stand in the file.
extern PatternEntry file_records[PATTERN_CAPACITY];
extern int file_record_count;
// False until an index has been read, and after one could not be: a change
// would then write an index that loses the records not read.
extern bool index_known;
// The index file holds more than its count says: records that a change,
// writing only the counted ones, would drop with their streams.
extern bool index_holds_more;

extern PatternEntry new_records[PATTERN_CAPACITY];
extern uint8_t index_bytes[COUNT_BYTES + RECORD_BYTES * PATTERN_CAPACITY];

// library_files.cpp
void fail_with(const char* shown, int error);
void fail_because(const char* reason);
void set_name(char* field, const char* name);
void install(const PatternEntry* records, int count);
uint32_t data_end();
bool find_chosen(const PatternEntry& chosen, uint8_t* index);
bool check_index(uint8_t index);

// library_index.cpp
uint32_t encode_index(const PatternEntry* records, int count);
bool is_sound(const PatternEntry& entry, uint64_t data_size);
bool reload_for_change();
bool read_again_and_find(uint8_t chosen, bool for_change, uint8_t* index, bool locked = true);

// library_change.cpp
extern bool leftover_misfits;
bool finish_or_undo(bool* index_pending, bool may_change = true);

}  // namespace library_state
