// What the dialer shows the user for a network call: the question about a host key the
// program has not seen ("Unknown Host Key", with "Accept" and "Cancel"), and the notice
// of a call the host refused. The dial waits in the line layer for the answer.
#pragma once

// Opens the question when a dial asks one and none is open, closes it when the dial
// has given up, and shows each notice of a refused call. Called at each dialer poll.
void DialerServeLineQuestions();
