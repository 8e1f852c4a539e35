// "Enter message": a message written in the local editor while the program walks the
// host's own entry dialogue in the background (recipient, subject, security, password,
// echo), then sends the text through the upload of the host's line editor and saves it.
#pragma once

#include "services/Kinds.h"

// The three starts (MessageEntryMode): a new message (the host's "E"), a comment to the
// sysop ("C"), and a reply, for which the reader has typed "RE" and met the host's
// subject question; it knows the From and Subj of the message it answers.

// Opens the window (slot kMessageEnterSlot) in a mode and starts the host's dialogue.
// replyFrom and replySubject (may be nullptr) count only for a reply. A reply's window,
// when it closes with the carrier up, posts kReplyEndedEvent to the window in
// kMessageInfoSlot, which then reads on.
void MessageEnterOpen(MessageEntryMode mode, const char* replyFrom, const char* replySubject);
