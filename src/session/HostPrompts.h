// The numbers of the host's prompt frames that the program reacts to, one name each,
// grouped by who handles them. Where a frame carries a text, its comment says what the
// text holds ("text: ...").
#pragma once

#include <cstdint>

#include "services/DistinctIds.h"

// What a frame without digits parses as; also the default of a read that expects none.
constexpr uint16_t kNoPrompt = 0;

// Every window and the engine.
constexpr uint16_t kMorePrompt = 196;     // continue? answered "NS" (or "N") and CR
constexpr uint16_t kMainPrompt = 396;     // the host's main command prompt
constexpr uint16_t kRefusedPrompt = 413;  // text: the command the host refuses
constexpr uint16_t kEnterPrompt = 418;    // answered with a bare CR

// The login.
constexpr uint16_t kTimeLimitPrompt = 4;        // refused: the daily time is used up
constexpr uint16_t kLockedOutPrompt = 6;        // refused: the sysop removed the access
constexpr uint16_t kLoggedOffPrompt = 7;        // after the last wrong password: time to end
constexpr uint16_t kNameInUsePrompt = 10;       // the name is logged in on another node
constexpr uint16_t kReenterNamePrompt = 53;     // after a name the host does not know
constexpr uint16_t kWrongPasswordPrompt = 92;   // the password was wrong
constexpr uint16_t kPasswordPrompt = 148;       // the host asks for the password
constexpr uint16_t kGraphicsPrompt = 149;       // the host asks whether to use graphics
constexpr uint16_t kUnknownNamePrompt = 208;    // text: the name the host does not know
constexpr uint16_t kNamePrompt = 259;           // the host asks for the caller's name
constexpr uint16_t kLoginDonePrompt = 296;      // logged in without news; ends the news too
constexpr uint16_t kLanguagePrompt = 387;       // the host asks for the language
constexpr uint16_t kSecurityLevelPrompt = 457;  // refused: the security level cannot match
constexpr uint16_t kLogoffFirstPrompt = 595;    // on the way out, answered with CR
constexpr uint16_t kLogoffSecondPrompt = 596;   // on the way out, answered with CR
constexpr uint16_t kConfirmPrompt = 598;        // answered "Y" and CR

// Lines of the login news, each shown as a fixed text.
constexpr uint16_t kTimeAdjustedPrompt = 116;  // the time was adjusted to an event
constexpr uint16_t kBulletinsUpdatedPrompt = 137;
constexpr uint16_t kNodeListRulePrompt = 279;
constexpr uint16_t kNodeListHeaderPrompt = 286;
constexpr uint16_t kMainBoardPrompt = 400;
constexpr uint16_t kNewBulletinsPrompt = 501;

// The session: the host's notices, the hang-up, the resynchronisation and the quit.
constexpr uint16_t kTimeWarningPrompt = 76;        // text: the minutes left
constexpr uint16_t kUploadLinePrompt = 161;        // the host asks for an upload's line
constexpr uint16_t kGoodbyePrompt = 166;           // the host's last prompt after "BYE"
constexpr uint16_t kSysopChatPrompt = 175;         // the host left the front-end dialogue
constexpr uint16_t kViewerChatPrompt = 333;        // the same, met by a text viewer
constexpr uint16_t kChatEndPrompt = 219;           // the sysop's chat has ended
constexpr uint16_t kMinutesConnectedPrompt = 192;  // text: the minutes connected
constexpr uint16_t kChatCallerPrompt = 225;        // text: who asks for a chat
constexpr uint16_t kChatNodePrompt = 226;          // text: the asking caller's node
constexpr uint16_t kNoMessagePrompt = 425;         // message reading: no such message
constexpr uint16_t kNewMailPrompt = 566;           // new mail; the conference follows
constexpr uint16_t kMessageNumberPrompt = 584;     // message reading: which number?
constexpr uint16_t kDoorPrompt = 594;              // a door is loading; its name follows
constexpr uint16_t kMessagePrompt = 612;           // the message reader's own prompt

// The host's check of an uploaded file.
constexpr uint16_t kUploadCheckPrompt = 575;   // the host is checking the file
constexpr uint16_t kUploadPassedPrompt = 576;  // the file passed
constexpr uint16_t kUploadFailedPrompt = 577;  // the file failed the check
// Message reading.
constexpr uint16_t kReadRestartPrompt = 18;      // what came is no message: start again
constexpr uint16_t kReadSkipLinePrompt = 78;     // a line follows that is no part of it
constexpr uint16_t kReplySubjectPrompt = 193;    // a reply's subject question
constexpr uint16_t kMessageEndPrompt = 197;      // after a message: the reader's question
constexpr uint16_t kConferenceNamePrompt = 397;  // the conference's name follows on a line

