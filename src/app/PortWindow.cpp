// "Serial Port Info" (port and speed) and "Alternate Port" (address and interrupt line
// of COM 3, COM 4 and Other).
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/SetupWindows.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputLine.h"
#include "platform/ui/Kit.h"
#include "platform/ui/StaticText.h"
#include "serial/Serial.h"
#include "services/Configuration.h"
#include "services/Dialogs.h"
#include "services/Globals.h"
#include "services/SettingsChecks.h"
#include "services/WindowRegistry.h"

namespace {

// Lets the user pick the serial port and speed, and for COM 3, COM 4 and Other the interrupt line
// and base address. PortWindow holds the two radio groups; choosing one of those three ports opens
// AlternatePortWindow, which starts from altBase and altIrq and writes them back on its "~Ok".
// Nothing reaches Config until PortWindow's own "~Ok" runs Apply. The alternate window keeps a
// plain pointer to PortWindow, so PortWindow closes it when destroyed.
constexpr int kNoChoice = -1;
// The values of the port items and also their indexes in portItems_; Config.portNumber is one
// higher, so COM 3 is 2 here and 3 there.
constexpr int kCom1 = 0, kCom2 = 1, kCom3 = 2, kCom4 = 3, kOther = 4;

// Upper case without prefix or padding, as the address field shows it: 0x3E8 gives "3E8". The
// longest result, "FFFF", fits the field's four characters.
std::string Hex(uint16_t value) {
  char text[8];
  snprintf(text, sizeof text, "%X", value);
  return text;
}

class PortWindow;

class AlternatePortWindow : public ui::Window {
 public:
  // Defined after PortWindow, because the body uses that class's members.
  explicit AlternatePortWindow(PortWindow* port);

 private:
  PortWindow* port_;
  ui::IntegerField* irq_;
  ui::InputLine* base_;
};

class PortWindow : public ui::Window {
 public:
  PortWindow()
      : ui::Window(5, 5, 37, 15, "Serial Port Info",
                   ui::kBorder | ui::kMaximizeButton | ui::kMinimizeButton | ui::kSystemButton),
        altBase(Config.portBase),
        altIrq(Config.portIrq) {
    SetHelpTopic(5);
    static const char* const kPorts[5] = {"   COM 1      ", "   COM 2      ", "   COM 3      ",
                                          "   COM 4      ", "   Other      "};
    static const char* const kSpeedTexts[9] = {"    300 ", "   1200 ", "   2400 ",
                                               "   4800 ", "   9600 ", "  19200 ",
                                               "  38400 ", "  57600 ", " 115200 "};
    ports_ = Add<RadioGroup>(1, 1, 19, 7, "[PORT]");
    // Port numbers 1 to 4 become 0 to 3, and 5 or more becomes kOther. A stored 0 gives -1: no
    // item is selected, and the focus falls back to COM 1 below.
    int current = Config.portNumber >= 5 ? kOther : Config.portNumber - 1;
    for (int i = 0; i < 5; ++i) {
      auto* item = ports_->Add<RadioItem>(1, 1 + i, 17, kPorts[i], static_cast<uint16_t>(i),
                                          [this](RadioItem& r) { PortChosen(r.Value()); });
      if (i == current) item->SetSelected(true);
      portItems_.push_back(item);
    }
    speeds_ = Add<RadioGroup>(20, 1, 14, 11, "[SPEED]");
    for (int i = 0; i < 9; ++i) {
      auto* item = speeds_->Add<RadioItem>(1, 1 + i, 12, kSpeedTexts[i], static_cast<uint16_t>(i));
      // kPortSpeeds must run in the same order as kSpeedTexts, since the item's value is the index
      // Apply uses. A configured speed not in the table leaves no item selected.
      if (kPortSpeeds[i] == Config.portSpeed) item->SetSelected(true);
      speedItems_.push_back(item);
    }
    Add<ui::Button>(4, 9, 8, "~Ok", [this] { Apply(); });
    auto* cancel = Add<ui::Button>(4, 11, 8, "~Cancel", [this] { Close(); });
    cancel->SetSkipsLeaveCheck(true);
    std::string device = std::string("Device: ") + (SerialIsOpen() ? SerialDeviceDescription()
                                                                   : "chosen when the port opens");
    Add<ui::StaticText>(0, 12, 35, device.substr(0, 35));
    SetDefaultControl(portItems_[current >= 0 && current < 5 ? current : 0]);
  }

  // Chooses COM 1 as a click would (the alternate window's "~Cancel").
  void ChooseCom1() { ports_->Choose(kCom1); }

  // Shared with AlternatePortWindow. They start as the configured values, so pressing "~Ok"
  // without touching the port of a COM 3 setup writes the same address and line back.
  uint16_t altBase;
  int altIrq;

 private:
  void PortChosen(int value) {
    if (value == kCom1 || value == kCom2) {
      // Forgetting the choice makes a later click on COM 3, COM 4 or Other start from the preset
      // values again.
      altChoice_ = kNoChoice;
      WindowRegistryClose(kAlternatePortSlot);
      return;
    }
    // The same choice again brings its window forward, or after it closed reopens it
    // with what was entered; another choice starts a fresh one.
    if (value == altChoice_) {
      WindowRegistryOpen<AlternatePortWindow>(kAlternatePortSlot, SlotTaken::BringForward, this);
      return;
    }
    altChoice_ = value;
    altBase = value == kCom4 ? 0x2E8 : 0x3E8;
    altIrq = value == kCom4 ? 2 : 5;
    WindowRegistryOpen<AlternatePortWindow>(kAlternatePortSlot, SlotTaken::Replace, this);
  }

