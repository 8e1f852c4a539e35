#include "services/Broadcast.h"

#include <algorithm>

namespace broadcast_detail {

uint32_t Channel::Add(Call call) {
  const uint32_t id = nextId_++;
  entries_.push_back(std::make_unique<Entry>(Entry{id, true, std::move(call)}));
  return id;
}

void Channel::Remove(uint32_t id) {
  for (auto& e : entries_) {
    if (e->id != id || !e->live) continue;
    e->live = false;
    marked_ = true;
  }
  if (publishing_ == 0) Sweep();
}

void Channel::Publish(const void* note) {
  // Whatever a call does, the count comes back down and the marked entries go.
  struct Depth {
    Channel& c;
    explicit Depth(Channel& channel) : c(channel) { ++c.publishing_; }
    ~Depth() {
      if (--c.publishing_ == 0) c.Sweep();
    }
  } depth(*this);
  // Those that subscribe during the calls are past `count`: they hear the next note.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->live) e->call(note);
  }
}

size_t Channel::Count() const {
  return static_cast<size_t>(
      std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->live; }));
}

void Channel::Sweep() {
  if (!marked_) return;
  marked_ = false;
  // The calls go after the list is whole again: what they hold may end subscriptions.
  std::vector<std::unique_ptr<Entry>> gone;
  size_t kept = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!entries_[i]->live) {
      gone.push_back(std::move(entries_[i]));
    } else if (kept++ != i) {
      entries_[kept - 1] = std::move(entries_[i]);
    }
  }
  entries_.resize(kept);
}

}  // namespace broadcast_detail

Subscription& Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    Reset();
    channel_ = std::exchange(other.channel_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void Subscription::Reset() {
  if (!channel_) return;
  std::exchange(channel_, nullptr)->Remove(id_);
}
