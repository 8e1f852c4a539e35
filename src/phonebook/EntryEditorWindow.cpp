/*
 * Edits one phone book entry in input fields and writes it back only on Ok. The line parameters
 * have no field here and are kept in copy_, which Ok merges with the texts. The queue flag is the
 * exception: it changes in the phone book at once, and Cancel restores it. The icon list, notices
 * and delete question answer through later events, so iconListOpen_ and confirming_ record which
 * answers HandleEvent should take as its own.
 */
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "phonebook/Icon.h"
#include "phonebook/PhoneBookWindows.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"

namespace {

// The editor's picture takes the focus, so the icon list opens from the keyboard
// (Enter or Space) as well as by a click.
class EditorPicture : public ui::IconView {
 public:
  using IconView::IconView;
  bool Focusable() const override { return Enabled(); }
  void Draw(ui::Painter& p) override {
    IconView::Draw(p);
    if (!HasFocus()) return;
    p.Put(0, ui::kIconPictureRows, 0x10, ui::palette::kLabelHot);  // ► and ◄ as on buttons
    p.Put(ui::kIconPictureColumns - 1, ui::kIconPictureRows, 0x11, ui::palette::kLabelHot);
  }
};

// The six line parameters the advanced window edits.
void CopyAdvanced(PhoneBookEntry& to, const PhoneBookEntry& from) {
  std::memcpy(to.baudRate, from.baudRate, sizeof to.baudRate);
  std::memcpy(to.dataBits, from.dataBits, sizeof to.dataBits);
  std::memcpy(to.parity, from.parity, sizeof to.parity);
  std::memcpy(to.stopBits, from.stopBits, sizeof to.stopBits);
  std::memcpy(to.mnpStatus, from.mnpStatus, sizeof to.mnpStatus);
  std::memcpy(to.terminalMode, from.terminalMode, sizeof to.terminalMode);
}

}  // namespace

// copy_ is a working copy, so changed line parameters stay out of the phone book until Ok.
// queuedAtOpen_ is what Cancel puts back.
EntryEditorWindow::EntryEditorWindow(PhoneBookWindow& book, int slot)
    : Window(ui::Metrics().centreColumn - 5, ui::Metrics().centreRow - 9, 43, 18,
             "Phone Book Editor", ui::kBorder),
      book_(book),
      slot_(slot),
      copy_(book.Book().entries[slot]),
      queuedAtOpen_(book.Book().slots[slot].queued) {
  SetHelpTopic(11);
  const char* labels[] = {"BBS Name",  "Number",   "User Name",  "Password",  "Last On",
                          "Last Time", "Times On", "~Icon File", "Icon Title"};
  ui::Label* label[9];
  for (int i = 0; i < 9; ++i) label[i] = Add<ui::Label>(1, i + 1, labels[i]);
  bbsName_ = Add<ui::InputLine>(12, 1, 26, 35);
  number_ = Add<ui::InputLine>(12, 2, 18, kEntryNumberMax, ui::kUpperCase);
  // After "scheme://" the user and host keep their case (an SSH user name is lower case).
  number_->onChange = [this] { KeepNumberCase(); };
  // Their case follows the number's link (NumberKeepsLoginCase).
  userName_ = Add<ui::InputLine>(12, 3, 26, 25, ui::kUpperCase);
  password_ = Add<ui::InputLine>(12, 4, 14, 12, ui::kUpperCase | ui::kPassword);
  lastOn_ = Add<ui::DateField>(12, 5, 10, ui::kReadOnly);
  lastTime_ = Add<ui::TimeField>(12, 6, 7, ui::kReadOnly);
  timesOn_ = Add<ui::InputLine>(12, 7, 8, 6, ui::kReadOnly);
  // The text display cannot hold the focus in this field: the picture opens the list.
  iconFile_ = Add<ui::InputLine>(12, 8, 14, 12, ui::kUpperCase | ui::kReadOnly);
  iconTitle_ = Add<ui::InputLine>(12, 9, 14, 12, ui::kUpperCase);
  // The text rendition is 12 cells wide; column 29 keeps it inside the window.
  pictureView_ = Add<EditorPicture>(29, 7, "ICON");
  pictureView_->onPress = [this] { OpenIconList(); };
  // Alt+I opens the list at once; I outside a text field moves onto the picture.
  label[7]->SetLink(pictureView_);
  Add<ui::Button>(1, 12, 8, "~Dial", [this] { DialNow(); });
  queue_ = Add<ui::Button>(10, 12, 8, "~Queue", [this] { ToggleQueue(); });
  Add<ui::Button>(19, 12, 8, "C~lear", [this] { ClearFields(); });
  auto* cancel = Add<ui::Button>(28, 12, 8, "~Cancel", [this] { Cancel(); });
  cancel->SetSkipsLeaveCheck(true);
  Add<ui::Button>(1, 14, 17, "~Advanced", [this] {
    // One advanced window at a time: a second press raises the one already open.
    if (advanced_)
      ui::Windows().BringToFront(advanced_);
    else
      advanced_ = ui::Windows().Open<AdvancedWindow>(*this, IconTitleText());
  });
  Add<ui::Button>(19, 14, 8, "D~elete", [this] { AskDelete(); });
  auto* ok = Add<ui::Button>(28, 14, 8, "~Ok", [this] { Ok(); });
  bbsName_->onLeave = [this] { return CheckBbsName(); };
  iconTitle_->onLeave = [this] { return CheckIconTitle(); };
  ShowRecord(copy_);
  picture_ = EntryPictureFor(copy_);
  pictureView_->SetPicture(picture_);
  ShowQueueButton();
  // The editor opens in its first field, so that an Enter carried on from the find
  // moves between fields instead of dialling; Enter in the last field is Ok.
  SetDefaultControl(bbsName_);
  SetDefaultButton(ok);
  SetCancelButton(cancel);
}

