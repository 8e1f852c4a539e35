/*
 * Lets the user choose what to list, how wide and to which device, then prints the phone book. The
 * constructor gives each radio button the number that Print later reads back from its group, so
 * the two must be changed together. Print turns the choices into a device name and a finished
 * listing, sends it, and closes the window only on success.
 */
#include <algorithm>
#include <string>

#include "phonebook/PhoneBookPrint.h"
#include "phonebook/PhoneBookWindows.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"

PrintWindow::PrintWindow(PhoneBookWindow& book)
    : Window(ui::Metrics().centreColumn - 35, ui::Metrics().centreRow + 1, 67, 10,
             "Vantrel(tm) Phone Book Printer", ui::kBorder),
      book_(book) {
  SetHelpTopic(kPrintHelpTopic);
  type_ = Add<ui::GroupFrame>(1, 1, 20, 4, "Print Type");
  type_->Add<ui::RadioButton>(1, 1, 18, "Print All", 0);
  type_->Add<ui::RadioButton>(1, 2, 18, "Print Queued", 1);
  width_ = Add<ui::GroupFrame>(23, 1, 19, 4, "Page Width");
  width_->Add<ui::RadioButton>(1, 1, 17, " 80 Columns", 80);
  width_->Add<ui::RadioButton>(1, 2, 17, "132 Columns", 132);
  device_ = Add<ui::GroupFrame>(44, 1, 20, 7, "Output Device");
  device_->Add<ui::RadioButton>(1, 1, 18, "LPT1:", static_cast<int>(PrintDevice::Lpt1));
  device_->Add<ui::RadioButton>(1, 2, 18, "LPT2:", static_cast<int>(PrintDevice::Lpt2));
  device_->Add<ui::RadioButton>(1, 3, 18, "LPT3:", static_cast<int>(PrintDevice::Lpt3));
  device_->Add<ui::RadioButton>(1, 4, 18, "Other", static_cast<int>(PrintDevice::Other));
  // File names keep the case typed: the names of this system tell cases apart.
  other_ = Add<ui::InputLine>(45, 6, 18, 31, ui::kBlankToUnderscore);
  Add<ui::Button>(20, 6, 8, "~Print", [this] { Print(); });
  auto* cancel = Add<ui::Button>(30, 6, 8, "~Cancel", [this] { Close(); });
  cancel->SetSkipsLeaveCheck(true);
  const PhoneBookSlot* slots = book_.Book().slots;
  // A queued mark counts only on a used slot, so one left on an empty slot does not preselect the
  // queued listing. With one used and queued entry the window opens on value 1, with none on 0.
  bool anyQueued = std::any_of(slots, slots + kPhoneBookSlots,
                               [](const PhoneBookSlot& s) { return s.used && s.queued; });
  type_->SelectValue(anyQueued ? 1 : 0);
  width_->SelectValue(80);
  device_->SelectValue(static_cast<int>(PrintDevice::Lpt1));
  SetDefaultControl(cancel);
}

void PrintWindow::Print() {
  auto device = static_cast<PrintDevice>(device_->Value());
  // The text of the Other field is passed whatever the device; PrintDeviceName gets both and
  // returns the one name used for printing and for the messages.
  std::string name = PrintDeviceName(device, other_->Text().c_str());
  // The 1 and 132 here must match the radio button values set in the constructor, or the choice
  // would silently fall back to the full or the narrow listing.
  std::string listing = PhoneBookListing(book_.Book(), type_->Value() == 1, width_->Value() == 132,
                                         Config.defaultBaudText);
  switch (PhoneBookPrint(name, listing, nullptr)) {
    case PrintOutcome::Printed:
      Close();
      return;
    case PrintOutcome::NotOpened:
      // The joined string is a temporary that ends with this statement, so the pointer is good
      // only during the call.
      ShowMessage(("Error Opening Printer Port: " + PrintDeviceShown(name)).c_str());
      return;
    case PrintOutcome::WriteFault:
      // The window stays, so that the listing can go to another device.
      ShowMessage(("Write fault: " + PrintDeviceShown(name)).c_str());
      return;
  }
}

void PrintWindow::OnDestroyed() {
  book_.PrintClosed();
}
