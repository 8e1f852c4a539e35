// The application fills the openers table with the windows of every subsystem.
#pragma once

// Installs the real openers (start-up; the tests' reset does the same).
void OpenersInstall();