std::string EntryEditorWindow::IconTitleText() const {
  return iconTitle_->Text();
}

// Two separate rules: "://" decides the number's own case, and NumberKeepsLoginCase decides that
// of the user name and password. SetFlags is given the whole set, so kPassword has to be included
// each time or the password would lose its masking flag.
void EntryEditorWindow::KeepNumberCase() {
  const std::string& number = number_->Text();
  bool address = number.find("://") != std::string::npos;
  number_->SetFlags(address ? 0u : static_cast<unsigned>(ui::kUpperCase));
  const unsigned login = NumberKeepsLoginCase(number) ? 0u : static_cast<unsigned>(ui::kUpperCase);
  userName_->SetFlags(login);
  password_->SetFlags(login | ui::kPassword);
}

void EntryEditorWindow::ShowRecord(const PhoneBookEntry& e) {
  bbsName_->SetText(e.bbsName);
  number_->SetText(PhoneBookEntryNumber(e));
  // Settles the case flags for this number before the user name and password are put in.
  KeepNumberCase();
  userName_->SetText(e.userName);
  password_->SetText(e.password);
  lastOn_->SetDigits(e.lastOnDate);
  lastTime_->SetDigits(e.lastOnTime);
  char times[8];
  // timesOn is 16 bits wide, so the longest text, "-32768", fits with its terminator.
  std::snprintf(times, sizeof times, "%d", e.timesOn);
  timesOn_->SetText(times);
  iconFile_->SetText(e.iconFile);
  iconTitle_->SetText(e.iconTitle);
}

void EntryEditorWindow::ShowQueueButton() {
  queue_->SetText(book_.Book().slots[slot_].queued ? "De-~Que" : "~Queue");
}

// Writes straight to the phone book's slot, not to the working copy.
void EntryEditorWindow::ToggleQueue() {
  PhoneBookSlot& s = book_.Book().slots[slot_];
  s.queued = !s.queued;
  ShowQueueButton();
}

