// The windows of message reading as they open each other.
#pragma once

#include <functional>

struct ReadSelection;

// "Message Information": opens and captures the first message of the read command just
// typed (its carriage return still to come).
void MessageInfoOpen();
// "No more messages!" over the reader.
void NoMoreMessagesOpen();
// The quick scan of the read command just typed: captures the headers, then shows them.
void QuickScanOpen();

// The dialogs of "Read Messages", editing its selection; each calls `done` with whether
// it ended with "~Ok" (only while "Read Messages" is open).
void ReadNumberOpen(ReadSelection* selection, std::function<void(bool ok)> done);
void ReadUserNameOpen(ReadSelection* selection, std::function<void(bool ok)> done);
void ReadTextSearchOpen(ReadSelection* selection, std::function<void(bool ok)> done);
