/*
 * Turns the raw bytes of a listing into lines of characters with a colour each, and answers
 * questions about them: which word lies under a column, whether it passes for a DOS file name,
 * where a text occurs next. The parser makes one pass: Escape takes the sequences and changes the
 * current colour or drops them, Byte takes the rest and edits the last line. The lookups keep no
 * state; they work on the lines and places passed in.
 */
#include "services/ListingText.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint8_t kEscByte = 0x1B;
// ANSI colour numbers in the PC's order (ANSI 1 is red, the PC's 1 is blue).
constexpr uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Parameters kept from one colour code; the rest are ignored.
constexpr size_t kMaxParams = 16;

class Parser {
 public:
  std::vector<ListingLine> Run(std::string_view bytes) {
    lines_.emplace_back();
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto b = static_cast<uint8_t>(bytes[i]);
      if (b == kEscByte) {
        i = Escape(bytes, i);
        continue;
      }
      Byte(b, i + 1 < bytes.size() ? static_cast<uint8_t>(bytes[i + 1]) : 0, &i);
    }
    return std::move(lines_);
  }

 private:
  // The one place that adds a cell, to both vectors at once: a viewer reads attrs at an index of
  // chars, so their lengths must stay equal.
  void Put(uint8_t ch) {
    lines_.back().chars.push_back(static_cast<char>(ch));
    lines_.back().attrs.push_back(attr_);
  }

  void Byte(uint8_t b, uint8_t next, size_t* i) {
    switch (b) {
      case '\r':
        // CR LF is one line end: the index steps over the LF here, or it would open a second,
        // empty line.
        if (next == '\n') ++*i;
        lines_.emplace_back();
        return;
      case '\n':
      case '\f':
        lines_.emplace_back();
        return;
      case '\t':
        // Puts at least one blank, so a tab at column 8 goes on to 16; at column 3 it puts five
        // and stops at 8.
        do Put(' ');
        while (lines_.back().chars.size() % 8 != 0);
        return;
      case '\b':
        if (!lines_.back().chars.empty()) {
          lines_.back().chars.pop_back();
          lines_.back().attrs.pop_back();
        }
        return;
      case 0:
        return;
      default:
        Put(b);
    }
  }

  // ESC at `at`: a colour code changes the colour, any other sequence is dropped.
  // Returns the index of the sequence's last byte.
  size_t Escape(std::string_view bytes, size_t at) {
    if (at + 1 >= bytes.size()) return at;
    if (bytes[at + 1] != '[') return at + 1;
    std::vector<int> params;
    // -1 stands for a parameter left out; Colour takes it like 0, so ESC [ m resets the colour.
    int value = -1;
    size_t i = at + 2;
    for (; i < bytes.size(); ++i) {
      const auto c = static_cast<uint8_t>(bytes[i]);
      if (std::isdigit(c)) {
        // The cap at 9999 keeps a long run of digits from overflowing the int; Colour has no code
        // that high.
        value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9999);
      } else if (c == ';') {
        if (params.size() < kMaxParams) params.push_back(value);
        value = -1;
      } else if (c >= 0x40 && c <= 0x7E) {
        if (params.size() < kMaxParams) params.push_back(value);
        if (c == 'm') Colour(params);
        return i;
      } else if (c < 0x20 || c > 0x3F) {
        return i - 1;  // not a sequence after all: the byte is shown
      }
    }
    return bytes.size() - 1;
  }

  // The codes apply in order to one PC attribute byte: bits 0 to 2 are the text colour, 3 bright,
  // 4 to 6 the background, 7 blink. With 0;1;33 the byte goes 0x07, 0x0F, then 0x0E, as ANSI 3 is
  // the PC's 6.
  void Colour(const std::vector<int>& params) {
    for (int p : params) {
      if (p <= 0) {
        attr_ = kListingPlainAttr;
      } else if (p == 1) {
        attr_ |= 0x08;
      } else if (p == 5) {
        attr_ |= 0x80;
      } else if (p == 7) {
        attr_ = static_cast<uint8_t>(((attr_ & 0x07) << 4) | ((attr_ >> 4) & 0x07));
      } else if (p == 22) {
        attr_ &= static_cast<uint8_t>(~0x08);
      } else if (p == 25) {
        attr_ &= 0x7F;
      } else if (p >= 30 && p <= 37) {
        attr_ = static_cast<uint8_t>((attr_ & 0xF8) | kAnsiToPc[p - 30]);
      } else if (p == 39) {
        attr_ = static_cast<uint8_t>((attr_ & 0xF8) | 0x07);
      } else if (p >= 40 && p <= 47) {
        attr_ = static_cast<uint8_t>((attr_ & 0x8F) | (kAnsiToPc[p - 40] << 4));
      } else if (p == 49) {
        attr_ &= 0x8F;
      }
    }
  }

  std::vector<ListingLine> lines_;
  uint8_t attr_ = kListingPlainAttr;
};

