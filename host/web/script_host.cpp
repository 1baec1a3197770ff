// SPDX-License-Identifier: MIT
#include "host/web/script_host.h"

#include "host/web/browser_calls.h"
#include "host/web/page_requests.h"
#include "host/web/web_host.h"

// Runs a script under the headless host's rules while drawing due frames, answering page requests
// and yielding to the browser; a shared field is applied before each key test.
WebScriptHost::WebScriptHost(const HeadlessOptions& options, std::vector<ScriptItem> script, ConsoleFont font)
    : HeadlessHost(options, std::move(script)), display_(std::move(font)) {}

void WebScriptHost::service() {
    if (!display_.frame_due_at_pass()) return;
    display_.present();
    carry_out_page_requests();
    browser_yield();
}

void WebScriptHost::pace_key_test() {
    apply_shared_field();
    HeadlessHost::pace_key_test();
}
