// The pattern library: OSTRL.DAT holds the run-length streams of all images
// back to back, OSTRL.NDX a count and one 20-byte record per image. Both are
// read and written byte for byte as the DOS program did, so libraries move
// between the two.
//
// Every operation checks every file operation. A failure leaves both files
// as they were (each change is written to temporary files in the library's
// directory and renamed into place), returns false and leaves a one-line
// reason in library_error, such as "OSTRL.DAT: No space left on device".
#pragma once

#include <cstdint>

// One index record, the same 20 bytes in the file and in memory.
#pragma pack(push, 1)
struct PatternEntry {
    char name[13];    // NUL-padded; 13 characters fill it without a NUL
    uint8_t unused;   // never read
    uint32_t offset;  // of the stream in OSTRL.DAT
    uint16_t length;  // of the stream in bytes
};
#pragma pack(pop)
static_assert(sizeof(PatternEntry) == 20, "index records are 20 bytes");

constexpr int PATTERN_CAPACITY = 255;
constexpr int NAME_BYTES = 13;

// Entries 0 to pattern_count - 1, sorted by name (bytes, unsigned) after every load.
extern PatternEntry pattern_table[PATTERN_CAPACITY];
extern uint8_t pattern_count;

// Why the last operation failed, or what load_index found damaged.
extern char library_error[256];

// The library lives in the directory of the program's path (the directory of
// the running executable when the path has none).
void locate_library(const char* program_path);

// Reads the index into pattern_table and sorts it. No index file is an empty
// library. Records that are damaged (beyond the end of the data file, longer
// than image_buffer, of odd length, missing from a short file, beyond the 255
// the table holds) are left out; then it returns false and library_error says
// what was found. Finishes or undoes a change that was cut short first.
bool load_index();

// Appends the first `length` bytes of image_buffer as an image named by the
// first 13 bytes of name; reloads the index. Refused when the table is full.
bool append_image(const char* name, uint16_t length);
// Replaces image `index` of pattern_table: its stream leaves the data file and
// the first `length` bytes of image_buffer are appended under `name` (the
// same bytes a delete and then an append would give), in one change, so
// either both happen or neither. Reloads the index.
bool replace_image(uint8_t index, const char* name, uint16_t length);
// Reads the entry's stream into image_buffer. Fails, with image_buffer's
// contents unspecified, when the stream cannot be read whole.
bool read_image(PatternEntry entry);
// Gives image `index` the first 13 bytes of name, in the table (which is not
// sorted again) and in the index file.
bool rename_image(uint8_t index, const char* name);
// Removes image `index` from both files; reloads the index.
bool delete_image(uint8_t index);
