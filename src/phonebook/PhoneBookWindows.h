// The windows of the phone book and their links. The phone book window owns the book;
// the editors, find, prefix, print and dialer windows it opens work on it and never
// outlive it (it closes them when it closes).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "phonebook/DialerEngine.h"
#include "phonebook/PhoneBook.h"
#include "platform/ui/Ui.h"
#include "services/Dialogs.h"
#include "services/ProgramEvents.h"

class EntryEditorWindow;
class AdvancedWindow;
class FindWindow;
class PrefixEditorWindow;
class PrintWindow;
class DialerWindow;

// Help topics of the phone book's smaller windows in VANTREL.HLP.
constexpr int kDialerHelpTopic = 60;
constexpr int kFindHelpTopic = 61;
constexpr int kPrefixEditorHelpTopic = 62;
constexpr int kPrintHelpTopic = 63;
constexpr int kAdvancedHelpTopic = 64;

// No length comes with the pointer, so the caller has to pass a buffer that holds a whole picture.
ui::IconPicture PictureFrom(const uint8_t* pixels);
// The entry's picture as the phone book shows it (from the icon directory).
ui::IconPicture EntryPictureFor(const PhoneBookEntry& entry);

class PhoneBookWindow : public ui::Window {
 public:
  explicit PhoneBookWindow(std::string dialTitle);
  bool HandleEvent(const ui::Event& ev) override;
  void OnActivated(bool first) override;
  void OnDestroyed() override;

  // Hands out the window's own book, not a copy: what a child window changes through this
  // reference is changed for all of them at once.
  PhoneBook& Book() { return book_; }
  int& ExitStatus() { return exitStatus_; }
  // The text is a member here and not of the find window, so it can outlast one find window and be
  // there for the next.
  std::string& FindText() { return findText_; }

  void AddEntry();
  void ClearQueue();
  void Dial();
  void Search();
  void OpenEditor(int slot);
  void Exit();
  // Rebuilds the icon area from the used slots, in slot order.
  void RefreshIcons();
  void SetPicture(int slot, const ui::IconPicture& picture);
  void RemoveEntry(int slot);

  // Children report their end here.
  void EditorClosed(int slot) { editors_[slot] = nullptr; }
  // These calls only clear a pointer and free nothing. PrintWindow makes its call from
  // OnDestroyed; without it print_ would go on pointing at a window that is gone.
  void FindClosed() { find_ = nullptr; }
  void PrefixClosed() { prefix_ = nullptr; }
  void PrintClosed() { print_ = nullptr; }
  void DialerClosed() { dialer_ = nullptr; }
  // Null when the slot has no editor. The index is not checked, so slot must lie in 0 to
  // kPhoneBookSlots - 1.
  EntryEditorWindow* Editor(int slot) const { return editors_[slot]; }
  DialerWindow* Dialer() const { return dialer_; }
  ui::IconArea* Icons() const { return icons_; }

 private:
  void AutoDial();
  bool AnyUsed() const;
  // Takes the member pointer by reference, so that it can both test it and set it. The body is not
  // in this header, so a source file that uses the template needs its definition too.
  template <class W, class... Args>
  void OpenOnce(W*& slot, Args&&... args);

  PhoneBook book_{};
  // Runs parallel to the book's slots: a slot number is the index into both, so an entry and its
  // picture have to be changed together.
  std::array<ui::IconPicture, kPhoneBookSlots> pictures_{};
  int exitStatus_ = 0;
  std::string findText_;
  std::string dialTitle_;
  ui::IconArea* icons_ = nullptr;
  // One pointer for each slot, all null at the start, so different entries can have editors open
  // side by side while a single slot can record only one.
  std::array<EntryEditorWindow*, kPhoneBookSlots> editors_{};
  FindWindow* find_ = nullptr;
  PrefixEditorWindow* prefix_ = nullptr;
  PrintWindow* print_ = nullptr;
  DialerWindow* dialer_ = nullptr;
};

class EntryEditorWindow : public ui::Window {
 public:
  EntryEditorWindow(PhoneBookWindow& book, int slot);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;

  PhoneBookEntry& Copy() { return copy_; }
  std::string IconTitleText() const;
  void AdvancedClosed() { advanced_ = nullptr; }
  bool Ok();
  void Cancel();
  void DialNow();

