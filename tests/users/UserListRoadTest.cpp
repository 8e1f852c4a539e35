// "Find User(s)", the "User Listing" capture and the "Users List" viewer.
#include "support/TempDir.h"
#include "users/UsersRoadFixture.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char kHeader[] =
    "       User name                  City                 Last Date\r\n";

TEST_F(UsersRoad, AllUsersThenASearchThatReplacesTheList) {
  Start();
  Pick('O', 'U');
  ui::Window* find = Slot(kFindUsersSlot);
  ASSERT_NE(find, nullptr) << screen->Text();
  EXPECT_EQ(Place(find), "5,5 67x10");
  EXPECT_EQ(find->HelpTopic(), 32);
  EXPECT_EQ(At(find, "Enter text to scan for (ENTER alone finds all registered users)"), "2,2");
  // Ok with the text empty: every registered user.
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kUsersViewerSlot) != nullptr; }));
  EXPECT_THAT(host->Lines(), Contains("USERS "));
  EXPECT_EQ(Slot(kUsersCaptureSlot), nullptr);
  EXPECT_EQ(Place(Slot(kUsersViewerSlot)), "0,0 80x25");
  EXPECT_EQ(Slot(kUsersViewerSlot)->Title(), "Users List");
  std::string listing = TempDir::Read("work/USERS.$$$");
  // Our header first: the line ends that echo the command and the CR that answered the
  // host's question are no rows of the listing.
  EXPECT_EQ(listing.find(kHeader), 0u) << listing;
  EXPECT_THAT(listing,
              HasSubstr("    1  DEMO USER                  Demotown             12-01-94\r\n"));
  EXPECT_THAT(listing, HasSubstr("JOHN SMITH"));
  EXPECT_THAT(listing, HasSubstr("DOOR GAMER"));
  EXPECT_THAT(listing, Not(HasSubstr("\x01")));  // no frame, no question left in it
  EXPECT_TRUE(screen->Find("Springfield"));
  ASSERT_TRUE(AtMainPrompt());

  // A second search while the first list is still shown replaces it.
  ui::Windows().BringToFront(find);
  screen->Run();
  screen->Click(find->Col() + 1 + 21, find->Row() + 1 + 3);  // the text field
  screen->Type("smith");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] {
    return Slot(kUsersViewerSlot) && Slot(kUsersCaptureSlot) == nullptr &&
           TempDir::Read("work/USERS.$$$").find("DEMO USER") == std::string::npos;
  })) << testing::PrintToString(host->Lines())
      << screen->Text();
  EXPECT_THAT(host->Lines(), Contains("USERS SMITH"));
  listing = TempDir::Read("work/USERS.$$$");
  EXPECT_EQ(listing.find_first_not_of("\r\n"), listing.find(kHeader)) << listing;
  EXPECT_THAT(listing, HasSubstr("JOHN SMITH"));
  EXPECT_TRUE(screen->Find("JOHN SMITH"));
  EXPECT_FALSE(screen->Find("DEMO USER"));
  ASSERT_TRUE(AtMainPrompt());

  // Closing the viewer leaves the search window; closing that removes the listing.
  ui::Windows().Close(Slot(kUsersViewerSlot));
  screen->Run();
  EXPECT_NE(Slot(kFindUsersSlot), nullptr);
  EXPECT_TRUE(TempDir::Exists("work/USERS.$$$"));
  screen->Alt('C');
  screen->Run();
  EXPECT_EQ(Slot(kFindUsersSlot), nullptr);
  EXPECT_FALSE(TempDir::Exists("work/USERS.$$$"));
}

TEST_F(UsersRoad, AHostThatStopsSendingEndsTheListAfterAMinute) {
  Start(nullptr, "silentAt=command");
  Pick('O', 'U');
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return Slot(kUsersViewerSlot) != nullptr; }, 30000));
  EXPECT_THAT(TempDir::Read("work/USERS.$$$"), HasSubstr("The host stopped sending"));
  EXPECT_EQ(Slot(kUsersCaptureSlot), nullptr);
}

}  // namespace

namespace {

// The host refuses the listing (413): "Sorry!" and the capture ends. The line goes while
// it comes: the carrier-lost notice, once, and the capture waits without a viewer.
struct ListingEnd {
  const char* faults;
  const char* title;
  bool captureStays;
};

class UsersListingEnd : public UsersRoad, public ::testing::WithParamInterface<ListingEnd> {};

TEST_P(UsersListingEnd, IsShownOnce) {
  const ListingEnd& c = GetParam();
  Start(nullptr, c.faults);
  Pick('O', 'U');
  screen->Alt('O');
  const auto shown = [&] {
    int n = 0;
    for (const auto& w : ui::Windows().Windows()) n += w->Title() == c.title;
    return n;
  };
  ASSERT_TRUE(RunUntil([&] { return shown() > 0 && !ui::Windows().Busy(); }));
  screen->RunTicks(30);
  EXPECT_EQ(shown(), 1);
  EXPECT_EQ(Slot(kUsersCaptureSlot) != nullptr, c.captureStays);
  if (c.captureStays) {
    EXPECT_EQ(Slot(kUsersViewerSlot), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, UsersListingEnd,
                         ::testing::Values(ListingEnd{"unexpectedPrompt=413,unexpectedAt=command",
                                                      "Sorry!", false},
                                           ListingEnd{"dropAt=command", "NOTICE!", true}));

}  // namespace