// Works in two stages. An entry that has been called, say 12 times, first loses only its dates and
// count; the count now reads 0, so a second press resets the other fields and the line parameters
// to defaults. The stored record stays as it was until Ok.
void EntryEditorWindow::ClearFields() {
  if (std::atoi(timesOn_->Text().c_str()) == 0) {
    PhoneBookEntry defaults;
    EntrySetDefaults(defaults);
    bbsName_->SetText(defaults.bbsName);
    number_->SetText(defaults.number);
    KeepNumberCase();
    userName_->SetText("");
    password_->SetText("");
    iconFile_->SetText(defaults.iconFile);
    iconTitle_->SetText(defaults.iconTitle);
    CopyAdvanced(copy_, defaults);
  }
  lastOn_->SetDigits("");
  lastTime_->SetDigits("");
  timesOn_->SetText("0");
}

// Returns true even for an empty name: the stored name is put back, so the focus need not be held
// in the field.
bool EntryEditorWindow::CheckBbsName() {
  if (!bbsName_->Text().empty()) return true;
  ShowNotice(30, "Invalid BBS Name", "A BBS Name is required.");
  bbsName_->SetText(book_.Book().entries[slot_].bbsName);
  return true;
}

bool EntryEditorWindow::CheckIconTitle() {
  const std::string& text = iconTitle_->Text();
  // An unchanged title needs neither a notice nor a new advanced window heading.
  if (text == book_.Book().entries[slot_].iconTitle) return true;
  if (text.empty()) {
    ShowNotice(32, "Invalid Icon Title", "An Icon Title is required.");
    iconTitle_->SetText(book_.Book().entries[slot_].iconTitle);
    return true;
  }
  if (advanced_) advanced_->Retitle(text);
  return true;
}

// Adds the extension when there is no dot, so "MODEM" becomes "MODEM.ICO". The completed name is
// handed back in *accepted even when the check then fails.
bool EntryEditorWindow::CheckIconFile(const std::string& input, std::string* accepted) {
  std::string text = input;
  if (text.find('.') == std::string::npos) text += ".ICO";
  *accepted = text;
  // The name already stored passes without looking for its file.
  if (text == book_.Book().entries[slot_].iconFile) return true;
  // Twelve characters hold an 8.3 name: eight, the dot and three. Wildcards and slashes are
  // refused, so the name stays a plain one within the icon directory.
  if (text.find_first_of("*?/") != std::string::npos || text.size() > 12) return false;
  return !IconFindFile(Config.iconDir, text).empty();
}

void EntryEditorWindow::OpenIconList() {
  // The flag stops a second list from opening and marks the coming events as belonging to this
  // one.
  if (iconListOpen_) return;
  iconListOpen_ = true;
  FileSelector(Col(), Row(), Config.iconDir, "*.ICO", "Icon List", iconChosen_);
}

void EntryEditorWindow::IconChosen() {
  std::string accepted;
  for (char& c : iconChosen_->name)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // On failure iconListOpen_ stays set, which is how HandleEvent knows that the acknowledged
  // notice is this one and reopens the list.
  if (!CheckIconFile(iconChosen_->name, &accepted)) {
    ShowNotice(44, "Invalid Icon File", "The selected Icon File does not exist.");
    return;  // the list opens again when the notice is acknowledged
  }
  iconListOpen_ = false;
  iconFile_->SetText(accepted);
  uint8_t pixels[kIconBytes];
  std::string found = IconFindFile(Config.iconDir, accepted);
  // A file that is found but cannot be converted still gives a picture, the built-in one.
  if (found.empty() || !IconConvert(found.c_str(), pixels, nullptr)) IconBuiltInPicture(pixels);
  picture_ = PictureFrom(pixels);
  // Tells Ok to use this picture instead of loading one for the record.
  pictureChanged_ = true;
  pictureView_->SetPicture(picture_);
  FocusNext();
}

void EntryEditorWindow::AskDelete() {
  // The answer arrives later as a yes or no event, which HandleEvent accepts only while this is
  // set.
  confirming_ = true;
  ConfirmBox("Delete Phone Book Entry");
}

