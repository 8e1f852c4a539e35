// What a key typed in the terminal window sends to the host.
#pragma once

#include <string>

// The key's character; for cursor, editing and function keys the sequences ANSI-BBS
// terminals send when `ansiKeys` is set, else a single NUL as for every key without a
// character (the host's own sysop chat expects that).
std::string TerminalKeyBytes(int key, bool ansiKeys);
