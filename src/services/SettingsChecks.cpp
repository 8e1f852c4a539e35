/*
 * Checks port settings and directories, singly and for a whole configuration, where the first
 * failing check gives its name to the caller.
 */
#include "services/SettingsChecks.h"

#include <algorithm>
#include <cstring>

#include "platform/dos/Dos.h"
#include "services/Configuration.h"

bool PortSpeedValid(uint32_t speed) {
  return std::find(std::begin(kPortSpeeds), std::end(kPortSpeeds), speed) != std::end(kPortSpeeds);
}

bool PortNumberValid(uint16_t number) {
  return number >= 1 && number <= 5;
}

bool PortAddressValid(uint32_t base) {
  return base >= 1 && base < 0xFFF;
}

bool PortIrqValid(uint32_t irq) {
  return irq <= 15;
}

// Adds the closing slash to the caller's text even when the result is false. "/tmp" becomes
// "/tmp/" and is looked up as "/tmp"; an empty text becomes "/", which is looked up as it is.
bool CheckPathText(std::string* text) {
  if (text->empty() || text->back() != '/') *text += '/';
  std::string dir = *text;
  if (dir.size() > 1) dir.pop_back();
  return vt::DosIsDirectory(dir.c_str());
}

namespace {

// Stored as the window stores it: terminated within its field, ending in "/", existing.
template <size_t N>
bool DirectoryValid(const char (&field)[N]) {
  // Without a terminator the copy below would read past the field.
  if (memchr(field, '\0', N) == nullptr) return false;
  std::string text = field;
  std::string checked = text;
  // A field lacking its closing slash comes back changed and so fails, even if the directory
  // exists.
  return CheckPathText(&checked) && checked == text;
}

}  // namespace

// The name pointer may be null, and its string is left alone when all is valid.
bool ConfigurationValid(const Configuration& c, std::string* what) {
  struct Check {
    bool ok;
    const char* name;
  } const checks[] = {
      {PortNumberValid(c.portNumber), "port"},
      {PortAddressValid(c.portBase), "port address"},
      {PortIrqValid(c.portIrq), "interrupt line"},
      {PortSpeedValid(c.portSpeed), "speed"},
      {c.portDataBits == 7 || c.portDataBits == 8, "data bits"},
      {DirectoryValid(c.programDir), "Vantrel directory"},
      {DirectoryValid(c.downloadDir), "download directory"},
      {DirectoryValid(c.uploadDir), "upload directory"},
      {DirectoryValid(c.workDir), "work directory"},
      {DirectoryValid(c.iconDir), "icon directory"},
  };
  for (const Check& check : checks) {
    if (check.ok) continue;
    if (what) *what = check.name;
    return false;
  }
  return true;
}
