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
constexpr uint16_t kMinutesConnectedPrompt = 192;  // text: the minutes connected
constexpr uint16_t kChatCallerPrompt = 225;        // text: who asks for a chat
constexpr uint16_t kChatNodePrompt = 226;          // text: the asking caller's node
constexpr uint16_t kNoMessagePrompt = 425;         // message reading: no such message
constexpr uint16_t kNewMailPrompt = 566;           // new mail; the conference follows
constexpr uint16_t kMessageNumberPrompt = 584;     // message reading: which number?
constexpr uint16_t kDoorPrompt = 594;              // a door is loading; its name follows
constexpr uint16_t kMessagePrompt = 612;           // the message reader's own prompt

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
                        kMinutesConnectedPrompt,
                        kChatCallerPrompt,
                        kChatNodePrompt,
                        kNoMessagePrompt,
                        kNewMailPrompt,
                        kMessageNumberPrompt,
                        kDoorPrompt,
                        kMessagePrompt,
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
