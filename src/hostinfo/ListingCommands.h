// The host commands of the file and bulletin dialogues, built from what the user typed,
// and the checks of the typed entries. Pure: tested as tables.
#pragma once

#include <string>

// What a directory or bulletin entry gives.
enum class EntryVerdict {
  Ok,          // `command` holds the host command
  Invalid,     // nothing usable typed ("Invalid Directory!" / "Invalid Bulletin!")
  OutOfRange,  // a number above the count ("Error in input")
};
struct EntryResult {
  EntryVerdict verdict;
  std::string command;
};

// Which entry rule applies: directories need a letter or digit, bulletins only
// something other than blanks.
enum class EntryKind { Directories, Bulletins };

// The command for an entry: prefix ("F ", "Z MODEM ", "B "...) then "A NS" when the
// entry holds an A anywhere, else the entry (its first D taken out) and " NS". Every
// number in it must be at most `count` (no check when count is negative).
EntryResult EntryCommand(EntryKind kind, const std::string& prefix, const std::string& typed,
                         int count);

// The prefix of the text search ("Z ") and locate ("L ") dialogs: the letter, a blank
// and the text from its first letter or digit; empty when the text has none.
std::string SearchPrefix(char letter, const std::string& typed);
// The new-files date field's check when it is left: digits and S (either case) only.
bool NewFilesDateValid(const std::string& typed);
// The new-files prefix: "N " and the date, "S" when the text holds a capital S; empty
// when the text has no letter or digit.
std::string NewFilesPrefix(const std::string& typed);

// The count shown in a prompt line "... (1-%d): ": the number after "1-"; -1 when none.
int PromptLineCount(const std::string& promptLine);

// A menu pick added to an entry field: after a blank unless the field is empty, an "A"
// in the field taken out first.
std::string EntryWithPick(const std::string& field, const std::string& pick);
