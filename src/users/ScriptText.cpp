/*
 * Turns the raw bytes from the host into text in which frames can be found and cut. Each read is
 * appended up to the limit, and then the whole buffer is cleaned again, so a frame or a backspace
 * split from its text by a read boundary is still handled. The frame search and the cut before a
 * frame work on the cleaned result.
 */
#include "users/ScriptText.h"

#include <algorithm>

namespace {

constexpr std::string_view kPauseFrame = "\x01TXT418\x02";
constexpr char kBackspace = '\b';
constexpr char kFormFeed = '\f';

}  // namespace

bool ScriptBufferAppend(std::string& buffer, std::string_view bytes) {
  // With 32760 bytes held there is room for 7: of 10 new bytes 7 go in and the result is false.
  const size_t room = buffer.size() < kScriptBufferMax ? kScriptBufferMax - buffer.size() : 0;
  buffer.append(bytes.substr(0, std::min(room, bytes.size())));
  return bytes.size() <= room;
}

void ScriptBufferClean(std::string& buffer) {
  std::string out;
  out.reserve(buffer.size());
  for (size_t i = 0; i < buffer.size(); ++i) {
    if (buffer.compare(i, kPauseFrame.size(), kPauseFrame) == 0) {
      if (i + kPauseFrame.size() >= buffer.size()) {
        out.append(buffer, i, std::string::npos);
        break;
      }
      // The loop's own ++i skips that byte.
      i += kPauseFrame.size();  // and the byte after it
      continue;
    }
    const char c = buffer[i];
    if (c == kBackspace) {
      if (!out.empty()) out.pop_back();
    } else if (c != kFormFeed) {
      out.push_back(c);
    }
  }
  buffer.swap(out);
}

ScriptFrame ScriptFindFrame(std::string_view buffer,
                            std::initializer_list<std::string_view> frames) {
  ScriptFrame found;
  int index = 0;
  for (std::string_view frame : frames) {
    const size_t at = buffer.find(frame);
    // The earliest position wins, whatever the order of `frames`; that order only decides the
    // index the caller gets back.
    if (at != std::string_view::npos && (found.which < 0 || at < found.at)) {
      found.which = index;
      found.at = at;
      found.end = at + frame.size();
    }
    ++index;
  }
  return found;
}

std::string ScriptTextBefore(std::string_view buffer, size_t at, size_t drop) {
  at = std::min(at, buffer.size());
  return drop >= at ? std::string() : std::string(buffer.substr(drop, at - drop));
}
