// SPDX-License-Identifier: MIT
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
#include <string>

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
// The last read of the index found damage (library_error names it). Every
// change is then refused until `ostrl115-lib repair` mends the library.
extern bool library_damaged;
// The command that mends a damaged library, for the messages that name it.
constexpr const char* LIBRARY_REPAIR_COMMAND = "ostrl115-lib repair";

// The directory of the program's path; the directory of the running
// executable when the path has none ("." when that cannot be read either).
std::string program_directory(const char* program_path);
// The library in the directory of the program's path, as the DOS program
// kept it (library/library_home.h says where else it may be).
void locate_library(const char* program_path);
// The library in that directory.
void locate_library_in(const char* directory);
// The library's directory ("." before either).
const char* library_directory();

// Another process (a second copy of the program, the library tool) may change
// the files at any time. So every change below, and read_chosen_image, reads
// the index afresh under the library's lock (library/library_lock.h) and acts
// on the image the caller chose from the table it had: the same record, or
// the one image of that name and length. When that image is gone they change
// nothing and library_error says "the library changed; look again". When the
// lock stays taken by another process they change nothing either. After every
// change the table is the library as it now stands on disk.

// Reads the index into pattern_table and sorts it. Only an index file that is
// not there at all is an empty library: a link to nothing or a file that
// cannot be opened "cannot be read". The data file is judged with it by the
// one verdict on damage (library/library_verdict.h): records the program
// cannot restore exactly are left out; any damage makes it return false
// with library_damaged set and library_error saying what was found, and a
// damaged library refuses every change. Finishes or undoes a change that
// was cut short first (a complete leftover index that does not fit the data
// file is damage, and stays).
bool load_index();

// Reads the index afresh for a list to choose from, so that images another
// process added, deleted or renamed show. KEPT: the files could not be read
// (or the lock stayed taken) and the table is the one read before;
// library_error says why. DAMAGED: as load_index's damage, in library_error.
enum class LibraryReread { FRESH, DAMAGED, KEPT };
LibraryReread reread_library();

// What this process holds of the library it last read: where it is, the
// table, the index's records as read. Code that runs in this process on the
// program's behalf but as another program would (the web page imports
// through the library tool's commands) keeps the program's view aside and
// puts it back after, so that to the program its change is one another
// program made, which every act on an image finds again.
struct LibraryView {
    std::string directory;
    PatternEntry table[PATTERN_CAPACITY];
    uint8_t count;
    PatternEntry records[PATTERN_CAPACITY];
    int record_count;
    bool known;
    bool holds_more;
    bool damaged;
};
void keep_library_view(LibraryView* view);
void restore_library_view(const LibraryView& view);

// Appends the first `length` bytes of image_buffer as an image named by the
// first 13 bytes of name. Refused when the library is full.
bool append_image(const char* name, uint16_t length);
// Replaces image `index` of pattern_table: its stream leaves the data file and
// the first `length` bytes of image_buffer are appended under `name` (the
// same bytes a delete and then an append would give), in one change, so
// either both happen or neither.
bool replace_image(uint8_t index, const char* name, uint16_t length);
// The 20-byte index record at `in` (name, unused byte, offset and length,
// little-endian), as the table and `ostrl115-lib repair` read it.
PatternEntry get_record(const uint8_t* in);
// Reads the entry's stream into image_buffer, as the entry says, without
// looking at the index. Fails, with image_buffer's contents unspecified, when
// the stream cannot be read whole.
bool read_image(PatternEntry entry);
// Reads image `index` of pattern_table as the library now holds it into
// image_buffer; *entry is its record in the fresh table.
bool read_chosen_image(uint8_t index, PatternEntry* entry);
// Image `position` (modulo the number of images) of the library as it now
// stands on disk, read again under the lock as for a chosen image, into
// image_buffer; *entry is its record in the fresh table. False for an empty
// library or one that cannot be read: the caller then shows nothing new.
bool read_image_in_turn(uint8_t position, PatternEntry* entry);
// Gives image `index` the first 13 bytes of name, in the table (which is not
// sorted again) and in the index file.
bool rename_image(uint8_t index, const char* name);
// Removes image `index` from both files.
bool delete_image(uint8_t index);

// Makes the library these images, in this order, whatever the index holds
// now (`ostrl115-lib repair` chooses them from a damaged one): each record's
// stream is copied from where the record says it lies in the data file to
// follow the one before, through the same change as every other; where
// streams[i] is not null, its record's length of bytes are written instead
// (a stream made anew). Every stream copied must lie within the data file;
// at most 255 records.
bool rewrite_library(const PatternEntry* records, int count, const uint8_t* const* streams = nullptr);

// Makes the library a copy of the one in starter_directory when its
// directory holds no library (neither file), through the same change as
// every other, so that one cut short leaves either no library or one that
// the next load finishes. True, changing nothing, when there is a library
// already. A starter library that is not sound throughout is not copied.
bool copy_library_from(const char* starter_directory);
