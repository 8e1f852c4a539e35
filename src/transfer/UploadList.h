// "Files to upload": the list of files a batch upload sends, kept in text order, with
// the "Add Files" selector and the "Information" window of an entry. While the window
// exists, the host's upload command offers the batch; the engine takes its entries one
// by one as they are sent.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Ui.h"
#include "services/Dialogs.h"

class FileSelectorWindow;

class UploadListWindow : public ui::Window {
 public:
  UploadListWindow();
  ~UploadListWindow() override;

  bool HandleEvent(const ui::Event& ev) override;
  void OnDestroyed() override;

  // The entries in list order (empty while "(None)" shows).
  const std::vector<std::string>& Entries() const { return entries_; }
  // Adds a file in text order; false (nothing added, the user told) when it is not a
  // file that can be sent.
  bool AddEntry(const std::string& path);
  void RemoveEntry(int index);
  // The engine's side: the first entry (now being sent), and the next one once it was
  // sent.
  bool First(std::string* entry);
  bool Next(std::string* entry);
  // The selector's kept place.
  const std::string& Directory() const { return directory_; }
  const std::string& Specification() const { return specification_; }

 private:
  void OpenSelector();
  void TakeChosen();
  void Inform(int index);
  void Show();

  ui::ListBox* list_;
  std::vector<std::string> entries_;
  std::string directory_;
  std::string specification_ = "*.*";
  std::shared_ptr<FileSelection> chosen_ = std::make_shared<FileSelection>();
  std::string sending_;  // the entry the engine took last
};

// The list's "Add Files" selector while it is open, else nullptr.
extern FileSelectorWindow* AddFilesSelector;

// The list window when it exists, else nullptr.
UploadListWindow* UploadList();
// " ~Choose upload files": opens the list, or brings it forward.
void UploadListOpen();

// The entry for a file chosen in `directory`: one separator between them, never two; a
// full path stands by itself.
std::string UploadEntryPath(const std::string& directory, const std::string& name);

// The "Information" window's figures.
std::string UploadSizeText(int64_t bytes);                     // "1,234,567"
std::string UploadDateText(int year, int month, int day);      // "January 5, 2026"
std::string UploadTimeText(int hour, int minute, int second);  // "12:30:08 PM"

// The "Information" window for one entry of the list; nothing opens when the file is
// gone.
void UploadInformationOpen(const std::string& entry);
