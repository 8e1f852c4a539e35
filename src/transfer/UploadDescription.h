// The upload description window: after an upload the host asks for each file's
// description (prompt 161); "~Done" sends it and then follows the host through its check
// of the file (575, 576, 577) to the next file's question or the host's command prompt.
// Each file's description starts empty, or with what was written for that same file
// before in the dialogue (a host that asks again), never with another file's text.
#pragma once

#include <functional>
#include <string>

// The description's buffer: 360 bytes, its terminating zero included.
constexpr size_t kUploadDescriptionSize = 360;

// Told of each description "~Done" sends: the file (the host's question's text) and
// what was written for it.
using UploadDescribed = std::function<void(const std::string& file, const std::string& text)>;

// The bytes "~Done" sends for `text` before the closing line: every line ended by one CR,
// no LF, no empty line.
std::string UploadDescriptionBytes(const std::string& text);

// How long the window waits for the host's next byte before it gives up (2 minutes: a
// host may take its time to check a large file).
constexpr uint32_t kUploadAnswerTicks = 2184;

// The window's title for the file the host names: what to type, and for which file.
std::string UploadDescriptionTitle(const char* hostText);

// Opens the window (or, open already, turns it to the next file) for the file named by
// `hostText`, the text of the host's question (161). nextField: the focus goes to the
// text. `described` (may be empty) is told of each description sent.
void UploadDescriptionOpen(bool nextField, const std::string& hostText,
                           UploadDescribed described = {});