bool EntryEditorWindow::HandleEvent(const ui::Event& ev) {
  if (ev.kind == ui::EventKind::Key && ev.code == ui::KeyAlt('I')) {
    // The list opens only if the picture could take the focus; the key counts as handled either
    // way.
    if (Focus(pictureView_)) OpenIconList();
    return true;
  }
  if (ev.IsCommand(FileChosenEvent) && iconListOpen_) {
    IconChosen();
    return true;
  }
  if (ev.IsCommand(SelectCancelledEvent) && iconListOpen_) {
    iconListOpen_ = false;
    return true;
  }
  if (ev.IsCommand(NoticeAckEvent) && iconListOpen_) {
    // Cleared first, because OpenIconList does nothing while the flag is set.
    iconListOpen_ = false;
    OpenIconList();
    return true;
  }
  if ((ev.IsCommand(ConfirmYesEvent) || ev.IsCommand(ConfirmNoEvent)) && confirming_) {
    confirming_ = false;
    if (ev.IsCommand(ConfirmYesEvent)) {
      // The fields are not stored on this path, so unsaved edits go with the entry.
      book_.RemoveEntry(slot_);
      Close();
    }
    return true;
  }
  return Window::HandleEvent(ev);
}

// Leaves the line parameters alone; Ok copies those from copy_ separately.
void EntryEditorWindow::StoreFields(PhoneBookEntry& e) const {
  CopyField(e.bbsName, sizeof e.bbsName, bbsName_->Text().c_str());
  PhoneBookEntrySetNumber(e, number_->Text().c_str());
  // Typed while the number kept the case, then the number changed: stored upper case.
  const bool keepCase = NumberKeepsLoginCase(number_->Text());
  auto login = [keepCase](std::string text) {
    if (!keepCase)
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  CopyField(e.userName, sizeof e.userName, login(userName_->Text()).c_str());
  CopyField(e.password, sizeof e.password, login(password_->Text()).c_str());
  CopyField(e.lastOnDate, sizeof e.lastOnDate, lastOn_->Digits().c_str());
  CopyField(e.lastOnTime, sizeof e.lastOnTime, lastTime_->Digits().c_str());
  e.timesOn = static_cast<int16_t>(std::atoi(timesOn_->Text().c_str()));
  CopyField(e.iconFile, sizeof e.iconFile, iconFile_->Text().c_str());
  CopyField(e.iconTitle, sizeof e.iconTitle, iconTitle_->Text().c_str());
}

// Returns true only when the record was stored and the editor is closing; DialNow depends on that.
bool EntryEditorWindow::Ok() {
  if (bbsName_->Text().empty() || iconTitle_->Text().empty()) {
    // The leave checks put the stored values back; a field still empty here was
    // never left, so check it now.
    CheckBbsName();
    CheckIconTitle();
    // Refuses this time even if the checks restored the text, so the user sees the restored value
    // before pressing Ok again.
    return false;
  }
  PhoneBookEntry& record = book_.Book().entries[slot_];
  // Kept so the old icon name can be compared after StoreFields has overwritten the record.
  PhoneBookEntry before = record;
  StoreFields(record);
  CopyAdvanced(record, copy_);
  // Names that differ only in case count as the same icon, and the picture is left as it is.
  bool fileChanged = ::strcasecmp(before.iconFile, record.iconFile) != 0;
  if (fileChanged) book_.SetPicture(slot_, pictureChanged_ ? picture_ : EntryPictureFor(record));
  // The label follows the title; the area is redrawn either way.
  book_.RefreshIcons();
  Close();
  return true;
}

// Only the queue flag needs undoing, since the other edits reach the phone book through Ok.
void EntryEditorWindow::Cancel() {
  book_.Book().slots[slot_].queued = queuedAtOpen_;
  Close();
}

// Queues the entry before Ok, so it is already in the queue when the book starts dialing. If Ok
// refuses, the editor stays open with the entry queued, and Cancel can still take that back.
void EntryEditorWindow::DialNow() {
  book_.Book().slots[slot_].queued = true;
  ShowQueueButton();
  if (!Ok()) return;
  // Ok has already called Close, yet book_ is read here, so this relies on Close not destroying
  // the window at once.
  ui::Windows().BringToFront(&book_);
  book_.Dial();
}

void EntryEditorWindow::OnDestroyed() {
  // The advanced window was opened with a reference to this editor and must not outlive it.
  if (advanced_) ui::Windows().Close(advanced_);
  book_.EditorClosed(slot_);
}
