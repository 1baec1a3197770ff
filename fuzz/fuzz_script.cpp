// The headless host's script reader on any script text.
//
// Beyond not faulting: a script that is read gives items the host can carry
// out (each kind with what it needs), and one that is refused says which
// line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "host/start/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptItem> items;
    std::string error;
    if (!parse_script(source, items, error)) {
        FUZZ_CHECK(error.compare(0, 12, "script line ") == 0);
        return 0;
    }
    int last_line = 0;
    for (const ScriptItem& item : items) {
        FUZZ_CHECK(item.line_number >= last_line && item.line_number >= 1);
        last_line = item.line_number;
        FUZZ_CHECK(item.text.find('\n') == std::string::npos);
        switch (item.kind) {
        case ItemKind::Wait: FUZZ_CHECK(item.a >= 0); break;
        case ItemKind::Dump:
            FUZZ_CHECK(!item.text.empty());
            FUZZ_CHECK(item.dump_kind == "text" || item.dump_kind == "png" || item.dump_kind == "screen");
            break;
        default: break;
        }
        FUZZ_CHECK(!describe_item(item).empty());
    }
    return 0;
}