 private:
  void ShowRecord(const PhoneBookEntry& e);
  void KeepNumberCase();
  void ShowQueueButton();
  void ClearFields();
  void ToggleQueue();
  void AskDelete();
  void OpenIconList();
  void IconChosen();
  bool CheckBbsName();
  bool CheckIconTitle();
  // The Icon File check: true and the accepted name in *accepted, or false.
  bool CheckIconFile(const std::string& text, std::string* accepted);
  // Const because it reads the fields and writes only to the entry it is given; the caller chooses
  // whether that is the working copy or another record.
  void StoreFields(PhoneBookEntry& e) const;

  PhoneBookWindow& book_;
  int slot_;
  // A value and not a reference into the book: what the editor or the advanced window changes
  // through Copy() stays here until it is stored in the book.
  PhoneBookEntry copy_;
  // Has no initialiser, nor do the control pointers below, so the constructor must set them before
  // an event can read them.
  bool queuedAtOpen_;
  ui::IconPicture picture_;
  bool pictureChanged_ = false;
  ui::InputLine* bbsName_;
  ui::InputLine* number_;
  ui::InputLine* userName_;
  ui::InputLine* password_;
  ui::DateField* lastOn_;
  ui::TimeField* lastTime_;
  ui::InputLine* timesOn_;
  ui::InputLine* iconFile_;
  ui::InputLine* iconTitle_;
  ui::IconView* pictureView_;
  ui::Button* queue_;
  // Null unless the advanced window is open; AdvancedClosed clears it, so test it before each use.
  AdvancedWindow* advanced_ = nullptr;
  bool iconListOpen_ = false;
  // Ownership is shared, so another holder of the pointer can still use the selection after this
  // editor is gone.
  std::shared_ptr<FileSelection> iconChosen_ = std::make_shared<FileSelection>();
  bool confirming_ = false;
};

class AdvancedWindow : public ui::Window {
 public:
  AdvancedWindow(EntryEditorWindow& editor, const std::string& iconTitle);
  void OnDestroyed() override;
  void Retitle(const std::string& iconTitle);

 private:
  void Show(const PhoneBookEntry& e);
  void Finish(bool keep);

  EntryEditorWindow& editor_;
  ui::InputLine* baud_;
  ui::InputLine* dataBits_;
  ui::InputLine* parity_;
  ui::InputLine* stopBits_;
  ui::InputLine* mnp_;
  ui::InputLine* terminal_;
};

class FindWindow : public ui::Window {
 public:
  explicit FindWindow(PhoneBookWindow& book);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;

 private:
  void Find();

  PhoneBookWindow& book_;
  ui::InputLine* text_;
};

class PrefixEditorWindow : public ui::Window {
 public:
  explicit PrefixEditorWindow(PhoneBookWindow& book);
  void OnDestroyed() override;

 private:
  void Show();
  PhoneBookWindow& book_;
  // The window's own array, apart from the book: a change made here does not reach the book until
  // it is copied there.
  PrefixCode table_[kPrefixRows];
  // Sized by kPrefixRows, as are table_ and texts_, so one row index is valid in all three.
  ui::InputLine* keys_[kPrefixRows];
  ui::InputLine* texts_[kPrefixRows];
};

class PrintWindow : public ui::Window {
 public:
  explicit PrintWindow(PhoneBookWindow& book);
  void OnDestroyed() override;

 private:
  void Print();
  PhoneBookWindow& book_;
  // Value 0 lists the whole book and 1 the queued entries only; Print compares with 1.
  ui::GroupFrame* type_;
  // The value is the column count itself, 80 or 132.
  ui::GroupFrame* width_;
  // The value is a PrintDevice cast to int, and Print casts it back.
  ui::GroupFrame* device_;
  ui::InputLine* other_;
};

class DialerWindow : public ui::Window {
 public:
  DialerWindow(PhoneBookWindow& book, int firstSlot);
  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;
  DialerEngine& Engine() { return engine_; }

 private:
  void Follow(DialerNext next);
  void ShowFields();

  PhoneBookWindow& book_;
  // Lives inside the window, so a reference obtained from Engine() must not be kept after the
  // window is destroyed.
  DialerEngine engine_;
  ui::StaticText* name_;
  ui::StaticText* number_;
  ui::StaticText* modem_;
  ui::StaticText* status_;
  ui::StaticText* lastOn_;
  ui::StaticText* total_;
  ui::StaticText* attempt_;
  ui::StaticText* start_;
  ui::StaticText* current_;
};
