// A small Ymodem peer for the host's transfers, written on its own (it shares nothing
// with the host's code but the Sim fixture): a receiver and a sender that work on the
// host's output bytes and move the test clock when they wait, with hooks to refuse,
// damage, repeat or drop blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SimFixture.h"

namespace hostsim {

inline uint16_t PeerCrc(const std::string& s) {
  uint32_t crc = 0;
  for (unsigned char c : s) {
    for (int i = 7; i >= 0; --i) {
      bool top = crc & 0x8000;
      crc = ((crc << 1) | ((c >> i) & 1)) & 0xFFFF;
      if (top) crc ^= 0x1021;
    }
  }
  for (int i = 0; i < 16; ++i) {  // the two zero bytes that flush the register
    bool top = crc & 0x8000;
    crc = (crc << 1) & 0xFFFF;
    if (top) crc ^= 0x1021;
  }
  return uint16_t(crc);
}

inline std::string PeerBlock(int number, std::string data, size_t size) {
  data.resize(size, '\x1A');
  uint16_t crc = PeerCrc(data);
  std::string out;
  out += size == 1024 ? '\x02' : '\x01';
  out += char(number & 0xFF);
  out += char(0xFF - (number & 0xFF));
  return out + data + char(crc >> 8) + char(crc & 0xFF);
}

class PeerLine {
 public:
  explicit PeerLine(Sim& sim) : sim_(sim) {}
  void Put(const std::string& bytes) {
    sent += bytes;
    sim_.host.Feed(bytes, sim_.now);
    in_ += sim_.Take();
  }
  // The next byte from the host, waiting up to maxTicks of test time; -1 on silence.
  int Byte(int maxTicks = 400) {
    for (int waited = 0; in_.empty() && waited < maxTicks; ++waited) {
      sim_.Advance(1);
      in_ += sim_.Take();
    }
    if (in_.empty()) return -1;
    int c = static_cast<unsigned char>(in_[0]);
    in_.erase(0, 1);
    return c;
  }
  // The rest of a block after its first byte; false when the host fell silent.
  bool Rest(size_t n, std::string* out) {
    out->clear();
    while (out->size() < n) {
      int c = Byte();
      if (c < 0) return false;
      *out += char(c);
    }
    return true;
  }
  std::string sent;  // everything the peer wrote

 private:
  Sim& sim_;
  std::string in_;
};

struct PeerFile {
  std::string name, bytes;
};

// Receives a batch from the host.
class PeerReceiver {
 public:
  PeerReceiver(Sim& sim, char ask) : line(sim), ask_(ask) {}
  // Block (file index, block number) is refused once with NAK; the first EOT is NAKed.
  std::function<bool(int file, int block)> refuse;
  bool nakFirstEot = false;
  // After this many data blocks the peer cancels with CAN CAN; -1 never.
  int cancelAfter = -1;

  // True when the batch ended with the empty header; the files in arrival order.
  bool Run() {
    for (int file = 0;; ++file) {
      line.Put(std::string(1, ask_));
      std::string header;
      if (!Frame(&header, 0)) return Fail("no header");
      std::string name = header.substr(0, header.find('\0'));
      if (name.empty()) {
        line.Put("\x06");
        return true;
      }
      long long size = std::atoll(header.c_str() + name.size() + 1);
      line.Put("\x06");
      line.Put(std::string(1, ask_));
      std::string content;
      bool eotRefused = false;
      std::vector<size_t> sizes;
      for (int expected = 1;;) {
        int c = line.Byte();
        if (c < 0) return Fail("host silent");
        if (c == 0x18) return Fail("host cancelled");
        if (c == 0x04) {
          if (nakFirstEot && !eotRefused) {
            eotRefused = true;
            line.Put("\x15");
            continue;
          }
          line.Put("\x06");
          break;
        }
        std::string data;
        int number = 0;
        if (!Body(c, &data, &number)) {
          if (ask_ == 'G') return Fail("bad block in a stream");
          line.Put("\x15");
          continue;
        }
        if (number != (expected & 0xFF)) return Fail("block out of order");
        if (refuse && refuse(file, expected) && !refused_.count({file, expected})) {
          refused_[{file, expected}] = true;
          line.Put("\x15");
          continue;
        }
        content += data;
        sizes.push_back(data.size());
        ++expected;
        ++blocks_;
        if (cancelAfter >= 0 && blocks_ >= cancelAfter) {
          line.Put("\x18\x18");
          return Fail("cancelled");
        }
        if (ask_ != 'G') line.Put("\x06");
      }
      if (int64_t(content.size()) < size) return Fail("file short");
      content.resize(size_t(size));
      files.push_back({name, content});
      blockSizes.push_back(sizes);
    }
  }

