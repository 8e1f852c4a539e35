/*
 * Runs the phone book window, which owns the book from the load in its constructor to the save in
 * OnDestroyed. A slot number ties everything together: it is the tag of an icon and the index of
 * the record, its picture and its editor. The editors, the dialer and the find, prefix and print
 * windows get a reference to this window, so they must be closed before it goes. Opening with a
 * title dials that entry, and an empty book leads straight to adding one.
 */
#include "phonebook/PhoneBookWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "phonebook/DialerSession.h"
#include "phonebook/Icon.h"
#include "phonebook/PhoneBookWindows.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/Openers.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Has the form of IconMessageFunction, so the constructor can install it for icon failures.
void ShowIconMessage(const char* text) {
  ShowMessage(text);
}

}  // namespace

// `pixels` must hold at least as many bytes as the picture; no length is passed to check it by.
ui::IconPicture PictureFrom(const uint8_t* pixels) {
  ui::IconPicture picture;
  std::memcpy(picture.pixels.data(), pixels, picture.pixels.size());
  return picture;
}

// May read and convert an icon file, so the window keeps the results in pictures_ and redraws from
// there.
ui::IconPicture EntryPictureFor(const PhoneBookEntry& entry) {
  uint8_t pixels[kIconBytes];
  IconBuildEntryPicture(Config.iconDir, entry.iconFile, pixels);
  return PictureFrom(pixels);
}

void PhoneBookWindowOpen(const char* dialArgument) {
  // The title is copied before DialArgument is cleared, and it is cleared only when the caller
  // passed that very argument.
  std::string title = dialArgument ? dialArgument : "";
  // The start option acts once only.
  if (dialArgument && DialArgument == dialArgument) DialArgument = nullptr;
  WindowRegistryOpen<PhoneBookWindow>(kPhoneBookSlot, SlotTaken::BringForward, title);
}

PhoneBookWindow::PhoneBookWindow(std::string dialTitle)
    : Window(ui::Metrics().centreColumn - 37, ui::Metrics().centreRow - 9, 74, 19,
             "Vantrel(tm) Phone Book", ui::kBorder),
      dialTitle_(std::move(dialTitle)) {
  SetHelpTopic(10);
  // Installed before the pictures are built below, so a failed conversion at start-up is shown.
  IconSetMessageFunction(ShowIconMessage);
  // A failure has been reported by the file layer; the book holds what was read.
  PhoneBookLoad(book_, Config.workDir);
  icons_ = Add<ui::IconArea>(1, 1, 68, 13, 5);
  Add<ui::ScrollBar>(70, 1, 13, icons_);
  // The icon area reports a position, which differs from the slot as soon as an unused slot lies
  // before it; the tag gives the slot.
  icons_->onOpen = [this](int index) { OpenEditor(icons_->Tag(index)); };
  // Reads the live queue flag, so a change to the flag needs a redraw and no rebuilt icons.
  icons_->marked = [this](int slot) { return book_.slots[slot].queued; };
  Add<ui::Button>(1, 16, 8, "~Add", [this] { AddEntry(); });
  Add<ui::Button>(11, 16, 8, "~Clear", [this] { ClearQueue(); });
  Add<ui::Button>(21, 16, 8, "~Dial", [this] { Dial(); });
  Add<ui::Button>(31, 16, 8, "~Find", [this] { OpenOnce(find_, *this); });
  Add<ui::Button>(41, 16, 8, "P~refix", [this] { OpenOnce(prefix_, *this); });
  Add<ui::Button>(51, 16, 8, "~Print", [this] { OpenOnce(print_, *this); });
  Add<ui::Button>(61, 16, 8, "E~xit", [this] { Exit(); });
  for (int i = 0; i < kPhoneBookSlots; ++i)
    if (book_.slots[i].used) pictures_[i] = EntryPictureFor(book_.entries[i]);
  RefreshIcons();
  SetDefaultControl(icons_);
  // The main menu showed the busy pointer while the book loaded.
  DialerSetBusy(false);
}

