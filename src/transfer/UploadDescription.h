// The upload description window: after an upload the host asks for each file's
// description (prompt 161); "~Done" sends it and then follows the host through its check
// of the file (575, 576, 577) to the next file's question or the host's command prompt.
// The text is kept for the whole run, so the next file starts from the last description.
#pragma once

#include <string>

// The description's buffer: 360 bytes, its terminating zero included.
constexpr size_t kUploadDescriptionSize = 360;
extern std::string UploadDescriptionText;

// The bytes "~Done" sends for `text` before the closing line: every line ended by one CR,
// no LF, no empty line.
std::string UploadDescriptionBytes(const std::string& text);

// How long the window waits for the host's next byte before it gives up (2 minutes: a
// host may take its time to check a large file).
constexpr uint32_t kUploadAnswerTicks = 2184;

// Opens the window (or, open already, turns it to the next file) titled with the text of
// the host's last prompt. nextField: the focus goes to the text.
void UploadDescriptionOpen(bool nextField);