  PeerLine line;
  std::vector<PeerFile> files;
  std::vector<std::vector<size_t>> blockSizes;  // data sizes of each file's blocks
  std::string why;

 private:
  bool Fail(const std::string& w) {
    why = w;
    return false;
  }
  // One block of the given number, skipping anything before its first byte.
  bool Frame(std::string* data, int want) {
    for (int tries = 0; tries < 10; ++tries) {
      int c;
      do {
        c = line.Byte();
      } while (c >= 0 && c != 0x01 && c != 0x02);
      int number = 0;
      if (c >= 0 && Body(c, data, &number) && number == want) return true;
      line.Put("\x15");
    }
    return false;
  }
  bool Body(int first, std::string* data, int* number) {
    size_t size = first == 0x01 ? 128 : first == 0x02 ? 1024 : 0;
    std::string rest;
    if (size == 0 || !line.Rest(size + 4, &rest)) return false;
    *number = static_cast<unsigned char>(rest[0]);
    if ((static_cast<unsigned char>(rest[1]) ^ 0xFF) != *number) return false;
    *data = rest.substr(2, size);
    uint16_t crc = uint16_t((static_cast<unsigned char>(rest[size + 2]) << 8) |
                            static_cast<unsigned char>(rest[size + 3]));
    return PeerCrc(*data) == crc;
  }

  char ask_;
  int blocks_ = 0;
  std::map<std::pair<int, int>, bool> refused_;
};

// Sends a batch to the host.
class PeerSender {
 public:
  explicit PeerSender(Sim& sim) : line(sim) {}
  // Changes a block's frame before it goes out (file, block, frame); once per block.
  std::function<std::string(int file, int block, const std::string& frame)> tamper;
  bool shortTail = true;  // 128-byte blocks for the last part of a file
  bool cancelMidFile = false;

  bool Run(const std::vector<PeerFile>& batch) {
    int ask = Wait({'C', 'G'});
    if (ask < 0) return Fail("no ask");
    bool stream = ask == 'G';
    for (size_t f = 0; f < batch.size(); ++f) {
      const PeerFile& file = batch[f];
      std::string header = file.name + '\0' + std::to_string(file.bytes.size()) + '\0';
      header.resize(128, '\0');
      line.Put(PeerBlock(0, header, 128));
      if (Wait({0x06, 0x15}) != 0x06) return Fail("header refused");
      if (Wait({'C', 'G'}) < 0) return Fail("no ask for data");
      size_t at = 0;
      for (int block = 1; at < file.bytes.size(); ++block) {
        size_t left = file.bytes.size() - at;
        size_t size = (!shortTail || left >= 1024) ? 1024 : 128;
        std::string frame = PeerBlock(block, file.bytes.substr(at, size), size);
        std::string out = frame;
        if (tamper && !tampered_.count({int(f), block})) {
          tampered_[{int(f), block}] = true;
          out = tamper(int(f), block, frame);
        }
        if (cancelMidFile && block == 2) {
          line.Put("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b");
          return Fail("cancelled");
        }
        line.Put(out);
        if (stream) {
          at += size;
          continue;
        }
        int answer = Wait({0x06, 0x15, 0x18});
        if (answer == 0x18 || answer < 0) return Fail("host gave up");
        if (answer == 0x06) {
          at += size;
        } else {
          --block;  // the same block again
        }
      }
      line.Put("\x04");
      if (Wait({0x06, 0x18}) != 0x06) return Fail("EOT not taken");
      if (Wait({'C', 'G'}) < 0) return Fail("no ask for the next file");
    }
    line.Put(PeerBlock(0, std::string(128, '\0'), 128));
    if (Wait({0x06}) != 0x06) return Fail("end not taken");
    return true;
  }

  PeerLine line;
  std::string why;

 private:
  bool Fail(const std::string& w) {
    why = w;
    return false;
  }
  // The first byte of the set; -1 on silence or after two CAN.
  int Wait(std::vector<int> set) {
    int cans = 0;
    for (;;) {
      int c = line.Byte(1200);
      if (c < 0) return -1;
      for (int s : set)
        if (c == s) return c;
      cans = c == 0x18 ? cans + 1 : 0;
      if (cans == 2) return -1;
    }
  }
  std::map<std::pair<int, int>, bool> tampered_;
};

}  // namespace hostsim
