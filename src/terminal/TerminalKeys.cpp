#include "terminal/TerminalKeys.h"

#include "platform/ui/Keys.h"

namespace {

struct KeySequence {
  int key;
  const char* bytes;
};

constexpr KeySequence kSequences[] = {
    {ui::key::kUp, "\x1b[A"},     {ui::key::kDown, "\x1b[B"},     {ui::key::kRight, "\x1b[C"},
    {ui::key::kLeft, "\x1b[D"},   {ui::key::kHome, "\x1b[H"},     {ui::key::kEnd, "\x1b[K"},
    {ui::key::kPageUp, "\x1b[V"}, {ui::key::kPageDown, "\x1b[U"}, {ui::key::kInsert, "\x1b[@"},
    {ui::key::kDelete, "\x7f"},   {ui::key::kF1, "\x1bOP"},       {ui::key::kF2, "\x1bOQ"},
    {ui::key::kF3, "\x1bOR"},     {ui::key::kF4, "\x1bOS"},       {ui::key::kF5, "\x1bOt"},
    {ui::key::kF6, "\x1b[17~"},   {ui::key::kF7, "\x1b[18~"},     {ui::key::kF8, "\x1b[19~"},
    {ui::key::kF9, "\x1b[20~"},   {ui::key::kF10, "\x1b[21~"},    {ui::key::kF11, "\x1b[23~"},
    {ui::key::kF12, "\x1b[24~"},  {ui::key::kShiftTab, "\x1b[Z"},
};

}  // namespace

std::string TerminalKeyBytes(int key, bool ansiKeys) {
  if (ansiKeys) {
    for (const KeySequence& s : kSequences) {
      if (s.key == key) return s.bytes;
    }
  }
  return std::string(1, static_cast<char>(ui::KeyChar(key)));  // no character: NUL
}
