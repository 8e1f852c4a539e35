// The text of a host listing as the viewers show it: CP437 bytes kept as they are, the
// host's colour codes (ESC [ ... m) turned into cell colours, other escape sequences
// dropped, and the words a click or Enter picks. Pure: no windows, no files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Light grey on black, as the host's own screen starts.
constexpr uint8_t kListingPlainAttr = 0x07;

// One line of a listing: a character and its colour per column.
struct ListingLine {
  std::string chars;
  std::vector<uint8_t> attrs;
};

// Splits `bytes` into lines (CR LF, LF, CR or FF end one; a tab advances to the next
// multiple of 8; BS takes back a character) and applies the colour codes; the colour
// carries over from line to line as on the host's screen. Always at least one line.
std::vector<ListingLine> ListingParse(std::string_view bytes);

// The same lines with every byte shown as its CP437 character: only CR LF, CR and LF end
// a line; escape sequences, tabs and other control bytes are not interpreted.
std::vector<ListingLine> ListingParsePlain(std::string_view bytes);

// What a pick takes as a word.
enum class ListingWordRule {
  FileName,  // letters, digits and . ( ) ! # $ % & - _
  MenuWord,  // letters and digits, at most 29 characters
};

// The word under column `col` of `line` by the rule; empty when the character there
// belongs to no word.
std::string ListingWordAt(std::string_view line, size_t col, ListingWordRule rule);

// A DOS file name: at most 8 characters, or at most 8 before one dot and at most 3
// after it (nothing empty before the dot).
bool ListingIsDosFileName(std::string_view word);

// How a word picked in a listing looks as a file name.
enum class ListingFileLook {
  None,    // not one: nothing is offered
  Bare,    // no extension, but the line lists it as a file (a size follows it)
  Dotted,  // a name, a dot and an extension
};
// The look of the word under column `col` of `line` (the file-name rule).
ListingFileLook ListingFileNameLook(std::string_view line, size_t col);

// The first place at or after (line, col) where `needle` starts, without regard to
// case, going round past the end to the start; false when it is nowhere.
bool ListingFind(const std::vector<ListingLine>& lines, std::string_view needle, size_t* line,
                 size_t* col);
