// The one boundary between the UTF-8 text that the programs keep inside
// and the UTF-16 of the Windows wide-character calls. Windows only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace frame::os {

// UTF-8 as UTF-16; bytes that are not UTF-8 become U+FFFD.
std::wstring wide(std::string_view utf8);

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD.
std::string utf8(std::wstring_view wide);

// How much of `text` ends on a whole UTF-8 sequence: all of it, unless
// its last bytes begin a sequence whose rest is still to come.
std::size_t complete_utf8(std::string_view text);

// A path as the wide file calls take it. A path whose full form is longer
// than the plain calls allow (260 characters) is given in the \\?\ form
// of its full path, which has no such limit; every other path is passed
// as it is, so that it means what it always meant. A path already in the
// \\?\ or \\.\ form stays as it is.
std::wstring system_path(std::string_view utf8);

// The full path that the system makes of `path`: relative to the current
// folder, separators made backslashes, "." and ".." resolved; empty when
// it cannot.
std::wstring full_path(const std::wstring& path);

}  // namespace frame::os
