// The readable fd a line device hands to the UART model: an eventfd raised while
// something waits for the reader (bytes, a break, a status change) and lowered once the
// reader has taken it all. Level semantics, so a poll() on it never spins.
#pragma once

namespace vt {

class LineWake {
 public:
  LineWake();
  ~LineWake();
  LineWake(const LineWake&) = delete;
  LineWake& operator=(const LineWake&) = delete;

  int Fd() const { return fd_; }
  // Raises or lowers the fd; cheap when the level does not change. The owner calls it
  // with its own lock held, so level and state never disagree.
  void Set(bool pending);

 private:
  int fd_ = -1;
  bool raised_ = false;
};

}  // namespace vt
