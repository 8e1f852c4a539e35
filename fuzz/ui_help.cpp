// The help file parser and the help window's text layout on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/ui/Help.h"
#include "platform/ui/TextArea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::HelpSystem help;
  help.Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  for (int topic = 0; topic < 64; ++topic) {
    const ui::HelpTopic* t = help.Find(topic);
    if (!t) continue;
    ui::TextArea area(0, 0, 56, 12, 65535, true);
    area.SetText(t->text);
    area.ScrollTo(area.ScrollTotal());
  }
  return 0;
}
