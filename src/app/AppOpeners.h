// The application fills the openers table with the windows of every subsystem, and
// subscribes what hears news for as long as the program runs (the host menus' work files).
#pragma once

// Installs the real openers and those subscriptions, afresh (start-up; the tests' reset
// does the same).
void OpenersInstall();
