// A small Ymodem sender and receiver for the far end of the line, written from the
// protocol itself (neither from the program's engine nor from the simulated host's), with
// faults on demand. Each is fed what the other side sent and returns its answer, so a
// PlayedHost or a driver of the simulated host can run it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace peer {

inline uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char b : data) {
    crc ^= static_cast<uint16_t>(b << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
  }
  return crc;
}

inline std::string Frame(int number, const std::string& data) {
  std::string f;
  f.push_back(data.size() == 1024 ? '\x02' : '\x01');
  f.push_back(static_cast<char>(number & 0xFF));
  f.push_back(static_cast<char>(255 - (number & 0xFF)));
  f += data;
  const uint16_t crc = Crc16(data);
  f.push_back(static_cast<char>(crc >> 8));
  f.push_back(static_cast<char>(crc & 0xFF));
  return f;
}

inline std::string HeaderData(const std::string& name, long size) {
  std::string d = name;
  d.push_back('\0');
  if (size >= 0) d += std::to_string(size);
  d.resize(128, '\0');
  return d;
}

struct File {
  std::string name;
  std::string data;
};

// Receives a batch: asks with `start` ('C', 'G' or 'U'), acknowledges blocks (not in 'G'
// mode), keeps the files it got.
class Receiver {
 public:
  explicit Receiver(char start) : start_(start) {}
  std::string Begin() { return std::string(1, start_); }
  std::set<int> nakOnce;  // data block numbers refused the first time
  // Answers given in place of the right one, once, to a good block of that number (0 the
  // header, -3 the closing header, -1 the EOT): the block is dropped as if damaged.
  std::map<int, std::string> answerOnce;
  bool nakFirstEot = false;
  int cancelAfter = 0;  // after taking this many data blocks: CAN CAN, nothing more read
  std::vector<File> files;
  std::vector<std::vector<size_t>> blockSizes;  // the data sizes of each kept file's blocks
  bool done = false;
  bool gaveUp = false;  // a streamed block was bad, or cancelAfter: cancelled, nothing more read
  int naks = 0;

  bool Over() const { return done || gaveUp; }

  std::string Feed(const std::string& fresh) {
    if (gaveUp) return {};
    buffer_ += fresh;
    std::string out;
    while (!buffer_.empty()) {
      const char c = buffer_[0];
      if (c == '\x04') {
        buffer_.erase(0, 1);
        if (auto it = answerOnce.find(-1); it != answerOnce.end()) {
          out += it->second;
          answerOnce.erase(it);
          continue;
        }
        if (nakFirstEot && !sawEot_) {
          sawEot_ = true;
          out += '\x15';
          continue;
        }
        sawEot_ = false;
        // A file whose blocks did not add up to its size is not kept.
        if (static_cast<long>(current_.data.size()) == size_) {
          files.push_back(current_);
          blockSizes.push_back(sizes_);
        }
        out += '\x06';
        out += start_;
        inFile_ = false;
        continue;
      }
      if (c != '\x01' && c != '\x02') {
        buffer_.erase(0, 1);  // CAN, BS, stray bytes
        continue;
      }
      const size_t len = c == '\x02' ? 1029 : 133;
      if (buffer_.size() < len) break;
      const std::string frame = buffer_.substr(0, len);
      buffer_.erase(0, len);
      const std::string data = frame.substr(3, len - 5);
      const bool good = static_cast<uint8_t>(frame[1]) + static_cast<uint8_t>(frame[2]) == 255 &&
                        Crc16(frame.substr(3)) == 0;
      const int number = static_cast<uint8_t>(frame[1]);
      if (!good) {
        ++naks;
        // A streaming receiver cannot have the block again: it gives up, as it must.
        if (start_ == 'G' && inFile_) {
          gaveUp = true;
          buffer_.clear();
          return out + "\x18\x18";
        }
        // Until its first data block has come a receiver asks again with its start byte.
        out += inFile_ && expected_ == 1 ? start_ : '\x15';
        continue;
      }
      const int key =
          !inFile_ ? (data[0] == '\0' ? -3 : 0) : (number == (expected_ & 0xFF) ? expected_ : -2);
      if (auto it = answerOnce.find(key); it != answerOnce.end()) {
        out += it->second;
        answerOnce.erase(it);
        continue;
      }
      if (!inFile_) {
        // A header: the name, its size, then the data blocks.
        if (data[0] == '\0') {
          done = true;
          out += '\x06';
          continue;
        }
        if (number != 0) {
          out += '\x15';
          continue;
        }
        current_ = {std::string(data.c_str()), {}};
        sizes_.clear();
        size_ = std::strtol(data.c_str() + current_.name.size() + 1, nullptr, 10);
        expected_ = 1;
        inFile_ = true;
        out += '\x06';
        out += start_;
        continue;
      }
      if (number == ((expected_ - 1) & 0xFF)) {
        if (start_ != 'G') out += '\x06';
        continue;
      }
      if (number != (expected_ & 0xFF) || nakOnce.erase(expected_) > 0) {
        ++naks;
        out += '\x15';
        continue;
      }
      current_.data += data;
      sizes_.push_back(data.size());
      if (static_cast<long>(current_.data.size()) > size_) current_.data.resize(size_);
      ++expected_;
      if (cancelAfter > 0 && ++taken_ >= cancelAfter) {
        gaveUp = true;
        buffer_.clear();
        return out + "\x18\x18";
      }
      if (start_ != 'G') out += '\x06';
    }
    return out;
  }

