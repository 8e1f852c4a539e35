// Reading messages: "Read Messages" (the selection), "Message Information" (the reader)
// and the quick scan of headers. The host main menu opens the first through the openers.
#pragma once

// "Read Messages" (or brings it forward).
void MessageReadOpen();
