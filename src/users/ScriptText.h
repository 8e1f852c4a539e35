// The text the script questionnaires read from the host, as pure functions: the buffer
// that grows with each read and is cleaned each time, the frames looked for in it, and
// the text shown before a frame without the host's echo in front of it.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

constexpr size_t kScriptBufferMax = 32767;

// The characters in front of each shown text that are the host's echo and line ends:
// the script list (the CR's line end), the introduction (the number typed and line
// ends), a question (the last response and line ends).
constexpr size_t kScriptListDrop = 2;
constexpr size_t kScriptIntroDrop = 5;
constexpr size_t ScriptQuestionDrop(size_t responseLength) {
  return responseLength + 6;
}

// Appends what came, never beyond kScriptBufferMax; false when some was left out.
bool ScriptBufferAppend(std::string& buffer, std::string_view bytes);
// Removes each "\x01TXT418\x02" with the byte after it (one at the very end waits for its
// byte), each backspace with as many characters before it as its run has backspaces,
// and each form feed.
void ScriptBufferClean(std::string& buffer);

// The first in the buffer of the given frames: its index in `frames` (-1 when none is
// there) and where it starts and ends.
struct ScriptFrame {
  int which = -1;
  size_t at = 0, end = 0;
};
ScriptFrame ScriptFindFrame(std::string_view buffer,
                            std::initializer_list<std::string_view> frames);

// The text before `at` less its first `drop` characters.
std::string ScriptTextBefore(std::string_view buffer, size_t at, size_t drop);
