// A batch upload through the host's menus against the simulated host: the upload list
// filled through "Add Files", the batch sent, a description for each file and the
// host's check of each, one of them failing.
#include <gmock/gmock.h>

#include "hostlink/RoadFixture.h"
#include "hostsim/BbsData.h"
#include "platform/ui/Keys.h"
#include "services/Kinds.h"
#include "transfer/UploadDescription.h"
#include "transfer/UploadList.h"

namespace {

std::string Random(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (char& c : s) {
    seed = seed * 1103515245u + 12345u;
    c = static_cast<char>(seed >> 16);
  }
  return s;
}

class UploadRoad : public RoadTest {
 protected:
  // The demo board, storing what it receives in a folder of the test.
  void Start(const std::string& faults) {
    hostsim::HostSimLine::Options o;
    std::string why;
    ASSERT_TRUE(hostsim::MisbehaviourParse(faults, &o.faults, &why)) << why;
    auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
    mkdir("received", 0755);
    data->uploadFolder = std::filesystem::current_path().string() + "/received";
    o.data = data;
    Call(o);
    ToHostMainMenu();
    Config.transferType = kTransferYmodem;
  }
  void DoubleClickOn(const std::string& text) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->DoubleClick(col + 1, row);
    screen->Run();
  }
  ui::Window* Description() const { return Slot(kUploadDescriptionSlot); }
};

TEST_F(UploadRoad, ABatchOfTwoWithDescriptionsAndAFailedCheck) {
  Start("verifyFail=second.bin");
  const std::string first = Random(3000, 1), second = Random(5000, 2);
  TempDir::Write("first.bin", first);
  TempDir::Write("second.bin", second);

  Choose('F', 'C');
  screen->Run();
  UploadListWindow* list = UploadList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Front(), list);
  for (const char* name : {"second.bin", "first.bin"}) {
    screen->Alt('A');
    screen->Run();
    ASSERT_NE(AddFilesSelector, nullptr);
    DoubleClickOn(name);
  }
  ASSERT_EQ(list->Entries().size(), 2u);
  EXPECT_NE(list->Entries()[0].find("first.bin"), std::string::npos);

  // The host main menu is behind the list: a click on its " Files " brings it forward.
  int col = 0, row = 0;
  ASSERT_TRUE(screen->Find(" Files ", &col, &row));
  screen->Click(col + 1, row);
  screen->Run();
  screen->Type("U");
  screen->Run();
  ASSERT_NE(Slot(kUploadChoiceSlot), nullptr);
  screen->Type("B");
  screen->Run();
  ASSERT_TRUE(RunUntil([&] {
    return Description() && Description()->Title() == "Type a description for FIRST.BIN";
  })) << screen->Text();
  EXPECT_EQ(Front(), Description());
  EXPECT_NE(Slot(kTransferSlot), nullptr);
  EXPECT_TRUE(list->Entries().empty());  // each sent entry left the list
  EXPECT_THAT(host->Lines(), testing::Contains("U DUMMY.FIL Y"));

  screen->Type("Line one");
  screen->Key(ui::key::kEnter);
  screen->Key(ui::key::kEnter);
  screen->Type("Line two");
  screen->Alt('D');
  ASSERT_TRUE(RunUntil([&] {
    return Description() && Description()->Title() == "Type a description for SECOND.BIN";
  }));
  // The second file starts empty and gets its own description.
  EXPECT_THAT(Shown(Description()), testing::Not(testing::HasSubstr("Line two")));
  screen->Type("Second file");
  screen->Alt('D');
  ASSERT_TRUE(RunUntil([&] { return !Description() && !Slot(kTransferSlot); }));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  // The choice stays open below, as the dialog of a single upload does.
  EXPECT_NE(Slot(kUploadChoiceSlot), nullptr);

  const std::vector<hostsim::HostSimUpload> uploads = host->Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  const std::vector<std::string> described = {"Line one", "Line two", "Upload via Vantrel V1.0"};
  EXPECT_EQ(uploads[0].name, "first.bin");
  EXPECT_EQ(uploads[0].description, described);
  EXPECT_TRUE(uploads[0].passed);
  EXPECT_EQ(uploads[1].name, "second.bin");
  EXPECT_EQ(uploads[1].description,
            (std::vector<std::string>{"Second file", "Upload via Vantrel V1.0"}));
  EXPECT_FALSE(uploads[1].passed);
  EXPECT_TRUE(TempDir::Read("received/first.bin") == first);
  EXPECT_TRUE(TempDir::Read("received/second.bin") == second);
}

TEST_F(UploadRoad, ASingleFileFromFileAllocation) {
  Start("");
  const std::string data = Random(20000, 3);
  TempDir::Write("single.bin", data);
  // Without the upload list, " ~Upload files " asks for one name.
  Choose('F', 'U');
  screen->Run();
  ASSERT_NE(Slot(kFileAllocationSlot), nullptr);
  screen->Type("single.bin");
  screen->Alt('O');
  ASSERT_TRUE(RunUntil([&] {
    return Description() && Description()->Title() == "Type a description for SINGLE.BIN";
  }));
  EXPECT_THAT(host->Lines(), testing::Contains("U DUMMY.FIL Y"));
  screen->Type("One file");
  screen->Alt('D');
  ASSERT_TRUE(RunUntil([&] { return !Description() && !Slot(kTransferSlot); }));
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
  EXPECT_NE(Slot(kFileAllocationSlot), nullptr);  // it stays for another file
  const std::vector<hostsim::HostSimUpload> uploads = host->Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].description,
            (std::vector<std::string>{"One file", "Upload via Vantrel V1.0"}));
  EXPECT_TRUE(uploads[0].passed);
  EXPECT_TRUE(TempDir::Read("received/single.bin") == data);
}

// A name the host has already: it refuses the file, and the user is told why.
TEST_F(UploadRoad, AFileTheHostHasAlreadyIsRefusedWithTheReason) {
  Start("");
  TempDir::Write("received/twice.bin", "kept");
  TempDir::Write("twice.bin", Random(3000, 4));
  Choose('F', 'U');
  screen->Run();
  screen->Type("twice.bin");
  screen->Alt('O');
  ASSERT_TRUE(RunUntilShown("Upload refused"));
  EXPECT_TRUE(screen->Find("The host refused twice.bin."));
  EXPECT_TRUE(screen->Find("It may have a file of that name already."));
  EXPECT_EQ(Slot(kTransferSlot), nullptr);
  EXPECT_EQ(TempDir::Read("received/twice.bin"), "kept");
  ASSERT_TRUE(RunUntil([&] { return host->Prompt() == kMainPrompt; }));
}

}  // namespace