// File directories, bulletins and the host's menus.
constexpr uint16_t kHighestConferencePrompt = 64;   // text: the highest conference number
constexpr uint16_t kUploadsPrivatePrompt = 57;      // the upload directory is not listed
constexpr uint16_t kDirectoryCountPrompt = 223;     // text: the conference's directories
constexpr uint16_t kBulletinCountPrompt = 224;      // text: the conference's bulletins
constexpr uint16_t kNoBulletinsPrompt = 275;        // no bulletins in this conference
constexpr uint16_t kNoDoorsPrompt = 276;            // no doors in this conference
constexpr uint16_t kNoDirectoriesPrompt = 277;      // no file directories in this conference
constexpr uint16_t kNoConferencesPrompt = 278;      // the system has no further conferences
constexpr uint16_t kScanningDirectoryPrompt = 283;  // text: the directory being listed
constexpr uint16_t kDirectoryInvalidPrompt = 292;   // a directory asked for does not exist
constexpr uint16_t kMenuNotFoundPrompt = 326;       // the host cannot find a menu or file
constexpr uint16_t kDirectoryListEndPrompt = 585;   // text: the directories; a listing ended
constexpr uint16_t kBulletinListEndPrompt = 611;    // text: the bulletins; a listing ended

// The users list, the user settings and the script questionnaires.
constexpr uint16_t kUserListHeaderPrompt = 558;  // the list's header line: ours replaces it
constexpr uint16_t kUserListAskPrompt = 559;     // a question within the list: CR
constexpr uint16_t kSettingsOpenPrompt = 273;    // "W": the host lets the settings change
// The four settings questions, in the order the host asks them ("text": their wording
// comes from the host on request).
constexpr uint16_t kSettingsQuestion1Prompt = 265;
constexpr uint16_t kSettingsQuestion2Prompt = 113;
constexpr uint16_t kSettingsQuestion3Prompt = 114;
constexpr uint16_t kSettingsQuestion4Prompt = 2;
constexpr uint16_t kScriptNumberPrompt = 67;       // which script? (the list before it)
constexpr uint16_t kScriptConfirmPrompt = 84;      // fill out this script?
constexpr uint16_t kResponseRequiredPrompt = 117;  // the script's question needs an answer
// Message entry: the host's questions while a message, comment or reply is written.
constexpr uint16_t kCommentConfirmPrompt = 1;     // leave a comment for the sysop?
constexpr uint16_t kGroupConfirmPrompt = 15;      // protect the message with a password?
constexpr uint16_t kMessagePasswordPrompt = 21;   // the message's password
constexpr uint16_t kMessageSecurityPrompt = 194;  // which message security
constexpr uint16_t kRecipientPrompt = 199;        // to whom
constexpr uint16_t kSubjectPrompt = 200;          // the subject
constexpr uint16_t kEchoPrompt = 221;             // send the message to other systems?
constexpr uint16_t kAbortConfirmPrompt = 403;     // the host's editor: abort the message?
constexpr uint16_t kEditorChoicePrompt = 498;     // use the host's full-screen editor?
constexpr uint16_t kEntryEscapePrompt1 = 542;     // answered with ESC: the entry goes on
constexpr uint16_t kEntryEscapePrompt2 = 543;
constexpr uint16_t kEntryEscapePrompt3 = 544;
constexpr uint16_t kUnknownRecipientPrompt = 610;  // no user of that name: re-enter?
// Conferences.
constexpr uint16_t kNotRegisteredPrompt = 74;       // the caller may not join that conference
constexpr uint16_t kInvalidConferencePrompt = 281;  // no conference of that name or number
// Doors and the sysop page.
constexpr uint16_t kDoorMenuLinePrompt = 27;       // a line of the door menu: dropped
constexpr uint16_t kDoorNamePrompt = 69;           // which door? (answered with CR)
constexpr uint16_t kDoorClosedPrompt = 120;        // the door is closed
constexpr uint16_t kDoorUnknownPrompt = 282;       // no door of that name here
constexpr uint16_t kDoorMenuTopPrompt = 287;       // the door menu's header: dropped
constexpr uint16_t kDoorMenuEndPrompt = 288;       // the door menu's footer: dropped
constexpr uint16_t kDoorBadPasswordPrompt = 318;   // the door's password was wrong
constexpr uint16_t kDoorAsksPasswordPrompt = 415;  // the door wants its password
constexpr uint16_t kDoorRefusedPrompt = 419;       // the door is not for this caller
constexpr uint16_t kPageStartedPrompt = 97;        // the sysop is being paged
constexpr uint16_t kSysopAwayPrompt = 128;         // the sysop did not answer the page
constexpr uint16_t kPageCommentPrompt = 571;       // leave a comment instead? ("N")

