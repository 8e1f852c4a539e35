// The "Information" window of an upload list entry: where the file is, its size and its
// time stamp, with "~Delete" to take it off the list.
#include <ctime>

#include "platform/dos/Dos.h"
#include "services/Globals.h"
#include "services/HostNotice.h"
#include "services/ProgramEvents.h"
#include "services/WindowRegistry.h"
#include "transfer/UploadList.h"

namespace {

// Indexed by month less one; UploadDateText checks the range before it looks here.
constexpr const char* kMonths[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};

class UploadInformationWindow : public ui::Window {
 public:
  // Everything shown is worked out here from the entry's text and the find data; the window keeps
  // no fields of its own, so a later change to the file does not show in it.
  UploadInformationWindow(const std::string& entry, const vt::DosFindData& found)
      : Window(0, CentreRow - 4, ScreenColumns, 9, "Information", ui::kBorder | ui::kSystemButton) {
    // The split keeps the slash with the directory: "/data/a.txt" gives "/data/" and "a.txt". An
    // entry without a slash is all name, with an empty path.
    const size_t slash = entry.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : entry.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    const std::string size = UploadSizeText(found.size);
    std::tm stamp{};
    const std::time_t modified = static_cast<std::time_t>(found.modified);
    // The stamp is shown in local time. tm_year counts from 1900 and tm_mon from 0, hence the +
    // 1900 and + 1 below: 126 and 0 become January 2026.
    localtime_r(&modified, &stamp);
    const struct {
      int row;
      const char* label;
      int width;
      std::string value;
    } rows[] = {
        {1, "Path      :", 53, directory},
        {2, "Filename  :", 13, name},
        {3, "File size :", 13, size},
        {4, "File date :", 20,
         UploadDateText(stamp.tm_year + 1900, stamp.tm_mon + 1, stamp.tm_mday)},
        {5, "File time :", 20, UploadTimeText(stamp.tm_hour, stamp.tm_min, stamp.tm_sec)},
    };
    for (const auto& r : rows) {
      Add<ui::StaticText>(1, r.row, 11, r.label);
      Add<ui::StaticText>(13, r.row, r.width, r.value);
    }
    // One blank after the figure, which starts at column 13: "1,234" fills columns 13 to 17, so
    // the word starts at 14 + 5 = 19.
    Add<ui::StaticText>(14 + static_cast<int>(size.size()), 3, 5, "bytes");
    Add<ui::Button>(50, 3, 8, "~Delete", [this] {
      // The list takes the entry off once this window is gone.
      if (ui::Window* list = WindowRegistry[kUploadListSlot]) {
        ui::Events().Post(kUploadDeleteEvent, list, ui::QueueEnd::Tail);
      }
      Close();
    });
    auto* close = Add<ui::Button>(50, 5, 8, "~Close", [this] { Close(); });
    SetDefaultControl(close);
  }
};

}  // namespace

std::string UploadSizeText(int64_t bytes) {
  std::string digits = std::to_string(bytes < 0 ? 0 : bytes);
  // Works from the right, so an inserted comma does not shift the places still to come: "1234567"
  // takes one at 4, then at 1, giving "1,234,567". Stopping at 0 keeps "123" from starting with a
  // comma.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
  return digits;
}

std::string UploadDateText(int year, int month, int day) {
  const char* name = month >= 1 && month <= 12 ? kMonths[month - 1] : "?";
  return std::string(name) + " " + std::to_string(day) + ", " + std::to_string(year);
}

std::string UploadTimeText(int hour, int minute, int second) {
  char text[16];
  // Hours 0 and 12 both show as 12, and 13 shows as 1; AM or PM comes from the full hour below.
  const int shown = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(text, sizeof text, "%d:%02d:%02d %s", shown, minute, second,
                hour < 12 ? "AM" : "PM");
  return text;
}

// The notice stands only while the disk is asked and is closed on both outcomes. The first match
// is enough, so the search is closed at once; `found` is read only after a successful find.
void UploadInformationOpen(const std::string& entry) {
  ui::Window* wait = HostPopupOpen(CentreColumn - 20, CentreRow - 1, 40, 3, "Please wait...");
  vt::DosFindData found;
  const bool there = vt::DosFindFirst(entry.c_str(), vt::DosAttrArchive, &found) == 0;
  if (there) vt::DosFindClose(&found);
  HostPopupClose(wait);
  if (!there) return;
  ui::Windows().Open<UploadInformationWindow>(entry, found);
}
