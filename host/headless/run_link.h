// SPDX-License-Identifier: MIT
// A recording as an address of the page: the recording's text deflated (the
// zlib format, whose checksum tells a damaged link from a sound one) and in
// base64url after "#run=", as a field link carries its field. The fragment
// never reaches a server, so the page plays it without one knowing.
#pragma once

#include <cstddef>
#include <string>

// The longest link made, in characters, the page's address included.
constexpr size_t LONGEST_RUN_LINK = 32000;
// Where a link points without --site: the page beside the one it is opened from.
constexpr const char* DEFAULT_RUN_LINK_SITE = "index.html";

// The link to the page at `site` playing the recording `text`. False with a
// message in one line when it is no recording the page can play, or when
// the link would be longer than LONGEST_RUN_LINK.
bool make_run_link(const std::string& text, const std::string& site, std::string& link, std::string& error);

// The base64url of bytes, without padding.
std::string base64url(const std::string& bytes);
