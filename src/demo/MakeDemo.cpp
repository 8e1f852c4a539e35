// vantrel-make-demo DIR [NUMBER]: prepares a folder in which the program dials the
// simulated host at once: a configuration on the virtual modem and a phone book whose
// entry DEMO dials the built-in number DEMO (or NUMBER, e.g. a host:port the benchmarks
// serve) with the demo user's name and password.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "phonebook/PhoneBook.h"
#include "services/Configuration.h"

namespace {

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  CopyField(field, N, text.c_str());
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "vantrel-make-demo: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return Fail("usage: vantrel-make-demo DIR [NUMBER]");
  std::string dir = argv[1];
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return Fail("cannot create " + dir);
  if (chdir(dir.c_str()) != 0) return Fail("cannot enter " + dir);
  char here[4096];
  if (!getcwd(here, sizeof here)) return Fail("cannot read the current folder");
  std::string folder = std::string(here) + "/";
  if (folder.size() >= sizeof Config.workDir) return Fail("folder name too long: " + folder);

  ConfigDefaults();
  Put(Config.programDir, folder);
  Put(Config.downloadDir, folder);
  Put(Config.uploadDir, folder);
  Put(Config.workDir, folder);
  std::string icons = std::string(VANTREL_DATA_DIR) + "/icons/";
  Put(Config.iconDir, icons.size() < sizeof Config.iconDir ? icons : folder);
  if (!ConfigSave()) return Fail("cannot write VANTREL.CFG");

  PhoneBook book{};
  PhoneBookEntry& demo = book.entries[0];
  EntrySetDefaults(demo);
  Put(demo.bbsName, "Vantrel Demo BBS");
  PhoneBookEntrySetNumber(demo, argc == 3 ? argv[2] : "DEMO");  // long addresses whole
  Put(demo.userName, "DEMO USER");
  Put(demo.password, "DEMO");
  Put(demo.iconTitle, "DEMO");
  book.slots[0].used = true;
  if (!PhoneBookSave(book, folder.c_str())) return Fail("cannot write the phone book");
  std::printf("demo folder ready: %s\n", here);
  return 0;
}