bool IsWordChar(uint8_t c, ListingWordRule rule) {
  if (std::isalnum(c)) return true;
  // strchr also finds the string's closing zero, so a NUL byte has to be ruled out on its own.
  return rule == ListingWordRule::FileName && std::strchr(".()!#$%&-_", c) != nullptr && c != 0;
}

}  // namespace

std::vector<ListingLine> ListingParse(std::string_view bytes) {
  return Parser().Run(bytes);
}

std::string ListingWordAt(std::string_view line, size_t col, ListingWordRule rule) {
  if (col >= line.size() || !IsWordChar(static_cast<uint8_t>(line[col]), rule)) return {};
  size_t start = col;
  while (start > 0 && IsWordChar(static_cast<uint8_t>(line[start - 1]), rule)) --start;
  size_t end = col + 1;
  while (end < line.size() && IsWordChar(static_cast<uint8_t>(line[end]), rule)) ++end;
  std::string word(line.substr(start, end - start));
  // A menu word is taken from its start, so the cut keeps what the host numbered.
  if (rule == ListingWordRule::MenuWord && word.size() > 29) word.resize(29);
  return word;
}

bool ListingIsDosFileName(std::string_view word) {
  const size_t dot = word.find('.');
  if (dot == std::string_view::npos) return !word.empty() && word.size() <= 8;
  const std::string_view ext = word.substr(dot + 1);
  // A dot in front or a second dot fails, while an empty extension passes: "A." is a name here,
  // ".TXT" and "A.B.C" are not.
  return dot >= 1 && dot <= 8 && ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

ListingFileLook ListingFileNameLook(std::string_view line, size_t col) {
  const std::string word = ListingWordAt(line, col, ListingWordRule::FileName);
  if (!ListingIsDosFileName(word)) return ListingFileLook::None;
  const size_t dot = word.find('.');
  if (dot != std::string::npos) {
    return dot + 1 < word.size() ? ListingFileLook::Dotted : ListingFileLook::None;
  }
  // A bare word counts where a file listing shows one: first on its line, its size next
  // in a column of its own (two blanks or more between).
  size_t start = col;
  while (start > 0 && line[start - 1] != ' ') --start;
  if (line.find_first_not_of(' ') != start) return ListingFileLook::None;
  const size_t after = line.find_first_not_of(' ', start + word.size());
  // For README, four blanks and a size, the size starts at column 10, past the limit of 0 + 6 + 2,
  // and the word counts; after a single blank it starts at 7 and the word does not.
  const bool sized = after != std::string_view::npos && after >= start + word.size() + 2 &&
                     std::isdigit(static_cast<unsigned char>(line[after]));
  return sized ? ListingFileLook::Bare : ListingFileLook::None;
}

bool ListingFind(const std::vector<ListingLine>& lines, std::string_view needle, size_t* line,
                 size_t* col) {
  if (needle.empty() || lines.empty()) return false;
  auto same = [](char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
  };
  const size_t n = lines.size();
  const size_t first = std::min(*line, n - 1);
  // The start line twice: after the current place first, before it at the end.
  for (size_t k = 0; k <= n; ++k) {
    const size_t l = (first + k) % n;
    const std::string& s = lines[l].chars;
    const size_t from = k == 0 ? *col : 0;
    if (from > s.size()) continue;
    auto it = std::search(s.begin() + static_cast<long>(from), s.end(), needle.begin(),
                          needle.end(), same);
    if (it == s.end()) continue;
    const size_t at = static_cast<size_t>(it - s.begin());
    // On the last round only a match before the start column is new; the first round has looked at
    // the rest.
    if (k == n && at >= *col) continue;
    *line = l;
    *col = at;
    return true;
  }
  return false;
}

std::vector<ListingLine> ListingParsePlain(std::string_view bytes) {
  std::vector<ListingLine> lines(1);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back().chars.push_back(c);
    lines.back().attrs.push_back(kListingPlainAttr);
  }
  return lines;
}
