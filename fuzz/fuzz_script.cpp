// SPDX-License-Identifier: MIT
// The headless host's script reader on any script text, and the player on
// whatever it reads.
//
// Beyond not faulting: a script that is read gives items the host can carry
// out (each kind with what it needs, the run's settings before the rest, a
// key name that gives its keystroke back), and one that is refused says
// which line. The items, without their dumps, are then played to a fixed
// round of the program's readings: the player answers each or says why
// not, never both, and a refusal names a script line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/start/key_names.h"
#include "host/start/script.h"
#include "host/start/script_player.h"

namespace {

void check_items(const std::vector<ScriptItem>& items) {
    int last_line = 0;
    bool settings_over = false;
    for (const ScriptItem& item : items) {
        FUZZ_CHECK(item.line_number >= last_line && item.line_number >= 1);
        last_line = item.line_number;
        FUZZ_CHECK(item.text.find('\n') == std::string::npos);
        const bool setting = item.kind == ItemKind::Arguments || item.kind == ItemKind::NoMouse;
        FUZZ_CHECK(!setting || !settings_over);
        settings_over = settings_over || !setting;
        switch (item.kind) {
        case ItemKind::Wait:
        case ItemKind::Polls:
        case ItemKind::At: FUZZ_CHECK(item.a >= 0); break;
        case ItemKind::Clock: FUZZ_CHECK(item.a >= 0 && item.a <= UINT32_MAX); break;
        case ItemKind::Speed: FUZZ_CHECK(item.a >= 0 && item.a <= 1000000); break;
        case ItemKind::Key: {
            std::string name;
            uint16_t again = 0;
            if (name_for_keystroke(item.keystroke, name))
                FUZZ_CHECK(keystroke_for_name(name, again) && again == item.keystroke);
            break;
        }
        case ItemKind::Dump:
            FUZZ_CHECK(!item.text.empty());
            FUZZ_CHECK(item.dump_kind == "text" || item.dump_kind == "png" || item.dump_kind == "screen");
            break;
        default: break;
        }
        FUZZ_CHECK(!describe_item(item).empty());
    }
    script_settings(items);
}

bool answered(const ScriptPlayer& player, bool answer) {
    FUZZ_CHECK(answer == (player.shortfall() == Shortfall::None));
    if (player.shortfall() == Shortfall::NeverTaken) FUZZ_CHECK(player.message().compare(0, 12, "script line ") == 0);
    return answer;
}

void play(std::vector<ScriptItem> items) {
    std::erase_if(items, [](const ScriptItem& item) { return item.kind == ItemKind::Dump; });
    fuzz::QuietHost host;
    // No DOS memory: the player needs none, and a fresh arena each run costs.
    machine_reset(&host, 0, true);
    const size_t rounds = items.size() * 2 + 4;
    ScriptPlayer player(std::move(items), ScriptClocks{0, 1, 0});
    for (size_t round = 0; round < rounds; ++round) {
        player.clock_ms();
        player.bios_ticks();
        player.calendar_time();
        if (!answered(player, player.pace_key_test())) return;
        if (!answered(player, player.feed_keyboard(round % 3 == 2))) return;
        if (round % 3 == 2) FUZZ_CHECK(!machine.keyboard.empty());
        machine.keyboard.clear();
        if (!answered(player, player.feed_mouse())) return;
        if (round % 5 == 4) {
            std::string line;
            bool got = false;
            if (!answered(player, player.read_line(line, got))) return;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptItem> items;
    std::string error;
    if (!parse_script(source, items, error)) {
        FUZZ_CHECK(error.compare(0, 12, "script line ") == 0);
        return 0;
    }
    check_items(items);
    play(std::move(items));
    return 0;
}