template <class W, class... Args>
void PhoneBookWindow::OpenOnce(W*& slot, Args&&... args) {
  // `slot` refers to the window's own pointer, so the new child is remembered there. The pointer
  // must be null again once that child is gone, or this would bring a dead window forward.
  if (slot)
    ui::Windows().BringToFront(slot);
  else
    slot = ui::Windows().Open<W>(std::forward<Args>(args)...);
}

bool PhoneBookWindow::AnyUsed() const {
  return std::any_of(std::begin(book_.slots), std::end(book_.slots),
                     [](const PhoneBookSlot& s) { return s.used; });
}

void PhoneBookWindow::OnActivated(bool first) {
  Window::OnActivated(first);
  if (first && !dialTitle_.empty()) {
    // Returns afterwards, so a start with a title does not also ask for a new entry when the book
    // is empty.
    AutoDial();
    return;
  }
  // Posted and not called, so AddEntry opens its editor from a later event and not in the middle
  // of this activation. HandleEvent checks again, as things may have changed by then.
  if (!AnyUsed()) Post(kPhoneBookAddEvent);
}

bool PhoneBookWindow::HandleEvent(const ui::Event& ev) {
  if (ev.IsCommand(kPhoneBookAddEvent)) {
    // Only while the book is still empty and nothing else has come in front.
    if (!AnyUsed() && IsFront()) AddEntry();
    // Counts as handled even when no entry was added.
    return true;
  }
  return Window::HandleEvent(ev);
}

void PhoneBookWindow::RefreshIcons() {
  // The selection is remembered by slot because positions shift. With slots 0, 3 and 7 shown, slot
  // 7 is at position 2; once slot 3 is removed it is at position 1.
  int selectedTag = icons_->Selected() >= 0 ? icons_->Tag(icons_->Selected()) : -1;
  icons_->ClearIcons();
  for (int i = 0; i < kPhoneBookSlots; ++i)
    if (book_.slots[i].used)
      icons_->AddIcon(pictures_[i], IconTitleLabel(book_.entries[i].iconTitle), i);
  int index = selectedTag >= 0 ? icons_->IndexOfTag(selectedTag) : -1;
  // If the selected entry is gone, the first icon takes over; an empty book selects nothing.
  if (index < 0 && icons_->Count() > 0) index = 0;
  if (index >= 0) icons_->Select(index);
  icons_->Invalidate();
}

void PhoneBookWindow::SetPicture(int slot, const ui::IconPicture& picture) {
  pictures_[slot] = picture;
}

// Takes the lowest free slot, so the place of a removed entry is used again. The entry is in the
// book, marked used, before its editor opens, because OpenEditor turns unused slots away.
void PhoneBookWindow::AddEntry() {
  int slot = 0;
  while (slot < kPhoneBookSlots && book_.slots[slot].used) ++slot;
  if (slot == kPhoneBookSlots) {
    ShowNotice(42, "Can't Add New Entry", "You have reached the maximum number",
               "of entries allowed by Vantrel.");
    return;
  }
  EntrySetDefaults(book_.entries[slot]);
  book_.slots[slot] = PhoneBookSlot{true, false, 0};
  pictures_[slot] = EntryPictureFor(book_.entries[slot]);
  RefreshIcons();
  // The position can be looked up only after RefreshIcons has added the icon.
  icons_->Select(icons_->IndexOfTag(slot));
  OpenEditor(slot);
}

void PhoneBookWindow::ClearQueue() {
  for (PhoneBookSlot& s : book_.slots) s.queued = false;
}

// Starts with the lowest queued slot, and falls back on the selected icon when the queue is empty.
// With a dialer already open no second one is made, but an entry queued here stays queued.
void PhoneBookWindow::Dial() {
  int slot = 0;
  while (slot < kPhoneBookSlots && !book_.slots[slot].queued) ++slot;
  if (slot == kPhoneBookSlots) {
    // Nothing queued: the entry the user has picked out is the one meant.
    const int selected = icons_->Selected();
    const int tag = selected >= 0 ? icons_->Tag(selected) : -1;
    if (tag < 0 || tag >= kPhoneBookSlots || !book_.slots[tag].used) {
      ShowNotice(36, "No Entries to Dial", "You must queue up at least",
                 "one entry before you can dial.");
      return;
    }
    slot = tag;
    book_.slots[slot].queued = true;
    icons_->Invalidate();
  }
  if (dialer_) {
    ui::Windows().BringToFront(dialer_);
    return;
  }
  dialer_ = ui::Windows().Open<DialerWindow>(*this, slot);
}

