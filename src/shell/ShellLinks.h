// The windows of other subsystems that the shell opens, reached through one table so
// that the start-up tests can see which window was asked for (and with what).
#pragma once

struct ShellLinkTable {
  void (*phoneBookOpen)(const char* dialArgument);
  void (*loginOpen)(bool localMode);
  void (*resyncOpen)();
  void (*setBusyPointer)(bool busy);
};

// Filled with the real openers; tests may replace entries.
extern ShellLinkTable ShellLinks;
