// SPDX-License-Identifier: MIT
// What the page asks of the program's side (importing a dropped pattern,
// checking an uploaded library, packing the field for a link, the field as
// RLE for a download). The page
// queues each request, and the host carries it out at its next frame, in
// the program's own turn: the program's code never runs while its stack is
// unwound for the browser.
#pragma once

// Carries out every queued request and hands each result to the page.
void carry_out_page_requests();
