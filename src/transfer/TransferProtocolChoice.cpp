/*
 * Lets the user pick a transfer protocol in a window and hands the pick to a callback. The
 * constructor builds one radio item per entry of the choice list and stores the protocol's kind as
 * the item's value; Accept reads the kind back from whichever item is selected. A refused entry
 * leaves the window open for another try.
 */
#include "transfer/TransferProtocolChoice.h"

#include "platform/ui/Ui.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "transfer/TransferProtocol.h"
#include "transfer/ZmodemTransfer.h"

namespace {

// Zmodem first: hosts offer it first.
constexpr int kChoices[] = {kZmodemKind,       kTransferXmodem, kTransferXmodemCrc,
                            kTransferXmodem1K, kTransferYmodem, kTransferYmodemG};

class TransferProtocolChoice : public ui::Window {
 public:
  TransferProtocolChoice(bool download, std::function<void(int, const std::string&)> chosen)
      : Window(ui::Metrics().centreColumn - 20, ui::Metrics().centreRow - 6, 40, download ? 14 : 12,
               download ? "Download protocol" : "Upload protocol", ui::kBorder | ui::kEscCloses),
        download_(download),
        chosen_(std::move(chosen)) {
    auto* group = Add<RadioGroup>(2, 0, 34, 8, "[ PROTOCOL ]");
    // Zmodem unless a protocol was chosen for the host.
    const int current =
        Config.transferType == 0 ? kZmodemKind : TransferKindEffective(Config.transferType);
    int row = 1;
    for (int kind : kChoices) {
      auto* item = group->Add<RadioItem>(
          1, row++, 30,
          std::string(" ") + (kind == kZmodemKind ? kZmodemLabel : TransferKindFor(kind).label),
          static_cast<uint16_t>(kind));
      item->SetSelected(kind == current);
      // row has already moved on: the first item sits on row 1, leaves row at 2 and lands in slot
      // 0.
      items_[row - 2] = item;
    }
    // The name line takes row 9 in a download, so the buttons move to 11 and the window grows from
    // 12 rows to 14.
    int buttons = 9;
    if (download) {
      Add<ui::Label>(2, 9, "Xmodem file name:");
      name_ = Add<ui::InputLine>(20, 9, 16, 12);
      buttons = 11;
    }
    auto* ok = Add<ui::Button>(8, buttons, 8, "~Ok", [this] { Accept(); });
    Add<ui::Button>(22, buttons, 9, "Cancel", [this] { Close(); })->SetSkipsLeaveCheck(true);
    SetDefaultControl(ok);
  }

 private:
  void Accept() {
    int kind = 0;
    for (RadioItem* item : items_) {
      if (item->Selected()) kind = item->ItemValue();
    }
    // No item selected: the window stays open.
    if (kind == 0) return;
    std::string name;
    // Testing download_ first matters: name_ is null for an upload. The range test relies on the
    // Xmodem kinds being numbered consecutively.
    if (download_ && kind >= kTransferXmodem && kind <= kTransferXmodem1KG) {
      name = name_->Text();
      if (!TransferNameValid(name)) {
        ShowNotice(40, "Xmodem download",
                   "Xmodem sends no file name:", "please enter the name to save as.");
        return;
      }
    }
    // Copied to a local so that the call after Close does not depend on the window's own member.
    auto chosen = chosen_;
    Close();
    chosen(kind, name);
  }

  bool download_;
  std::function<void(int, const std::string&)> chosen_;
  RadioItem* items_[std::size(kChoices)] = {};
  ui::InputLine* name_ = nullptr;
};

}  // namespace

void TransferProtocolChoiceOpen(bool download,
                                std::function<void(int kind, const std::string& name)> chosen) {
  ui::Windows().Open<TransferProtocolChoice>(download, std::move(chosen));
}
