// Every window's slot in the WindowRegistry: one name and one value a slot, grouped by
// the subsystem that owns the window. A slot holds at most one window at a time.
#pragma once

#include "services/DistinctIds.h"

// Valid slots run from 0 to 99, as they index the WindowRegistry array. The numbers 13, 37, 38,
// 43, 95, 96, 98 and 99 are free for new windows. A new constant must also go into kAll below,
// because the compile-time checks look at that list and not at the constants themselves.
constexpr int WindowRegistrySize = 100;

// The program itself: start-up, main menu and setup.
constexpr int kAboutSlot = 0;
constexpr int kConfigureSlot = 2;
constexpr int kModemSlot = 3;
constexpr int kPortSlot = 4;
constexpr int kDirectorySlot = 5;
constexpr int kErrorSlot = 6;
constexpr int kMainMenuSlot = 8;
constexpr int kNoMouseSlot = 14;
// The values do not run in order within a group (this one is 93 beside 0 to 14), so a range test
// cannot tell which subsystem a slot belongs to.
constexpr int kAlternatePortSlot = 93;

// The phone book.
constexpr int kPhoneBookSlot = 7;

// The host link: login, host main menu and the session-wide notices.
constexpr int kLoginSlot = 1;
constexpr int kResyncSlot = 9;
constexpr int kLoginNewsSlot = 15;
constexpr int kHostMainMenuSlot = 16;
constexpr int kSystemInfoSlot = 17;
constexpr int kHangUpSlot = 18;
constexpr int kNewsCaptureSlot = 19;
constexpr int kNoNewsSlot = 26;
constexpr int kWarningSlot = 39;
constexpr int kCarrierLostSlot = 40;
// Separate from kHangUpSlot and kCarrierLostSlot, so this offer can be registered while one of
// those is open.
constexpr int kNoAnswerSlot = 97;  // our own offer to hang up a silent host
// The capture of the news has its own slot, 19, so closing or replacing the capture window through
// its slot leaves this viewer alone.
constexpr int kNewsViewerSlot = 53;
// The captures with a slot of their own sit at 19, 55, 58 and 62. This number differs from
// CaptureSpec's own default of -1, which is negative and so would open a window unregistered.
constexpr int kCaptureSlotDefault = 56;
constexpr int kSorrySlot = 67;
// The login's notices.
constexpr int kNameInUseSlot = 51;
constexpr int kTooManyPasswordsSlot = 85;
// A different slot from kTooManyPasswordsSlot, so the later notice finds its own slot free even
// while this one is still open.
constexpr int kWrongPasswordSlot = 86;
constexpr int kWrongNameSlot = 87;
constexpr int kTooManyNamesSlot = 88;
// Conferences.
constexpr int kConferenceJoinSlot = 20;
constexpr int kConferenceSelectSlot = 84;
constexpr int kInvalidConferenceSlot = 89;
constexpr int kNotRegisteredSlot = 90;

// Host information: file directories, bulletins, news and the host's menus.
constexpr int kBulletinListingSlot = 10;
// Listing, viewer and capture (10, 11 and 58) each have a number, so one can open without
// SlotTaken coming into play for the others.
constexpr int kBulletinViewerSlot = 11;
constexpr int kFileViewerSlot = 41;
constexpr int kFileDirectoriesSlot = 47;
constexpr int kTextSearchSlot = 48;
constexpr int kLocateSlot = 49;
constexpr int kMenuViewerSlot = 50;
constexpr int kNewsFoundSlot = 54;
constexpr int kFileCaptureSlot = 55;
constexpr int kNewFilesSlot = 57;
constexpr int kBulletinCaptureSlot = 58;
constexpr int kMenuListingSlot = 59;
// Apart from kErrorSlot (6) and kFileErrorSlot (76): an error notice of one subsystem does not
// take the place of another's.
constexpr int kBulletinErrorSlot = 70;
constexpr int kFileErrorSlot = 76;

// Messages.
constexpr int kMessageInfoSlot = 25;
constexpr int kReadMessagesSlot = 21;
constexpr int kMessageNumberSlot = 36;
constexpr int kReadUserNameSlot = 22;
constexpr int kReadTextSearchSlot = 23;
constexpr int kNoMoreMessagesSlot = 24;
constexpr int kQuickScanSlot = 27;
// Message entry: the editor window and the host dialogue's windows.
constexpr int kMessageEnterSlot = 60;
// The dialogue windows need numbers other than the editor's 60. Sharing it, a dialogue opened with
// Replace would close the editor, and one opened with Stack would leave the editor open but no
// longer findable through its slot.
constexpr int kEnterNameSlot = 72;
constexpr int kMessageSubjectSlot = 73;
constexpr int kMessageSecuritySlot = 91;
constexpr int kMessagePasswordSlot = 74;
constexpr int kMessageEchoSlot = 94;
constexpr int kImportTextSlot = 75;
constexpr int kInvalidNameSlot = 78;  // "Ooops!"