// Who's online and node chat.
constexpr uint16_t kNodeEmptyPrompt = 56;         // nobody (or nobody free) on that node
constexpr uint16_t kNoNetworkPrompt = 121;        // the system has no internode functions
constexpr uint16_t kChatOpeningPrompt = 122;      // the chat's opening, after 248
constexpr uint16_t kChatAvailablePrompt = 227;    // now available for chat (CR)
constexpr uint16_t kChatUnavailablePrompt = 228;  // now unavailable for chat (CR)
constexpr uint16_t kNodeRefusesPrompt = 229;      // the user on that node refuses
constexpr uint16_t kChatBeginsPrompt = 248;       // the other user has answered
// The user statistics: one field each, the frame before the host's value.
constexpr uint16_t kStatsCallerNumberPrompt = 369;
constexpr uint16_t kStatsLastDateOnPrompt = 371;
constexpr uint16_t kStatsExpireDatePrompt = 372;
constexpr uint16_t kStatsTimesOnPrompt = 373;
constexpr uint16_t kStatsPageLengthPrompt = 374;
constexpr uint16_t kStatsExpertModePrompt = 375;
constexpr uint16_t kStatsSecurityLevelPrompt = 377;
constexpr uint16_t kStatsDownloadsPrompt = 378;
constexpr uint16_t kStatsUploadsPrompt = 379;
constexpr uint16_t kStatsBytesAvailablePrompt = 380;
constexpr uint16_t kStatsLastMessageReadPrompt = 381;
constexpr uint16_t kStatsHighestMessagePrompt = 382;
constexpr uint16_t kStatsActiveMessagesPrompt = 383;
constexpr uint16_t kStatsProtocolPrompt = 384;
// Downloads: the host's download command, its list of flagged files and file passwords.
constexpr uint16_t kDownloadNamePrompt = 61;        // which file? answered with a bare CR
constexpr uint16_t kNotEnoughTimePrompt = 138;      // refused: the file takes longer than is left
constexpr uint16_t kFileNotFoundPrompt = 177;       // refused: no such file
constexpr uint16_t kDownloadStartPrompt = 217;      // the host's sender starts
constexpr uint16_t kWrongFilePasswordPrompt = 315;  // the file password was wrong
constexpr uint16_t kFilePasswordPrompt = 417;       // text: the file that needs a password
constexpr uint16_t kNotEnoughSecurityPrompt = 428;  // refused: the file's level is higher
constexpr uint16_t kStreamingStartPrompt = 496;     // the streaming sender starts
constexpr uint16_t kFlaggedListPrompt = 500;        // download the flagged files?
constexpr uint16_t kFlaggedPrompt = 550;            // a name went on the host's list
constexpr uint16_t kAlreadyFlaggedPrompt = 555;     // refused: the name is on the list

