// The program's main menu ("Vantrel(tm) Main Menu", slot 8).
#pragma once

// Builds the main menu, stores it in slot 8 and shows it. When it is destroyed it opens
// what its pressed button chose (phone book or local login, configuration, or nothing).
void MainMenuWindowOpen();
