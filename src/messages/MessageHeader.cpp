/*
 * Splits a captured message into header values and body in one forward pass. A cursor starts just
 * past the marker and each call hands out the next value, so the order of the assignments is the
 * order of the host's lines and must not change. The input is only viewed until a value is copied
 * out, so the caller's bytes must outlive the parse.
 */
#include "messages/MessageHeader.h"

namespace {

class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {}

  // The next value: up to the next CR (or the end), then past the CR and one LF.
  std::string Next(size_t width) {
    if (at_ >= bytes_.size()) return {};
    size_t end = bytes_.find('\r', at_);
    if (end == std::string_view::npos) end = bytes_.size();
    std::string value(bytes_.substr(at_, end - at_));
    at_ = end;
    if (at_ < bytes_.size()) ++at_;
    if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    // Cut only after the cursor has passed the whole line, so an overlong value cannot spill into
    // the next one.
    if (value.size() > width) value.resize(width);
    return value;
  }
  std::string Rest() const { return at_ < bytes_.size() ? std::string(bytes_.substr(at_)) : ""; }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

}  // namespace

MessageHeader MessageHeaderParse(std::string_view bytes) {
  MessageHeader h;
  const size_t marker = bytes.find(kMessageMarker);
  if (marker == std::string_view::npos) return h;
  h.found = true;
  Lines lines(bytes.substr(marker + sizeof kMessageMarker - 1));
  h.date = lines.Next(kMessageDateWidth);
  // "number of highest": the number runs up to the "o" of "of".
  const std::string numbers = lines.Next(SIZE_MAX);
  const size_t of = numbers.find("of");
  // "12 of 340" gives "12 " (its space kept) and "340"; without "of" the whole line is the number.
  h.number = numbers.substr(0, of);
  if (of != std::string::npos) {
    size_t from = of + 2;
    if (from < numbers.size() && numbers[from] == ' ') ++from;
    h.highest = numbers.substr(from);
  }
  if (h.number.size() > kMessageNumberWidth) h.number.resize(kMessageNumberWidth);
  if (h.highest.size() > kMessageNumberWidth) h.highest.resize(kMessageNumberWidth);
  h.to = lines.Next(kMessageNameWidth);
  h.refer = lines.Next(kMessageNumberWidth);
  h.from = lines.Next(kMessageNameWidth);
  h.read = lines.Next(kMessageReadWidth);
  h.subject = lines.Next(kMessageNameWidth);
  h.status = lines.Next(kMessageNameWidth);
  h.text = lines.Rest();
  return h;
}
