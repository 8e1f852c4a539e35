// What the door and page windows do on each of the host's prompts, by their flags.
#include <gtest/gtest.h>

#include "doors/DoorReactions.h"

namespace {

// The reaction functions are called directly, without a host or a window, and their results
// compared with tables. A door row gives the prompt and the flags before, then the expected
// action, done value and flags after, because DoorReact changes the flags it is handed. The page
// test adds a short sequence on one set of flags, since there an earlier prompt alters the answer
// to a later one.
struct DoorCase {
  uint16_t prompt;
  DoorFlags before;
  DoorAction action;
  bool done;
  DoorFlags after;
};

TEST(DoorReactions, EachPromptByTheWindowsFlags) {
  const DoorFlags none{};
  // Filled by position, so reordering the members of DoorFlags would change what these rows mean
  // without a compile error.
  const DoorFlags pending{true, false, false};
  const DoorFlags pendingClose{true, true, false};
  const DoorFlags refused{false, false, true};
  const DoorFlags closeRefused{false, true, true};
  // Rows can be chained by hand: 396 with pending sends the name and leaves none, and 396 with
  // none is Idle and done, so a second main prompt does not send the name again.
  const DoorCase cases[] = {
      {69, none, DoorAction::AnswerCr, false, none},
      {27, pending, DoorAction::Drop, false, pending},
      {288, none, DoorAction::Drop, false, none},
      // Every refusal brings the host back and cancels the pending name.
      {120, pending, DoorAction::Refused, false, refused},
      {282, pending, DoorAction::Refused, false, refused},
      {326, none, DoorAction::Refused, false, refused},
      {419, pending, DoorAction::Refused, false, refused},
      {276, pending, DoorAction::NoDoors, true, pending},
      // The main prompt: the name goes once; closing wins over the refusal notice.
      {396, pending, DoorAction::SendName, false, none},
      {396, pendingClose, DoorAction::Close, true, pendingClose},
      {396, closeRefused, DoorAction::Close, true, closeRefused},
      {396, refused, DoorAction::ShowRefusal, true, none},
      {396, none, DoorAction::Idle, true, none},
      {413, pending, DoorAction::Sorry, true, pending},
      {415, none, DoorAction::AskPassword, true, none},
      {594, none, DoorAction::Loading, true, none},
      {777, pending, DoorAction::Unexpected, false, pending},
  };
  for (const DoorCase& c : cases) {
    SCOPED_TRACE(c.prompt);
    // A copy for each row, so no row depends on the one before it.
    DoorFlags flags = c.before;
    const DoorReaction r = DoorReact(c.prompt, flags);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.done, c.done);
    EXPECT_EQ(flags.openPending, c.after.openPending);
    EXPECT_EQ(flags.closeAfter, c.after.closeAfter);
    EXPECT_EQ(flags.unavailable, c.after.unavailable);
  }
}

TEST(DoorReactions, ThePagesEndDependsOnWhetherTheSysopWasAway) {
  struct Case {
    uint16_t prompt;
    PageAction action;
    bool done;
  };
  const Case cases[] = {
      {97, PageAction::Started, false}, {175, PageAction::Answered, true},
      {413, PageAction::Sorry, true},   {571, PageAction::NoComment, false},
      {42, PageAction::Ignore, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    // Fresh flags each time; otherwise a prompt that leaves a mark could change the result of the
    // next row.
    PageFlags flags;
    const PageReaction r = PageReact(c.prompt, flags);
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.done, c.done);
  }
  // One set of flags for three calls, in this order: 396 closes at first, 128 reports the sysop
  // away, and the same 396 then answers NotAvailable.
  PageFlags flags;
  EXPECT_EQ(PageReact(396, flags).action, PageAction::Close);
  EXPECT_EQ(PageReact(128, flags).action, PageAction::Away);
  const PageReaction end = PageReact(396, flags);
  EXPECT_EQ(end.action, PageAction::NotAvailable);
  EXPECT_TRUE(end.done);
}

}  // namespace
