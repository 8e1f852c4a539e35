// "Write User Setting(s)" against the simulated host: the host's questions and the
// settings record, the refusals and failures, and a new password that reaches the host,
// the phone book and the next login.
#include <sys/stat.h>

#include <cstring>

#include "phonebook/PhoneBook.h"
#include "serial/Trace.h"
#include "support/TempDir.h"
#include "users/UsersRoadFixture.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr int kEntry = 3;

class SettingsRoad : public UsersRoad {
 protected:
  // The phone book holds the entry of this call with the password the login uses.
  void SetUp() override {
    UsersRoad::SetUp();
    PhoneBook book{};
    EntrySetDefaults(book.entries[kEntry]);
    CopyField(book.entries[kEntry].bbsName, sizeof book.entries[kEntry].bbsName, "Demo");
    CopyField(book.entries[kEntry].userName, sizeof book.entries[kEntry].userName, "DEMO USER");
    CopyField(book.entries[kEntry].password, sizeof book.entries[kEntry].password, "DEMO");
    ASSERT_TRUE(PhoneBookSave(book, "work/"));
    HostSession.entryIndex = kEntry;
  }
  ui::Window* Open() {
    Pick('O', 'W');
    EXPECT_TRUE(Settled(kUserSettingsSlot));
    return Slot(kUserSettingsSlot);
  }
  // The field below a label, by the label's place: its text, or "(read-only)".
  std::string Field(const std::string& label) {
    int col = 0, row = 0;
    if (!screen->Find(label, &col, &row)) return "(no label)";
    return screen->Text({col + 2, row + 1, 31, 1});
  }
  static std::string StoredPassword() {
    PhoneBook book;
    PhoneBookLoad(book, "work/");
    return book.entries[kEntry].password;
  }
  size_t Count(const std::string& line) {
    const auto lines = host->Lines();
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
  }
};

TEST_F(SettingsRoad, TheQuestionsAndTheSettingsComeFromTheHost) {
  Start();
  ui::Window* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Place(w), "5,2 40x23");  // row 5 would leave the screen's 25 rows
  EXPECT_EQ(w->HelpTopic(), 34);
  EXPECT_EQ(At(w, "New Password (Blank for No Change):"), "2,2");
  EXPECT_EQ(At(w, "City:"), "2,5");
  EXPECT_EQ(At(w, "Business or data phone number:"), "2,8");
  EXPECT_EQ(At(w, "Home or voice phone number:"), "2,11");
  EXPECT_EQ(At(w, "Comment:"), "2,14");
  EXPECT_EQ(At(w, "Editing User Settings"), "10,17");
  EXPECT_THAT(Field("City:"), HasSubstr("Demotown"));
  EXPECT_THAT(Field("Business or data phone number:"), HasSubstr("555-0100"));
  EXPECT_THAT(Field("Home or voice phone number:"), HasSubstr("555-0199"));
  EXPECT_THAT(Field("Comment:"), HasSubstr("Trying out Vantrel"));
  // The security exchange, each wording asked for, the host back at its main prompt.
  EXPECT_EQ(Count("W"), 1u);
  EXPECT_THAT(host->Requests(), testing::IsSupersetOf({"265;t", "113;t", "114;t", "2;t", "3t"}));
  EXPECT_EQ(host->Prompt(), kMainPrompt);
  EXPECT_EQ(TempDir::ReadBytes("work/WRPROMPT.$$$").size(), 324u);

  // Opened again in the same call: the labels from the work file, no security exchange.
  screen->Alt('C');
  screen->Run();
  const size_t requests = host->Requests().size();
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Count("W"), 1u);
  EXPECT_THAT(host->Requests().size(), requests + 1);  // the settings record only
  EXPECT_TRUE(screen->Find("Home or voice phone number:"));
  EXPECT_THAT(Field("City:"), HasSubstr("Demotown"));
}

TEST_F(SettingsRoad, ANewPasswordReachesTheHostThePhoneBookAndTheNextLogin) {
  auto data = Board();
  Start(data);
  ASSERT_NE(Open(), nullptr);
  screen->Type("zqxjw");
  screen->Run();
  EXPECT_FALSE(screen->Find("ZQXJW"));  // the field shows stars
  EXPECT_TRUE(screen->Find("*****"));
  ASSERT_TRUE(TraceOpen("trace.txt"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kUserSettingsSlot) && host->Prompt() == kMainPrompt; }));
  TraceClose();
  // "W", the password, the CR after it, then each answer as it stood.
  std::vector<std::string> lines = host->Lines();
  const auto last = std::find(lines.rbegin(), lines.rend(), "W").base() - 1;
  EXPECT_THAT(
      std::vector<std::string>(last, lines.end()),
      ElementsAre("W", "ZQXJW", "", "Demotown", "555-0100", "555-0199", "Trying out Vantrel"));
  EXPECT_EQ(StoredPassword(), "ZQXJW");
  EXPECT_STREQ(HostSession.password, "ZQXJW");
  struct stat st {};
  ASSERT_EQ(stat("VANTREL.DIR", &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const std::string info = TempDir::Read("INFO.$$$");
  ASSERT_GE(info.size(), 65u);
  EXPECT_EQ(std::string(info.c_str() + 52), "ZQXJW");
  // The trace masks it as it masks the login's.
  const std::string trace = TempDir::Read("trace.txt");
  EXPECT_THAT(trace, Not(HasSubstr("ZQXJW")));
  EXPECT_THAT(trace, Not(HasSubstr("5A 51 58 4A 57")));
  EXPECT_THAT(trace, HasSubstr("** ** ** ** **"));

  // The next call logs in with the phone book's password.
  Pick('G', 'H');
  ASSERT_TRUE(RunUntilShown("Hang up successful!"));
  ASSERT_NO_FATAL_FAILURE(HostHangsUpUnreported());
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
  host.reset();
  std::strcpy(HostSession.password, StoredPassword().c_str());
  Call(options);
  ASSERT_NO_FATAL_FAILURE(LogInToMainMenu());
  EXPECT_THAT(host->Lines(), Contains("ZQXJW"));
  EXPECT_THAT(host->Lines(), Not(Contains("DEMO")));
}

TEST_F(SettingsRoad, WithoutAPasswordTheAnswersGoAndTheHostKeepsThem) {
  auto data = Board();
  Start(data);
  ASSERT_NE(Open(), nullptr);
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("Demotown", &col, &row));
  screen->Click(col, row);
  screen->Type("LAKESIDE");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kUserSettingsSlot) && host->Prompt() == kMainPrompt; }))
      << testing::PrintToString(host->Lines());
  std::vector<std::string> lines = host->Lines();
  const auto last = std::find(lines.rbegin(), lines.rend(), "W").base() - 1;
  EXPECT_THAT(std::vector<std::string>(last, lines.end()),
              ElementsAre("W", "", "LAKESIDE", "555-0100", "555-0199", "Trying out Vantrel"));
  EXPECT_EQ(StoredPassword(), "DEMO");
  // The host's record says so the next time.
  ASSERT_NE(Open(), nullptr);
  EXPECT_THAT(Field("City:"), HasSubstr("LAKESIDE"));
}