 private:
  char start_;
  std::string buffer_;
  File current_;
  std::vector<size_t> sizes_;
  long size_ = 0;
  int taken_ = 0;
  int expected_ = 1;
  bool inFile_ = false;
  bool sawEot_ = false;
};

// Sends a batch of files when asked with 'C', 'G' or 'U' (or only on 'C', as standard
// senders do), in 1024-byte blocks padded with 0x1A (with shortTail a file's last part
// under 1024 bytes in 128-byte blocks).
class Sender {
 public:
  explicit Sender(std::vector<File> batch) : batch_(std::move(batch)) {}
  Sender(std::initializer_list<File> batch) : batch_(batch) {}
  bool onlyOnC = false;
  bool streaming = false;          // send every block without waiting (Ymodem-G)
  std::set<int> corruptOnce;       // data blocks sent with a bad CRC the first time
  std::set<int> loseAckOnce;       // data blocks whose first ACK is lost: the block goes again
  int skipBlock = 0;               // a data block never sent
  bool eotEarly = false;           // EOT after the first block
  int silentAfter = 0;             // after this data block the sender says nothing more
  const char* sizeText = nullptr;  // the header's size as given ("" none), not the real one
  bool shortTail = false;
  int cancelAt = 0;  // in place of this data block 8 CAN and 8 BS, then nothing more
  bool done = false;
  int cans = 0;

  bool Over() const { return state_ == State::Done; }

  std::string Feed(const std::string& fresh) {
    std::string out;
    for (char c : fresh) out += OnByte(c);
    return out;
  }

 private:
  enum class State { WantStart, WantHeaderAck, WantDataStart, WantBlockAck, WantEotAck, Done };

  bool IsStart(char c) const { return c == 'C' || (!onlyOnC && (c == 'G' || c == 'U')); }

  std::string Header() {
    state_ = State::WantHeaderAck;
    if (file_ >= batch_.size()) return Frame(0, std::string(128, '\0'));
    if (sizeText) {
      std::string d = batch_[file_].name;
      d.push_back('\0');
      d += sizeText;
      d.resize(128, '\0');
      return Frame(0, d);
    }
    return Frame(0, HeaderData(batch_[file_].name, static_cast<long>(batch_[file_].data.size())));
  }

  size_t Size() const { return batch_[file_].data.size(); }
  // Whole 1024-byte blocks: every block but a short tail's.
  size_t LongBlocks() const { return shortTail ? Size() / 1024 : (Size() + 1023) / 1024; }

  std::string Block(int n) {
    if (n == cancelAt) {
      state_ = State::Done;
      return std::string(8, '\x18') + std::string(8, '\b');
    }
    const size_t at = static_cast<size_t>(n - 1);
    const size_t size = at < LongBlocks() ? 1024 : 128;
    const size_t from =
        at < LongBlocks() ? at * 1024 : LongBlocks() * 1024 + (at - LongBlocks()) * 128;
    std::string data = batch_[file_].data.substr(from, size);
    data.resize(size, '\x1A');
    std::string f = Frame(n, data);
    if (corruptOnce.erase(n) > 0) f[10] ^= 0x55;
    return f;
  }

  int Blocks() const {
    return static_cast<int>(LongBlocks() +
                            (Size() - std::min(Size(), LongBlocks() * 1024) + 127) / 128);
  }

  std::string Next() {
    if (block_ > Blocks() || (eotEarly && block_ > 1)) {
      state_ = State::WantEotAck;
      return "\x04";
    }
    state_ = State::WantBlockAck;
    if (block_ == skipBlock) ++block_;
    return Block(block_);
  }

  std::string OnByte(char c) {
    if (silentAfter > 0 && state_ == State::WantBlockAck && block_ >= silentAfter) return {};
    if (c == '\x18') {
      if (++cans >= 2) state_ = State::Done;
      return {};
    }
    switch (state_) {
      case State::WantStart:
        return IsStart(c) ? Header() : std::string();
      case State::WantHeaderAck:
        if (c == '\x06') {
          if (file_ >= batch_.size()) {
            state_ = State::Done;
            done = true;
          } else {
            state_ = State::WantDataStart;
          }
        } else if (c == '\x15' || IsStart(c)) {
          return Header();
        }
        return {};
      case State::WantDataStart:
        if (!IsStart(c)) return {};
        block_ = 1;
        if (streaming) {
          std::string all;
          while (block_ <= Blocks() && state_ != State::Done) {
            if (block_ != skipBlock) all += Block(block_);
            ++block_;
          }
          if (state_ == State::Done) return all;
          state_ = State::WantEotAck;
          return all + "\x04";
        }
        return Next();
      case State::WantBlockAck:
        if (c == '\x06') {
          if (loseAckOnce.erase(block_) > 0) return Block(block_);
          ++block_;
          return Next();
        }
        if (c == '\x15') return Block(block_);
        return {};
      case State::WantEotAck:
        if (c == '\x06') {
          ++file_;
          state_ = State::WantStart;
        } else if (c == '\x15') {
          return "\x04";
        }
        return {};
      case State::Done:
        return {};
    }
    return {};
  }

  std::vector<File> batch_;
  size_t file_ = 0;
  int block_ = 1;
  State state_ = State::WantStart;
};

}  // namespace peer