namespace host_prompts_detail {
constexpr int kAll[] = {kMorePrompt,
                        kMainPrompt,
                        kRefusedPrompt,
                        kEnterPrompt,
                        kTimeLimitPrompt,
                        kLockedOutPrompt,
                        kLoggedOffPrompt,
                        kNameInUsePrompt,
                        kReenterNamePrompt,
                        kWrongPasswordPrompt,
                        kPasswordPrompt,
                        kGraphicsPrompt,
                        kUnknownNamePrompt,
                        kNamePrompt,
                        kLoginDonePrompt,
                        kLanguagePrompt,
                        kSecurityLevelPrompt,
                        kLogoffFirstPrompt,
                        kLogoffSecondPrompt,
                        kConfirmPrompt,
                        kTimeAdjustedPrompt,
                        kBulletinsUpdatedPrompt,
                        kNodeListRulePrompt,
                        kNodeListHeaderPrompt,
                        kMainBoardPrompt,
                        kNewBulletinsPrompt,
                        kTimeWarningPrompt,
                        kUploadLinePrompt,
                        kGoodbyePrompt,
                        kSysopChatPrompt,
                        kViewerChatPrompt,
                        kChatEndPrompt,
                        kMinutesConnectedPrompt,
                        kChatCallerPrompt,
                        kChatNodePrompt,
                        kNoMessagePrompt,
                        kNewMailPrompt,
                        kMessageNumberPrompt,
                        kDoorPrompt,
                        kMessagePrompt,
                        kUploadCheckPrompt,
                        kUploadPassedPrompt,
                        kUploadFailedPrompt,
                        kReadRestartPrompt,
                        kReadSkipLinePrompt,
                        kReplySubjectPrompt,
                        kMessageEndPrompt,
                        kConferenceNamePrompt,
                        kHighestConferencePrompt,
                        kUploadsPrivatePrompt,
                        kDirectoryCountPrompt,
                        kBulletinCountPrompt,
                        kNoBulletinsPrompt,
                        kNoDoorsPrompt,
                        kNoDirectoriesPrompt,
                        kNoConferencesPrompt,
                        kScanningDirectoryPrompt,
                        kDirectoryInvalidPrompt,
                        kMenuNotFoundPrompt,
                        kDirectoryListEndPrompt,
                        kBulletinListEndPrompt,
                        kUserListHeaderPrompt,
                        kUserListAskPrompt,
                        kSettingsOpenPrompt,
                        kSettingsQuestion1Prompt,
                        kSettingsQuestion2Prompt,
                        kSettingsQuestion3Prompt,
                        kSettingsQuestion4Prompt,
                        kScriptNumberPrompt,
                        kScriptConfirmPrompt,
                        kResponseRequiredPrompt,
                        kCommentConfirmPrompt,
                        kGroupConfirmPrompt,
                        kMessagePasswordPrompt,
                        kMessageSecurityPrompt,
                        kRecipientPrompt,
                        kSubjectPrompt,
                        kEchoPrompt,
                        kAbortConfirmPrompt,
                        kEditorChoicePrompt,
                        kEntryEscapePrompt1,
                        kEntryEscapePrompt2,
                        kEntryEscapePrompt3,
                        kUnknownRecipientPrompt,
                        kNotRegisteredPrompt,
                        kInvalidConferencePrompt,
                        kDoorMenuLinePrompt,
                        kDoorNamePrompt,
                        kDoorClosedPrompt,
                        kDoorUnknownPrompt,
                        kDoorMenuTopPrompt,
                        kDoorMenuEndPrompt,
                        kDoorBadPasswordPrompt,
                        kDoorAsksPasswordPrompt,
                        kDoorRefusedPrompt,
                        kPageStartedPrompt,
                        kSysopAwayPrompt,
                        kPageCommentPrompt,
                        kNodeEmptyPrompt,
                        kNoNetworkPrompt,
                        kChatOpeningPrompt,
                        kChatAvailablePrompt,
                        kChatUnavailablePrompt,
                        kNodeRefusesPrompt,
                        kChatBeginsPrompt,
                        kStatsCallerNumberPrompt,
                        kStatsLastDateOnPrompt,
                        kStatsExpireDatePrompt,
                        kStatsTimesOnPrompt,
                        kStatsPageLengthPrompt,
                        kStatsExpertModePrompt,
                        kStatsSecurityLevelPrompt,
                        kStatsDownloadsPrompt,
                        kStatsUploadsPrompt,
                        kStatsBytesAvailablePrompt,
                        kStatsLastMessageReadPrompt,
                        kStatsHighestMessagePrompt,
                        kStatsActiveMessagesPrompt,
                        kStatsProtocolPrompt,
                        kDownloadNamePrompt,
                        kNotEnoughTimePrompt,
                        kFileNotFoundPrompt,
                        kDownloadStartPrompt,
                        kWrongFilePasswordPrompt,
                        kFilePasswordPrompt,
                        kNotEnoughSecurityPrompt,
                        kStreamingStartPrompt,
                        kFlaggedListPrompt,
                        kFlaggedPrompt,
                        kAlreadyFlaggedPrompt};
static_assert(IdsDistinct(kAll), "two names for one prompt");
}  // namespace host_prompts_detail
