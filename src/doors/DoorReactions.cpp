/*
 * Turns a host prompt number into an action and a flag saying whether to stop reading, for the
 * door window and the page window. Nothing is sent or drawn here; the only effect is on the
 * caller's flags, which carry an earlier prompt's outcome to the main prompt, where it is settled.
 */
#include "doors/DoorReactions.h"

#include "session/HostPrompts.h"

DoorReaction DoorReact(uint16_t prompt, DoorFlags& flags) {
  switch (prompt) {
    case kDoorNamePrompt:
      return {DoorAction::AnswerCr, false};
    case kDoorMenuLinePrompt:
    case kDoorMenuTopPrompt:
    case kDoorMenuEndPrompt:
      return {DoorAction::Drop, false};
    case kDoorClosedPrompt:
    case kDoorUnknownPrompt:
    case kMenuNotFoundPrompt:
    case kDoorRefusedPrompt:
      flags.unavailable = true;
      // Without this the next main prompt would send the name again instead of showing the
      // refusal.
      flags.openPending = false;
      return {DoorAction::Refused, false};
    case kNoDoorsPrompt:
      return {DoorAction::NoDoors, true};
    case kMainPrompt:
      // closeAfter wins over a pending name: after a refused password both are set, and the result
      // is Close, not SendName.
      if (flags.openPending && !flags.closeAfter) {
        flags.openPending = false;
        return {DoorAction::SendName, false};
      }
      if (flags.closeAfter) return {DoorAction::Close, true};
      if (flags.unavailable) {
        // Cleared so that the refusal shows once; a further main prompt gives Idle.
        flags.unavailable = false;
        return {DoorAction::ShowRefusal, true};
      }
      return {DoorAction::Idle, true};
    case kRefusedPrompt:
      return {DoorAction::Sorry, true};
    case kDoorAsksPasswordPrompt:
      return {DoorAction::AskPassword, true};
    case kDoorPrompt:
      return {DoorAction::Loading, true};
    default:
      return {DoorAction::Unexpected, false};
  }
}

PageReaction PageReact(uint16_t prompt, PageFlags& flags) {
  switch (prompt) {
    case kPageStartedPrompt:
      return {PageAction::Started, false};
    case kSysopAwayPrompt:
      flags.sysopAway = true;
      return {PageAction::Away, false};
    case kSysopChatPrompt:
      return {PageAction::Answered, true};
    case kMainPrompt:
      return {flags.sysopAway ? PageAction::NotAvailable : PageAction::Close, true};
    case kRefusedPrompt:
      return {PageAction::Sorry, true};
    case kPageCommentPrompt:
      return {PageAction::NoComment, false};
    default:
      return {PageAction::Ignore, false};
  }
}