  // Gives the value of the first selected item, or kNoChoice when none is, which Apply takes as
  // "leave the setting alone".
  int SelectedOf(const std::vector<RadioItem*>& items) const {
    for (RadioItem* item : items) {
      if (item->Selected()) return item->Value();
    }
    return kNoChoice;
  }

  void Apply() {
    switch (SelectedOf(portItems_)) {
      case kCom1:
        Config.portNumber = 1, Config.portBase = 0x3F8, Config.portIrq = 4;
        break;
      case kCom2:
        Config.portNumber = 2, Config.portBase = 0x2F8, Config.portIrq = 3;
        break;
      case kCom3:
      case kCom4:
      case kOther:
        Config.portNumber = static_cast<uint16_t>(SelectedOf(portItems_) + 1);
        Config.portBase = altBase;
        Config.portIrq = static_cast<uint16_t>(altIrq);
        break;
      default:
        break;  // no port item: the port stays as it was
    }
    int speed = SelectedOf(speedItems_);
    if (speed != kNoChoice) {
      Config.portSpeed = kPortSpeeds[speed];
      // The modem window's default baud text follows the speed: choosing 9600 stores "9600" here
      // as well.
      snprintf(Config.defaultBaudText, sizeof Config.defaultBaudText, "%u",
               static_cast<unsigned>(Config.portSpeed));
      Config.portDataBits = 8;
    }
    Close();
  }

  void OnDestroyed() override { WindowRegistryClose(kAlternatePortSlot); }

  RadioGroup* ports_;
  RadioGroup* speeds_;
  std::vector<RadioItem*> portItems_;
  std::vector<RadioItem*> speedItems_;
  int altChoice_ = kNoChoice;
};

AlternatePortWindow::AlternatePortWindow(PortWindow* port)
    : ui::Window(43, 5, 35, 9, "Alternate Port", ui::kBorder | ui::kRestoreButton), port_(port) {
  Add<ui::StaticText>(2, 1, 12, "         IRQ");
  Add<ui::StaticText>(2, 2, 12, "Base Address");
  Add<ui::StaticText>(22, 2, 5, "(Hex)");
  irq_ = Add<ui::IntegerField>(16, 1, 6, 0, 15);
  irq_->SetValue(port->altIrq);
  base_ = Add<ui::InputLine>(16, 2, 6, 4, ui::kUpperCase);
  base_->SetText(Hex(port->altBase));
  irq_->onLeave = [this] {
    base_->SetText(Hex(AlternateAddressFor(static_cast<int>(irq_->Value()))));
    return true;
  };
  base_->onLeave = [this] {
    if (AlternateAddressValid(base_->Text())) return true;
    ShowNotice(30, "Invalid Address", "You have entered an invalid", "port address to use.");
    return false;
  };
  // Hands the values to PortWindow only; they are lost if that window is cancelled.
  Add<ui::Button>(6, 4, 8, "~Ok", [this] {
    port_->altBase = AlternateAddressValue(base_->Text());
    port_->altIrq = static_cast<int>(irq_->Value());
    Close();
  });
  auto* cancel = Add<ui::Button>(21, 4, 10, "~Cancel", [this] {
    port_->ChooseCom1();
    Close();
  });
  // Lets the user cancel while the address field holds something its leave check would refuse.
  cancel->SetSkipsLeaveCheck(true);
  SetDefaultControl(irq_);
}

}  // namespace

uint16_t AlternateAddressFor(int irq) {
  switch (irq) {
    case 2:
      return 0x2E8;
    case 4:
      return 0x2F8;
    case 5:
      return 0x3E8;
    default:
      return 0x3F8;
  }
}

bool AlternateAddressValid(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  }
  // The cap comes before the narrowing to 32 bits. With a 64-bit long, "1000003E8" would otherwise
  // shrink to 3E8 and pass; capped to FFFF it lies above the accepted range.
  return PortAddressValid(
      static_cast<uint32_t>(std::min(strtoul(text.c_str(), nullptr, 16), 0xFFFFUL)));
}

// Builds the value digit by digit: "3E8" goes 3, then 3 * 16 + 14 = 62, then 62 * 16 + 8 = 1000.
// Empty text gives 0, and only the low 16 bits of a longer number are kept.
uint16_t AlternateAddressValue(const std::string& text) {
  unsigned value = 0;
  for (char c : text) {
    if (!isxdigit(static_cast<unsigned char>(c))) continue;
    value =
        value * 16 + static_cast<unsigned>(isdigit(static_cast<unsigned char>(c))
                                               ? c - '0'
                                               : toupper(static_cast<unsigned char>(c)) - 'A' + 10);
  }
  return static_cast<uint16_t>(value);
}

void PortWindowOpen() {
  WindowRegistryOpen<PortWindow>(kPortSlot, SlotTaken::BringForward);
}