void PhoneBookWindow::Search() {
  // Both sides are put in upper case, so case does not matter. An empty search text is found in
  // every field and opens the first used entry.
  std::string wanted = Upper(findText_);
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    if (!book_.slots[i].used) continue;
    const PhoneBookEntry& e = book_.entries[i];
    // The longest 16-bit count, "-32768", takes 7 bytes with its terminator.
    char times[8];
    std::snprintf(times, sizeof times, "%d", e.timesOn);
    std::string number = PhoneBookEntryNumber(e);
    for (const char* field :
         {e.bbsName, number.c_str(), e.userName, e.password, e.lastOnDate, e.lastOnTime,
          static_cast<const char*>(times), e.iconTitle, e.iconFile}) {
      if (Upper(field).find(wanted) != std::string::npos) {
        OpenEditor(i);
        return;
      }
    }
  }
  ShowNotice(32, "Text Not Found", "The text you entered could", "not be found in any entry.");
}

// Ignores a slot that is out of range or unused, so a tag of -1 does no harm. Each slot has at
// most one editor, and asking again brings it forward.
void PhoneBookWindow::OpenEditor(int slot) {
  if (slot < 0 || slot >= kPhoneBookSlots || !book_.slots[slot].used) return;
  if (editors_[slot])
    ui::Windows().BringToFront(editors_[slot]);
  else
    editors_[slot] = ui::Windows().Open<EntryEditorWindow>(*this, slot);
}

// The zeroed record is what makes the slot read as unused after the next load; resetting the slot
// also takes it out of the queue. The caller must pass a valid slot.
void PhoneBookWindow::RemoveEntry(int slot) {
  std::memset(&book_.entries[slot], 0, sizeof(PhoneBookEntry));
  book_.slots[slot] = PhoneBookSlot{};
  RefreshIcons();
}

void PhoneBookWindow::AutoDial() {
  std::string title = Upper(dialTitle_);
  // Cleared before the search, so the title is used once whether or not it is found.
  dialTitle_.clear();
  for (int i = 0; i < kPhoneBookSlots; ++i) {
    // The whole title must match, in any case, unlike Search, which accepts a part of a field.
    if (book_.slots[i].used && Upper(book_.entries[i].iconTitle) == title) {
      book_.slots[i].queued = true;
      Dial();
      return;
    }
  }
  ShowNotice(32, "Icon Title Not Found", "That icon title could not", "be found for auto dialing.");
}

void PhoneBookWindow::Exit() {
  // Set before Close, because OnDestroyed chooses the next window by it.
  exitStatus_ = 1;
  Close();
}

void PhoneBookWindow::OnDestroyed() {
  // Children first: the dialer hangs up, and nothing refers to the book afterwards.
  if (dialer_) ui::Windows().Close(dialer_);
  for (EntryEditorWindow*& editor : editors_)
    if (editor) ui::Windows().Close(editor);
  if (find_) ui::Windows().Close(find_);
  if (prefix_) ui::Windows().Close(prefix_);
  if (print_) ui::Windows().Close(print_);
  // The file layer reports a failed save itself.
  PhoneBookSave(book_, Config.workDir);
  IconSetMessageFunction(nullptr);
  // 1 leads to the main menu and 2 to the login; with another value no window is opened from here.
  if (exitStatus_ == 1) {
    Openers.mainMenuOpen();
  } else if (exitStatus_ == 2) {
    Openers.loginOpen(false);
    // The start event is posted only if the login window really is in its registry slot.
    if (ui::Window* login = WindowRegistry[kLoginSlot]) ui::Events().Post(kLoginStartEvent, login);
  }
}