// Transfers.
constexpr int kTransferSlot = 28;
constexpr int kFileAllocationSlot = 30;
constexpr int kUploadListSlot = 33;
constexpr int kUploadChoiceSlot = 34;
constexpr int kUploadDescriptionSlot = 35;
constexpr int kSelectProtocolSlot = 92;
constexpr int kDownloadListSlot = 42;
// Not the same slot as kFileAllocationSlot (30), in spite of the similar name; code that closes
// one must not pass the other.
constexpr int kPathAllocationSlot = 29;
constexpr int kFilePasswordSlot = 31;
constexpr int kDownloadRefusalSlot = 32;
constexpr int kDownloadConfirmSlot = 63;
constexpr int kDownloadChoiceSlot = 64;
constexpr int kBatchCheckSlot = 65;

// Users: the users list, the user settings and the script questionnaires.
constexpr int kFindUsersSlot = 12;
constexpr int kUsersViewerSlot = 61;
constexpr int kUsersCaptureSlot = 62;
constexpr int kUserSettingsSlot = 66;
constexpr int kVerifyScriptSlot = 80;
constexpr int kProcessScriptSlot = 81;
constexpr int kScriptSelectionSlot = 83;

// The terminal.
constexpr int kTerminalSlot = 52;
constexpr int kPressOkSlot = 82;

// Doors, the sysop page, node chat, who's online and the statistics.
constexpr int kDoorSlot = 68;
// Three password windows exist side by side in the table: 31 for files, 74 for messages and 79
// here.
constexpr int kDoorPasswordSlot = 79;
constexpr int kPageSlot = 69;
constexpr int kChatMenuSlot = 44;
constexpr int kStatisticsSlot = 45;
constexpr int kWhoViewerSlot = 46;
constexpr int kNodeEntrySlot = 71;
// Chat and its menu (44) are registered independently, so closing the menu's slot does not close
// the chat.
constexpr int kChatSlot = 77;

namespace window_slots_detail {
// clang-format off
constexpr int kAll[] = {kAboutSlot,         kConfigureSlot,      kModemSlot,      kPortSlot,
                        kDirectorySlot,     kErrorSlot,          kMainMenuSlot,   kNoMouseSlot,
                        kAlternatePortSlot, kPhoneBookSlot,      kLoginSlot,      kResyncSlot,
                        kLoginNewsSlot,     kHostMainMenuSlot,   kSystemInfoSlot, kHangUpSlot,
                        kNewsCaptureSlot,   kNoNewsSlot,         kWarningSlot,    kCarrierLostSlot,
                        kNewsViewerSlot,    kCaptureSlotDefault, kSorrySlot,      kMessageInfoSlot,
                        kUploadListSlot,    kDownloadListSlot,   kTerminalSlot,   kPressOkSlot,
                        kNameInUseSlot,     kTooManyPasswordsSlot, kWrongPasswordSlot,
                        kWrongNameSlot,     kTooManyNamesSlot,   kNoAnswerSlot,
                        kBulletinListingSlot, kBulletinViewerSlot, kFileViewerSlot,
                        kFileDirectoriesSlot, kTextSearchSlot, kLocateSlot, kMenuViewerSlot,
                        kNewsFoundSlot,     kFileCaptureSlot,    kNewFilesSlot,
                        kBulletinCaptureSlot, kMenuListingSlot, kBulletinErrorSlot,
                        kFileErrorSlot,     kTransferSlot,       kFileAllocationSlot,
                        kUploadChoiceSlot,  kUploadDescriptionSlot, kSelectProtocolSlot,
                        kFindUsersSlot,     kUsersViewerSlot,    kUsersCaptureSlot,
                        kUserSettingsSlot,  kVerifyScriptSlot,   kProcessScriptSlot,
                        kScriptSelectionSlot,
                        kMessageEnterSlot,  kEnterNameSlot,      kMessageSubjectSlot,
                        kMessageSecuritySlot, kMessagePasswordSlot, kMessageEchoSlot,
                        kImportTextSlot,    kInvalidNameSlot,
                        kConferenceJoinSlot, kConferenceSelectSlot, kInvalidConferenceSlot,
                        kNotRegisteredSlot,
                        kDoorSlot,          kDoorPasswordSlot,   kPageSlot,       kChatMenuSlot,
                        kStatisticsSlot,    kWhoViewerSlot,      kNodeEntrySlot,  kChatSlot,
                        kPathAllocationSlot, kFilePasswordSlot, kDownloadRefusalSlot,
                        kDownloadConfirmSlot, kDownloadChoiceSlot, kBatchCheckSlot,
                        kReadMessagesSlot,  kMessageNumberSlot,  kReadUserNameSlot,
                        kReadTextSearchSlot, kNoMoreMessagesSlot, kQuickScanSlot};
// clang-format on
static_assert(IdsDistinct(kAll), "two windows share a registry slot");
// The lambda runs at compile time, so a bad number stops the build instead of indexing outside the
// registry array at run time.
static_assert(
    [] {
      for (int s : kAll) {
        // 0 and 99 pass, 100 fails. Negative values are refused as well, since WindowRegistryAdd
        // takes a negative slot to mean an unregistered window, which could not be found or closed
        // through the registry.
        if (s < 0 || s >= WindowRegistrySize) return false;
      }
      return true;
    }(),
    "a slot lies outside the registry");
}  // namespace window_slots_detail
