// The conference windows the host main menu opens: joining a conference by name or
// number (with the host's conference menu as a pick list) or abandoning the current one,
// and "Select Conferences", which reads the host's conference records one by one.
//
// Bounds where the host keeps the carrier but stops answering: the join asks a silent
// host to repeat its prompt every 5 s, four times, then stops waiting (its buttons work
// again); the selection waits for the main prompt after its "Q" through the prompt
// reader's four repeat requests, and each record request tries four times for 5 s.
#pragma once

#include <string>

// " ~Join a conference " (abandon false) or " ~Abandon conference " (true): the join
// window (slot 20), started at once. A second open brings the open one forward.
void ConferenceJoinOpen(bool abandon);
// " ~Select conferences ": "Select Conferences" (slot 84), which starts at once.
void ConferenceSelectOpen();

// The record of conference `number` (its 43 bytes from the reply's byte 1 on), asked up
// to four times; false when no reply arrived whole with a good check.
bool HostQueryConference(long number, std::string* record);

// Reads prompts until the host's main prompt (the prompt reader answers 196 and 418 and
// asks a silent host four times); false when the host gave none or sent 16 other
// frames first.
bool ConferenceAwaitMainPrompt();
