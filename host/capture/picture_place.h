// SPDX-License-Identifier: MIT
// Where screenshots and captures go. The installed program puts them where
// a desktop user looks for pictures: a folder of its own in the XDG pictures
// directory. A program in its build tree, or copied into a folder of its
// own, puts them in its library's directory, beside itself, as it always has.
#pragma once

#include <string>

// The XDG pictures directory: XDG_PICTURES_DIR of user-dirs.dirs (in
// $XDG_CONFIG_HOME, ~/.config when unset), else of the environment, else
// ~/Pictures. On Windows, the user's Pictures folder (its known folder).
std::string user_pictures_directory();

// The installed program's: user_pictures_directory()/ostrel-life; any other:
// library_directory. On Windows always user_pictures_directory()\ostrel-life.
std::string picture_directory(const std::string& library_directory);

// The first name ostrl115-0001.EXTENSION, ostrl115-0002..., that directory
// does not have yet, as an absolute path; the directory is made when
// missing. False with a message.
bool next_picture_path(const std::string& directory, const std::string& extension, std::string& path,
                       std::string& error);
