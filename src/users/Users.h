// The users' windows that the host main menu opens (through the openers table).
#pragma once

// "Find User(s)": a search text, the host's user list captured into "USERS.$$$" and
// shown in "Users List".
void UsersListOpen();
// "Write User Setting(s)": the new password and the four settings the host keeps.
void UserSettingsOpen();
// "Script Selection": the host's questionnaires, one chosen, verified and filled out.
void ScriptSelectionOpen();
