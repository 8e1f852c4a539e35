// The one seam between a protocol engine and the world: the engines read and write the
// line through TransferIo and open files through TransferFiles, and do no other I/O, so a
// test runs them against a scripted byte peer and a folder of its own.
// Ownership: an engine borrows both interfaces (they outlive it) and owns the files it
// opens through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The line. Times are monotonic clock ticks (18.2 a second), as ClockMonoTicks gives them.
class TransferIo {
 public:
  virtual ~TransferIo() = default;
  virtual uint64_t TransferNow() = 0;
  // Reads what waits, up to `size` bytes, blocking until at least one byte came or the
  // tick `deadline` passed. 0: the deadline passed; -1: the carrier is gone or the user
  // cancelled (the engine then ends without waiting further).
  virtual int TransferRead(uint8_t* bytes, size_t size, uint64_t deadline) = 0;
  // The engine waits for `n` more bytes (a block's rest): a line may gather them before it
  // wakes the reader. Only a hint; reads return as before.
  virtual void TransferExpect(size_t /*n*/) {}
  // Queues bytes for sending, blocking only for room; false when the carrier is gone.
  virtual bool TransferWrite(const uint8_t* bytes, size_t size) = 0;
  // Blocks until the queued bytes are sent (or the carrier is gone).
  virtual void TransferFlush() = 0;
  // Drops every byte received and not yet read.
  virtual void TransferPurge() = 0;
  virtual bool TransferCarrier() = 0;
  // The user asked to stop (Cancel, Esc): the engine cancels the other side and ends.
  virtual bool TransferCancelled() = 0;
};

enum class TransferOpenResult {
  Opened,
  InvalidName,  // empty after trimming blanks, a path, ".", "..", a byte outside 0x20..0x7E
  Exists,       // the folder already holds the name (nothing is overwritten)
  Failed,       // the system refused (no room, no rights)
};

// A file being received. Its bytes go to a temporary beside the target, created
// exclusively and owner-only; only Commit gives it its name. Destroyed uncommitted (an
// abort, a cancel, a lost carrier, any exit), it deletes the temporary.
class TransferSink {
 public:
  virtual ~TransferSink() = default;
  virtual bool SinkWrite(const uint8_t* bytes, size_t size) = 0;
  // Bytes written so far (64 bits: no size is capped).
  virtual int64_t SinkSize() const = 0;
  // Cuts the file to `size` bytes (the padding of a last block, say).
  virtual bool SinkTruncate(int64_t size) = 0;
  // The time the file takes at Commit, in seconds since 1970 (the sender's time).
  virtual void SinkSetTime(int64_t unixSeconds) = 0;
  // Renames the temporary to the target: false (the temporary kept for Discard) when the
  // rename fails or, unless `replace`, when the target appeared meanwhile.
  virtual bool SinkCommit(bool replace = false) = 0;
  // Deletes the temporary now.
  virtual void SinkDiscard() = 0;
  // The target's full path.
  virtual const std::string& SinkPath() const = 0;
};

// A file being sent.
class TransferSource {
 public:
  virtual ~TransferSource() = default;
  // Up to `size` bytes from the current offset: the count, 0 at the end, -1 on an error.
  virtual int SourceRead(uint8_t* bytes, size_t size) = 0;
  virtual bool SourceSeek(int64_t offset) = 0;
  virtual int64_t SourceSize() const = 0;
  // Seconds since 1970.
  virtual int64_t SourceTime() const = 0;
};

class TransferFiles {
 public:
  virtual ~TransferFiles() = default;
  // A file named `name` (no path: the caller took it off) to receive into `folder`.
  virtual std::unique_ptr<TransferSink> FilesCreate(const std::string& folder,
                                                    const std::string& name,
                                                    TransferOpenResult* result) = 0;
  // As FilesCreate, for a name the user chose to overwrite: an existing ordinary file
  // does not refuse it (commit it with replace); anything else at the name still does.
  virtual std::unique_ptr<TransferSink> FilesCreateReplacing(const std::string& /*folder*/,
                                                             const std::string& /*name*/,
                                                             TransferOpenResult* result) {
    *result = TransferOpenResult::Failed;
    return nullptr;
  }
  // `path` opened for reading; nullptr when it cannot be.
  virtual std::unique_ptr<TransferSource> FilesOpen(const std::string& path) = 0;
};

// Every receive is bounded: this many silent periods in a row (the sender's own retry
// limit) end it with a message, a cancel to the sender and the partial file deleted.
constexpr int kTransferSilentLimit = 10;
