// News that several windows may care about, published by whoever caused it and heard by
// whoever subscribed, so that the one who tells needs to know nobody. A subscription lasts
// as long as its token; a window subscribes for as long as it is open, so a closed window
// is never called. Publishing allocates nothing; subscribing does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/Window.h"

namespace broadcast_detail {

// The subscribers of one kind of notification, called in the order they subscribed.
class Channel {
 public:
  using Call = std::function<void(const void* note)>;
  uint32_t Add(Call call);
  void Remove(uint32_t id);
  void Publish(const void* note);
  size_t Count() const;

 private:
  struct Entry {
    uint32_t id;
    bool live;
    Call call;
  };
  void Sweep();
  // Entries stay where they are while a publish runs: one that goes away during it is
  // only marked, and a call that runs is never destroyed under itself.
  std::vector<std::unique_ptr<Entry>> entries_;
  uint32_t nextId_ = 1;
  int publishing_ = 0;
  bool marked_ = false;
};

// Never destroyed, so that a token that outlives the program's statics still finds it.
template <class Note>
Channel& ChannelOf() {
  static Channel& channel = *new Channel();
  return channel;
}

}  // namespace broadcast_detail

// Ends its subscription when destroyed or reset; movable, not copyable.
class Subscription {
 public:
  Subscription() = default;
  Subscription(broadcast_detail::Channel* channel, uint32_t id) : channel_(channel), id_(id) {}
  Subscription(Subscription&& other) noexcept
      : channel_(std::exchange(other.channel_, nullptr)), id_(other.id_) {}
  Subscription& operator=(Subscription&& other) noexcept;
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { Reset(); }
  void Reset();
  explicit operator bool() const { return channel_ != nullptr; }

 private:
  broadcast_detail::Channel* channel_ = nullptr;
  uint32_t id_ = 0;
};

// `callback` hears every `Note` published from now until the token goes. A subscriber
// added while a note is being published hears the next one.
template <class Note, class Callback>
[[nodiscard]] Subscription Subscribe(Callback callback) {
  broadcast_detail::Channel& channel = broadcast_detail::ChannelOf<Note>();
  const uint32_t id = channel.Add(
      [call = std::move(callback)](const void* note) { call(*static_cast<const Note*>(note)); });
  return Subscription(&channel, id);
}

// Subscribes for as long as `window` is open: the subscription ends when it closes.
template <class Note, class Callback>
void SubscribeWhileOpen(ui::Window* window, Callback callback) {
  auto token = std::make_shared<Subscription>(Subscribe<Note>(std::move(callback)));
  window->WhenDestroyed([token] { token->Reset(); });
}

// Calls every subscriber of `Note`; one that unsubscribes (itself or another) during
// the publish is not called after that.
template <class Note>
void Publish(const Note& note) {
  broadcast_detail::ChannelOf<Note>().Publish(&note);
}

// How many subscribe to `Note` now (tests).
template <class Note>
size_t SubscriberCount() {
  return broadcast_detail::ChannelOf<Note>().Count();
}

// The program's notifications.

// The host's message counts and time left may have changed (a message entered or read,
// back at the main prompt from the terminal): whoever shows them asks the host again.
struct HostStatusStale {};
// The user marked themselves available or unavailable for chat ("Available"...).
struct ChatStatusChanged {
  const char* status;
};
// Another conference was joined: what was learned about the old one is out of date.
struct ConferenceChanged {};
// The host main menu opened: the host is back in its front-end dialogue.
struct HostMainMenuOpened {};
// What the host sent after a transfer's session ended: its text again, for the screen
// that shows the host's text.
struct HostTextAfterTransfer {
  std::string_view bytes;
};
