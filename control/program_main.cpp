// SPDX-License-Identifier: MIT
#include "control/program_main.h"

#include <cstdio>
#include <cstring>

#include "control/main_loop.h"
#include "screens/status.h"
#include "state/settings.h"
#include "engine/cells.h"
#include "engine/generation.h"
#include "library/image_buffers.h"
#include "library/library_home.h"
#include "library_screens/library_start.h"
#include "play/benchmark.h"
#include "screens/input.h"
#include "screens/palette.h"
#include "screens/pc.h"
#include "screens/text_screen.h"
#include "screens/zoom.h"

// Brings the program up in stages, hands control to the benchmark or the main loop, and takes the
// machine state down again. Buffers and the two cell lists are allocated while the screen is still
// in text mode, so their failures can simply be printed; the field and its backup come after the
// switch to graphics and fail through a helper that restores text first. Segment numbers stay in
// file-level variables because shutdown takes no arguments and needs them to release the blocks.
uint8_t saved_video_mode = MODE_START_TEXT;
std::string library_option;

namespace {

uint16_t alive_segment = 0;
uint16_t exist_segment = 0;
uint16_t cells_segment = 0;

// Failures after the switch to graphics: the message must be readable.
int fail_in_graphics(const char* message) {
    enter_text_screen();
    std::puts(message);
    return EXIT_AFTER_GRAPHICS;
}

void set_up_mouse() {
    // 0xFFFF is the mouse driver's answer when it is installed; with any other answer
    // mouse_present is left as it was and no ranges are set.
    if (mouse_reset() != 0xFFFF) return;
    mouse_present = 1;
    mouse_hide_pointer();
    mouse_set_x_range(0, SCREEN_WIDTH - 1);
    mouse_set_y_range(0, SCREEN_HEIGHT - 1);
}

}  // namespace

// Meant to run once: the heap pointers are cleared, but the segment numbers keep their values, so
// a second call would pass the same segments to free_paragraphs again.
void shutdown() {
    set_video_mode(saved_video_mode);
    heap_free(image_buffer);
    heap_free(squish_b);
    image_buffer = nullptr;
    squish_b = nullptr;
    // A_BACKUP stays: DOS reclaims it with the process.
    free_paragraphs(cells_segment);
    free_paragraphs(alive_segment);
    free_paragraphs(exist_segment);
}

std::string library_location(const char* program_path) {
    return library_option.empty() ? default_library_directory(program_path) : library_option;
}

int program_main(int argc, char** argv) {
    image_buffer = heap_calloc(IMAGE_BUFFER_BYTES);
    if (image_buffer == nullptr) {
        // Every save and restore needs it, so the program cannot run without it.
        std::puts("Error allocating memory for image_buffer.");
        return EXIT_BEFORE_GRAPHICS;
    }
    idle_mode = IDLE_NOTHING;
    if (asks_for_usage(argc, argv)) {
        print_usage();
        return EXIT_NORMAL;
    }
    read_settings(argc, argv);
    pc_srand(static_cast<unsigned>(calendar_time() & 0xFFFF));

    squish_b = heap_calloc(SQUISH_B_BYTES);
    if (squish_b == nullptr) {
        std::puts("Error alocating memory for squish_b.");
        return EXIT_BEFORE_GRAPHICS;
    }
    status_step_routine = next_generation;

    // A paragraph is 16 bytes: 8005 * 16 = 128080 bytes, room for 64040 two-byte offsets, which is
    // ALIVE_CAPACITY.
    alive_segment = alloc_paragraphs(ALIVE_PARAGRAPHS);
    if (alive_segment == 0) {
        std::puts("Error allocating memory for A_ALIVE");
        return EXIT_BEFORE_GRAPHICS;
    }
    A_ALIVE = reinterpret_cast<uint16_t*>(dos_block(alive_segment));
    exist_segment = alloc_paragraphs(FIELD_PARAGRAPHS);
    if (exist_segment == 0) {
        std::puts("Error allocating memory for A_EXIST");
        return EXIT_BEFORE_GRAPHICS;
    }
    A_EXIST = reinterpret_cast<uint16_t*>(dos_block(exist_segment));

    // Read before the switch below, or shutdown would put the graphics mode back instead of the
    // user's.
    saved_video_mode = get_video_mode();
    set_video_mode(MODE_VGA_256);
    set_life_palette();
    draw_target = vga_frame_buffer();
    // Generations draw births and deaths straight into the visible frame buffer.
    engine_picture = vga_frame_buffer();

    cells_segment = alloc_paragraphs(FIELD_PARAGRAPHS);
    if (cells_segment == 0) return fail_in_graphics("Error allocating memory for array, terminating.");
    A_CELLS = dos_block(cells_segment);
    std::memset(field_cells(), 0, FIELD_CELLS);
    const uint16_t backup_segment = alloc_paragraphs(FIELD_PARAGRAPHS);
    if (backup_segment == 0)
        return fail_in_graphics("Error allocating memory for backup array, terminating.");
    A_BACKUP = dos_block(backup_segment);

    open_library(argv[0], library_option.c_str());
    // Brings A_ALIVE and live_cells in line with whatever the field holds by now; an empty field
    // gives 0.
    rebuild_alive();

    set_up_mouse();
    // Set one millisecond back, so time measured from it is already 1 at the start.
    run_start = clock_ms() - 1;
    key_time = clock_ms();

    if (idle_mode == IDLE_BENCHMARK) {
        read_benchmark_args(argc, argv);
        run_benchmark();  // shuts the program down itself
        return EXIT_NORMAL;
    }
    run_main_loop();
    shutdown();
    return EXIT_NORMAL;
}
