/*
 * Offers the ways to start an upload and sets the configured protocol. UploadFilesOpen goes
 * straight to the file dialog when no upload list exists; otherwise its menu starts a batch from
 * that list or opens the same dialog for one file. The protocol dialog writes Config.transferType,
 * which the batch later passes to the engine.
 */
#include "transfer/UploadChoice.h"

#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Kinds.h"
#include "services/WindowRegistry.h"
#include "session/HostSession.h"
#include "transfer/FileAllocationWindow.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadList.h"
#include "transfer/ZmodemTransfer.h"

namespace {

class UploadChoiceWindow : public ui::Window {
 public:
  UploadChoiceWindow() : Window(2, 3, 18, 5, {}, ui::kBorder | ui::kEscCloses) {
    auto* batch = Add<ui::Button>(0, 0, 16, "~Batch upload", [this] { Batch(); });
    Add<ui::Button>(0, 1, 16, "~Single upload", [] { FileAllocationOpen(); });
    Add<ui::Button>(0, 2, 16, "~Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(batch);
  }

 private:
  void Batch() {
    UploadListWindow* list = UploadList();
    // Only a probe: the name is not used, and the transfer fetches its files itself.
    std::string first;
    // Nothing to send: the host is not asked to receive.
    if (!list || !list->First(&first)) {
      ShowNotice(40, "Batch upload", "There are no files to upload.",
                 "Add them in \"Files to upload\".");
      return;
    }
    // The menu stays below the transfer, whose end steps may close it.
    if (TransferWindow* w = TransferWindowOpen("Upload", this)) {
      if (TransferTerminalKind() == kZmodemKind) {
        w->Zmodem().SendList();
      } else {
        w->Engine().Send(nullptr, Config.transferType);
      }
    }
  }
};

class SelectProtocolWindow : public ui::Window {
 public:
  SelectProtocolWindow() : Window(5, 6, 30, 10, "Select Protocol", ui::kBorder | ui::kEscCloses) {
    auto* group = Add<RadioGroup>(2, 1, 23, 4, "[ PROTOCOLS ]");
    standard_ = group->Add<RadioItem>(1, 1, 20, " Standard ", kTransferYmodem);
    standard_->SetSelected(Config.transferType == kTransferYmodem);
    // Without an error-free modem the second item is never made and errorFree_ stays null, which
    // is why Apply tests the pointer before asking for its state.
    if (HostSession.connectionBlock.errorFreeModem) {
      errorFree_ = group->Add<RadioItem>(1, 2, 20, " Error Free Modem ", kTransferYmodemG);
      errorFree_->SetSelected(Config.transferType == kTransferYmodemG);
    }
    auto* ok = Add<ui::Button>(4, 6, 9, "~Ok", [this] { Apply(); });
    Add<ui::Button>(16, 6, 9, "Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(ok);
  }

 private:
  // With neither item selected, Ok closes the dialog and leaves the configured protocol alone.
  // That can happen when Config.transferType holds a kind this dialog does not list, since neither
  // item is then preselected.
  void Apply() {
    if (standard_->Selected()) {
      Config.transferType = kTransferYmodem;
    } else if (errorFree_ && errorFree_->Selected()) {
      Config.transferType = kTransferYmodemG;
    }
    Close();
  }

  RadioItem* standard_;
  RadioItem* errorFree_ = nullptr;
};

}  // namespace

void UploadFilesOpen() {
  if (!UploadList()) {
    FileAllocationOpen();
    return;
  }
  WindowRegistryOpen<UploadChoiceWindow>(kUploadChoiceSlot, SlotTaken::BringForward);
}

void SelectProtocolOpen() {
  WindowRegistryOpen<SelectProtocolWindow>(kSelectProtocolSlot, SlotTaken::BringForward);
}
