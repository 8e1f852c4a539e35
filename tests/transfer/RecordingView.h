// A transfer view that records what the engine asked for, in place of a window: the
// queue of steps, the fields shown, the closes and the upload list.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "transfer/TransferEngine.h"

class RecordingView : public TransferView {
 public:
  void TransferQueue(int event, bool atHead) override {
    if (atHead) {
      queue.push_front(event);
    } else {
      queue.push_back(event);
    }
  }
  void TransferShow(TransferField field, const std::string& text) override {
    fields[field] = text;
    if (field == TransferField::Status && !text.empty()) statuses.push_back(text);
  }
  void TransferCloseWindow(bool) override { closed = true; }
  void TransferCloseWindowBelow(bool) override { belowClosed = true; }
  bool TransferTerminalMode() const override { return terminal; }
  bool TransferFirstUpload(std::string* entry) override {
    if (uploads.empty()) return false;
    *entry = uploads.front();
    return true;
  }
  bool TransferNextUpload(std::string* entry) override {
    if (!uploads.empty()) uploads.erase(uploads.begin());
    return TransferFirstUpload(entry);
  }
  void TransferDownloadDone(const std::string& name) override { downloaded.push_back(name); }
  void TransferOpenDescription(bool, const std::string&) override { description = true; }
  void TransferHostAfter(TransferEnd end) override { ends.push_back(end); }

  std::deque<int> queue;
  std::map<TransferField, std::string> fields;
  std::vector<std::string> statuses;
  std::vector<std::string> uploads;
  std::vector<std::string> downloaded;
  std::vector<TransferEnd> ends;
  bool closed = false;
  bool belowClosed = false;
  bool terminal = true;
  bool description = false;
};

// Runs the queued steps until the view is closed or nothing is left.
inline void RunSteps(TransferEngine& engine, RecordingView& view, size_t limit = 10000000) {
  for (size_t n = 0; n < limit && !view.queue.empty() && !view.closed; ++n) {
    const int event = view.queue.front();
    view.queue.pop_front();
    engine.Step(event);
  }
}
