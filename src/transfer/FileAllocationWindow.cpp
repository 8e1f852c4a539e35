#include "transfer/FileAllocationWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/dos/Dos.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/WindowRegistry.h"
#include "transfer/TransferWindow.h"
#include "transfer/ZmodemTransfer.h"

bool FileAllocationValid(const std::string& name) {
  if (name.empty() || name.find_first_of("*?") != std::string::npos) return false;
  vt::DosFindData found;
  const uint8_t any =
      vt::DosAttrReadOnly | vt::DosAttrHidden | vt::DosAttrDirectory | vt::DosAttrArchive;
  if (vt::DosFindFirst(name.c_str(), any, &found) != 0) return false;
  // Only a regular file carries the archive bit alone; devices and pipes carry none,
  // and reading one would never end.
  const bool ordinary = found.attributes == vt::DosAttrArchive;
  vt::DosFindClose(&found);
  if (!ordinary) return false;
  // A file nobody may write is read-only for the super-user too, and one that cannot be
  // opened could not be sent.
  struct stat st {};
  if (stat(name.c_str(), &st) != 0 || (st.st_mode & 0222) == 0 || (st.st_mode & 0444) == 0) {
    return false;
  }
  const int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

FileAllocationWindow::FileAllocationWindow()
    : Window(CentreColumn - 30, CentreRow - 5, 61, 11, "File allocation",
             ui::kBorder | ui::kSystemButton) {
  Add<ui::Label>(1, 1, "File name to send:");
  name_ = Add<ui::InputLine>(20, 1, 36, 66);
  Add<ui::Button>(17, 4, 7, "~Ok", [this] { Accept(); });
  auto* cancel = Add<ui::Button>(36, 4, 9, "~Cancel", [this] { Close(); });
  cancel->SetSkipsLeaveCheck(true);
  SetDefaultControl(name_);
}

void FileAllocationWindow::Accept() {
  const std::string name = name_->Text();
  if (!FileAllocationValid(name)) {
    ShowNotice(40, "Invalid filename", "That file does not exist on your disk.",
               "Please enter correct filename.");
    return;
  }
  // The dialog stays below the transfer, whose end may close it.
  if (TransferWindow* w = TransferWindowOpen("Upload", this)) {
    if (TransferTerminalKind() == kZmodemKind) {
      w->Zmodem().Send({name});
    } else {
      w->Engine().Send(name.c_str(), TransferTerminalKind());
    }
  }
}

void FileAllocationOpen() {
  WindowRegistryOpen<FileAllocationWindow>(kFileAllocationSlot, SlotTaken::BringForward);
}
