// Node chat, who's online and the user statistics: the chat menu (which first checks
// that the host has internode functions), the chat status toggle, the node number entry,
// the two-pane chat window, the "Active Users" listing and "User Statistics".
//
// Bounds: the windows that wait on the host ask it to repeat its prompt every 5 s and
// after a minute of silence stop and offer to hang up; the statistics reading ends after
// 10 s without a byte or at 200 lines, whichever comes first, when prompt 396 never comes.
#pragma once

// The chat menu (slot 44).
void ChatMenuOpen();
// "Active Users": "WHO" captured into "WHO.$$$" (slot 56), then its viewer (slot 46).
void WhoOnlineOpen();
// "User Statistics" (slot 45), read from the host's "V" screen through "STAT.$$$".
void StatisticsOpen();

// "~Toggle Chat Status": "CHAT A" or "CHAT U", shown in the system information window.
void ChatStatusToggle();
// "Node chat" (slot 71): the node number, then the chat window.
void NodeEntryOpen();
// "Node Chat" (slot 77) with the user on `node`.
void ChatWindowOpen(int node);

// Bytes and lines of the statistics reading before it gives up on prompt 396.
constexpr int kStatisticsSilentTicks = 182;  // 10 s
constexpr int kStatisticsMaxLines = 200;
