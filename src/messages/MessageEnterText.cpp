#include "messages/MessageEnterText.h"

#include "session/HostFrames.h"

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kStartText = 0x02;
constexpr uint8_t kStartHeader = 0x01;
constexpr char kTagLine[] = " \xfe Vantrel V1.0\xe1: Intelligent Communications for the Future.";
constexpr std::string_view kTextAnnouncement = "Enter your text.";
constexpr std::string_view kHeaderMarker = "\x01MSG";

// Bytes of the line break at `at` ("\r\n" two, a lone CR or LF one), 0 for none.
size_t BreakAt(std::string_view text, size_t at) {
  if (text[at] == kCr) return at + 1 < text.size() && text[at + 1] == kLf ? 2 : 1;
  return text[at] == kLf ? 1 : 0;
}

// One paragraph (no breaks in it) as lines of at most kHostLineWidth, each but the last
// ended with a CR.
void EncodeParagraph(std::string_view paragraph, std::string* out) {
  while (paragraph.size() > kHostLineWidth) {
    size_t cut = kHostLineWidth;
    const size_t blank = paragraph.find_last_of(' ', kHostLineWidth - 1);
    if (blank != std::string_view::npos && blank > 0) cut = blank + 1;
    out->append(paragraph.substr(0, cut));
    out->push_back(kCr);
    paragraph.remove_prefix(cut);
  }
  out->append(paragraph);
}

// The line that starts at *at, up to its CR (or the end); *at moves past the CR and
// the LF that may follow it.
std::string_view TakeLine(std::string_view text, size_t* at) {
  const size_t start = *at;
  size_t end = text.find(kCr, start);
  if (end == std::string_view::npos) end = text.size();
  *at = end < text.size() ? end + 1 : end;
  if (*at < text.size() && text[*at] == kLf) ++*at;
  return text.substr(start, end - start);
}

}  // namespace

std::string MessageEncodeUpload(std::string_view text) {
  std::string out;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t br = BreakAt(text, i);
    if (br == 0) {
      ++i;
      continue;
    }
    EncodeParagraph(text.substr(start, i - start), &out);
    out += " \r";
    i += br;
    start = i;
  }
  EncodeParagraph(text.substr(start), &out);
  return out;
}

std::string MessageMakeTrailer() {
  return std::string(" \r \r---\r") + kTagLine + "\r\r";
}

std::string MessageMakeQuoteHeader(std::string_view number, std::string_view from) {
  std::string out = "[ In message ";
  out.append(number);
  out += ", ";
  out.append(from);
  out += " says: ]\r\n";
  return out;
}

CapturedMessage MessageReadCapture(std::string_view capture) {
  CapturedMessage m;
  const size_t marker = capture.find(kHeaderMarker);
  if (marker == std::string_view::npos) return m;
  m.found = true;
  size_t at = marker + kHeaderMarker.size();
  TakeLine(capture, &at);  // the date
  const std::string_view numbers = TakeLine(capture, &at);
  m.number = MessageCleanText(numbers.substr(0, numbers.find("of")));
  // To, Refer#, From, Read, Subj and Status; the text follows.
  for (int i = 0; i < 6 && at < capture.size(); ++i) TakeLine(capture, &at);
  m.text = MessageCleanText(capture.substr(at));
  return m;
}

std::string MessageCleanText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(bytes[i]);
    if (const size_t br = BreakAt(bytes, i)) {
      out += "\r\n";
      i += br - 1;
    } else if (c == '\t') {
      out.push_back(' ');
    } else if (c >= 0x20 && c != 0x7F) {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

std::string MessageFitField(std::string_view hostText, size_t length) {
  hostText = hostText.substr(0, hostText.find_first_of("\r\n"));
  std::string out = MessageCleanText(hostText);
  if (out.size() > length) out.resize(length);
  return out;
}

bool MessageIsToAll(std::string_view name) {
  const size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  name = name.substr(first, name.find_last_not_of(' ') - first + 1);
  return name.size() == 3 && (name[0] | 0x20) == 'a' && (name[1] | 0x20) == 'l' &&
         (name[2] | 0x20) == 'l';
}

EntryLineReader::Result EntryLineReader::Feed(uint8_t b) {
  if (b == kBackspace) {
    if (!line_.empty()) line_.pop_back();
    return Result::None;
  }
  if (b == kFormFeed) return Result::None;
  line_.push_back(static_cast<char>(b));
  const bool full = line_.size() >= kLineLimit;
  const bool ends = full || b == kLineFeed || b == kStartText;
  if (!announced_ && line_.find(kTextAnnouncement) != std::string::npos) {
    announced_ = true;
    if (ends) Clear();
    return Result::TextAnnounced;
  }
  if (!ends) return Result::None;
  // A frame that began late in a full line goes on into the next one, whole.
  const size_t soh = line_.rfind(static_cast<char>(kStartHeader));
  if (full && soh != std::string::npos && soh > 0 && b != kLineFeed && b != kStartText) {
    std::string frame = line_.substr(soh);
    line_.resize(soh);
    const Result r = EndLine();
    line_ = std::move(frame);
    return r;
  }
  return EndLine();
}

EntryLineReader::Result EntryLineReader::EndLine() {
  const bool frame = line_.find(static_cast<char>(kStartHeader)) != std::string::npos;
  prompt_ = frame ? CaptureLinePrompt(line_, nullptr) : 0;
  Clear();
  // A frame without digits says nothing.
  return prompt_ > 0 ? Result::Prompt : Result::None;
}

void EntryLineReader::Clear() {
  line_.clear();
  announced_ = false;
}
