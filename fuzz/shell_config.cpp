// The configuration loader on arbitrary "VANTREL.CFG" contents: any length, any bytes.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "services/Configuration.h"
#include "services/File.h"
#include "services/SettingsChecks.h"

namespace {
bool Quiet(const FileReport&) {
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char pattern[] = "/tmp/vantrel-fuzz-cfg-XXXXXX";
    std::string made = mkdtemp(pattern);
    if (chdir(made.c_str()) != 0) abort();
    FileSetReportPresenter(&Quiet);
    return made;
  }();
  FILE* f = fopen("VANTREL.CFG", "wb");
  if (f == nullptr) return 0;
  fwrite(data, 1, size, f);
  fclose(f);
  memset(&Config, 0, sizeof Config);
  // An existing, readable file is either read or kept aside as damaged, never absent.
  const ConfigStatus status = ConfigLoad();
  if (status == ConfigStatus::Absent) abort();
  // Whatever was read or put in its place is a set of settings the windows accept.
  if (!ConfigurationValid(Config, nullptr)) abort();
  // Every text field comes back terminated inside its width.
  if (strnlen(Config.programDir, sizeof Config.programDir) >= sizeof Config.programDir) abort();
  if (strnlen(Config.defaultBaudText, 7) >= 7) abort();
  if (status == ConfigStatus::Present && memcmp(&Config, data, 12) != 0) abort();
  if (status == ConfigStatus::Damaged) {
    if (access("VANTREL.CFG", F_OK) == 0) abort();
    if (remove("VANTREL.CFG.damaged") != 0) abort();
  }
  return 0;
}
