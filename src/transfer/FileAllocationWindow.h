// "File allocation": asks for the name of one file to send and starts its upload in a
// transfer window, which may close this dialog when the transfer ends.
#pragma once

#include <string>

#include "platform/ui/Ui.h"

class FileAllocationWindow : public ui::Window {
 public:
  FileAllocationWindow();
  ui::InputLine* NameField() const { return name_; }

 private:
  void Accept();

  ui::InputLine* name_;
};

// Opens the dialog in its slot (or brings the open one forward).
void FileAllocationOpen();

// Whether `name` is a file the dialog and the upload list send: an existing ordinary
// file that is neither read-only nor hidden and can be read. Patterns are not names.
bool FileAllocationValid(const std::string& name);