TEST_F(SettingsRoad, FixedSettingsAreReadOnlyAndOnlyThePasswordGoes) {
  auto data = Board();
  DemoUser(*data).fixedSettings = true;
  Start(data);
  ASSERT_NE(Open(), nullptr);
  EXPECT_THAT(Field("City:"), HasSubstr("Demotown"));
  // The city cannot be typed into: the click leaves the focus in the password field.
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find("Demotown", &col, &row));
  screen->Click(col, row);
  screen->Type("X");
  EXPECT_TRUE(screen->Find("Demotown"));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kUserSettingsSlot) && host->Prompt() == kMainPrompt; }));
  std::vector<std::string> lines = host->Lines();
  const auto last = std::find(lines.rbegin(), lines.rend(), "W").base() - 1;
  EXPECT_THAT(std::vector<std::string>(last, lines.end()), ElementsAre("W", "X", ""));
  EXPECT_EQ(StoredPassword(), "X");
}

TEST_F(SettingsRoad, AQuestionWithoutWordingEndsTheQuestions) {
  auto data = Board();
  data->settingsQuestions[1] = "";
  Start(data);
  ui::Window* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(screen->Find("City:"));
  EXPECT_FALSE(screen->Find("phone number:"));
  EXPECT_FALSE(screen->Find("Comment:"));
  EXPECT_THAT(host->Requests(), Not(Contains("114;t")));
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] { return !Slot(kUserSettingsSlot) && host->Prompt() == kMainPrompt; }));
  std::vector<std::string> lines = host->Lines();
  const auto last = std::find(lines.rbegin(), lines.rend(), "W").base() - 1;
  EXPECT_THAT(std::vector<std::string>(last, lines.end()), ElementsAre("W", "", "Demotown"));
}

// Each failure: its notice, read-only fields, and Ok on the notice closes the window.
struct Failure {
  const char* faults;
  bool lowLevel;
  const char* title;
  const char* line;
};

class SettingsFailure : public SettingsRoad, public ::testing::WithParamInterface<Failure> {};

TEST_P(SettingsFailure, EndsInItsNotice) {
  auto data = Board();
  if (GetParam().lowLevel) DemoUser(*data).security = 10;
  Start(data, GetParam().faults);
  Pick('O', 'W');
  ASSERT_TRUE(RunUntilShown(GetParam().title, 20000));
  EXPECT_TRUE(screen->Find(GetParam().line));
  EXPECT_FALSE(ui::Windows().Busy());
  screen->Alt('O');  // the notice's Ok
  ASSERT_TRUE(RunUntil([&] { return Slot(kUserSettingsSlot) == nullptr; }));
  EXPECT_EQ(StoredPassword(), "DEMO");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFailure,
    ::testing::Values(
        Failure{"", true, "Option Not Available", "Cannot change settings."},
        Failure{"ignoreRequests=3", false, "Time Out Error", "Unable to get user settings."},
        Failure{"settingsBadChecks=4", false, "Invalid Settings", "Unable to get user settings."},
        Failure{"silentAt=command", false, "Time Out Error", "Unable to get user settings."}));

TEST_F(SettingsRoad, TheCarrierLostDuringTheChecksTakesTheWindowAway) {
  Start(nullptr, "dropAt=command");
  Pick('O', 'W');
  ASSERT_NO_FATAL_FAILURE(CarrierLossNoticedOnce());
  EXPECT_EQ(Slot(kUserSettingsSlot), nullptr);
  EXPECT_FALSE(ui::Windows().Busy());
  ASSERT_NO_FATAL_FAILURE(OkToMainMenu());
}

TEST_F(SettingsRoad, ABadRecordIsAskedForAgain) {
  Start(nullptr, "settingsBadChecks=3");
  ASSERT_NE(Open(), nullptr);
  EXPECT_THAT(Field("City:"), HasSubstr("Demotown"));
  const auto requests = host->Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "3t"), 4);
}

}  // namespace
