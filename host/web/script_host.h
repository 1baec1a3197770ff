// SPDX-License-Identifier: MIT
// A scripted run in the page, for tests: the headless host's script and
// rules, with the screen on the canvas and the browser given its turn at
// every frame. It runs as fast as it can, as the headless host does.
#pragma once

#include "host/headless/headless_host.h"
#include "host/web/web_display.h"

class WebScriptHost : public HeadlessHost {
public:
    WebScriptHost(const HeadlessOptions& options, std::vector<ScriptItem> script, ConsoleFont font);

    void service() override;
    void pace_key_test() override;

private:
    WebDisplay display_;
};
