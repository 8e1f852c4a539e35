// What the windows of message entry share: the editor window's fields that the host's
// dialogue fills, the dialogue's windows, and the host steps (each bounded: a silent
// host gives the step's default after HostReadPrompt's repeat requests).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ui {
class TextEditor;
}

// Fields of the editor window shown as display-only fields of 26 cells.
constexpr size_t kEntryFieldLength = 25;

// The editor window's To field (and whether the message goes to ALL), its Subject.
void EnterMessageSetTo(const std::string& name, bool toAll);
void EnterMessageSetSubject(const std::string& subject);
bool EnterMessageToAll();
// The editor window's text area (nullptr when the window is not open).
ui::TextEditor* EnterMessageEditor();
// Closes the dialogue's windows; EntryCloseAll the editor window too.
void EntryDialogsClose();
void EntryCloseAll();

// The dialogue's windows (MessageEnterAddress.cpp, MessageEnterSecurity.cpp).
void EnterNameOpen();  // types "E" and polls for the host's recipient question
void MessageSubjectOpen(const std::string& subject);
void MessageSecurityOpen();
void MessagePasswordOpen(bool forReading);
void MessageEchoOpen();
void InvalidNameOpen();  // "Ooops!"
// "Import text" for the editor window's "~Load Text File".
void ImportTextOpen();

// Host steps (MessageEnterHost.cpp).
// Types the command with its echo checked, then the carriage return.
void EntryType(const char* command);
// n carriage returns, then waits until they have left.
void EntrySendCrs(int n);
void EntrySendEsc();
// The answer to the editor-choice question: "N" and two carriage returns, the second
// ending the host's own text entry at once.
void EntrySkipHostEditor();
// Answers a prompt that leads into the host's own editor: the editor-choice question
// (EntrySkipHostEditor) or an escape prompt (ESC; 543 only where `all`). False for
// any other prompt.
bool EntryPassHostEditor(uint16_t number, bool all = false);
// Reads prompts until one of `ends`; a silent host, or kAwaitPrompts other prompts,
// gives `defaultPrompt`.
constexpr int kAwaitPrompts = 8;
uint16_t EntryAwaitPrompt(std::initializer_list<uint16_t> ends, uint16_t defaultPrompt);
// The comment's start: "C" and the host's questions up to its own editor. Returns the
// prompt that ended it (kEditorChoicePrompt, an escape prompt, kRefusedPrompt or
// kMainPrompt).
uint16_t EntryStartComment();
// Whether the host's editor waits at its command prompt (at most three tries of 3 s).
bool EntryEditorReady();
// Uploads the text with the tag line and saves it; false when the host's editor did not
// come back to its command prompt.
bool EntrySendText(const std::string& text, bool reply);
// Abandons the message in the host's editor.
void EntryAbandonText(bool reply);
