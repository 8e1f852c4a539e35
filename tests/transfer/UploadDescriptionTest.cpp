// The upload description window against a host played by the test: the exact bytes of a
// description, the host's check of the file, the next file's question, and the ways the
// wait for the host ends.
#include <algorithm>

#include "UploadFixture.h"
#include "platform/ui/Keys.h"
#include "session/HostLink.h"
#include "transfer/TransferWindow.h"
#include "transfer/UploadDescription.h"

namespace {

const std::string kClosing = std::string(256, '\b') + "Upload via Vantrel V1.0\r\r";

std::string Frame(int n, const std::string& text = "") {
  return "\x01TXT" + std::to_string(n) + (text.empty() ? "" : "\x03" + text) + "\x02";
}

size_t Count(const std::string& all, const std::string& what) {
  size_t n = 0;
  for (size_t at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
  return n;
}

class UploadDescriptionTest : public UploadTest {
 protected:
  void SetUp() override {
    UploadTest::SetUp();
  }
  // The host echoes what is typed (backspaces aside) and answers the nth closing line
  // with answers[n].
  void PlayHost(std::vector<std::string> answers) {
    host->Start([answers, answered = size_t(0)](const std::string& all, size_t fresh) mutable {
      std::string reply;
      for (char c : all.substr(all.size() - fresh)) {
        if (c != '\b') reply += c;
      }
      const size_t closed = Count(all, "V1.0\r\r");
      if (closed > answered && closed <= answers.size()) reply += answers[closed - 1];
      answered = closed;
      return reply;
    });
  }
  // The transfer that just ended, and the host's question about its first file.
  ui::Window* Open(const std::string& title) {
    transfer = TransferWindowOpen("Upload", nullptr);
    described.clear();
    UploadDescriptionOpen(true, title, [this](const std::string& file, const std::string& text) {
      described.emplace_back(file, text);
    });
    screen->Run();
    return WindowRegistry[kUploadDescriptionSlot];
  }
  bool RunUntil(const std::function<bool()>& cond, int ticks = 400) {
    for (int i = 0; i < ticks && !cond(); ++i) screen->RunTicks(1);
    return cond();
  }

  ui::Window* transfer = nullptr;
  std::vector<std::pair<std::string, std::string>> described;  // file, text
};

TEST(UploadDescriptionBytes, EveryLineEndsInOneCrAndNoLineIsEmpty) {
  const struct {
    const char* text;
    const char* sent;
  } cases[] = {
      {"Line one\r\n\r\nLine two", "Line one\rLine two\r"},
      {"one", "one\r"},
      {"", ""},
      {"\r\n\r\nfirst", "first\r"},
      {"last\r\n", "last\r"},
      {"a\r\n\r\n\r\n", "a\r"},
      {"pasted\nlines\n\nhere", "pasted\rlines\rhere\r"},
      {"\n\r", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UploadDescriptionBytes(c.text), c.sent);
  }
}

TEST_F(UploadDescriptionTest, DescriptionsGoOutExactlyAndTheHostsCheckIsFollowed) {
  PlayHost({Frame(575) + Frame(577), Frame(575) + Frame(576) + Frame(396)});
  ui::Window* w = Open("FIRST.BIN");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title(), "Type a description for FIRST.BIN");
  EXPECT_EQ(w->Bounds().col, 10);
  EXPECT_EQ(w->Bounds().row, 3);
  EXPECT_EQ(w->Bounds().width, 60);
  EXPECT_EQ(w->Bounds().height, 18);
  // The focus is in the text: two lines with an empty one between them.
  screen->Type("Line one");
  screen->Key(ui::key::kEnter);
  screen->Key(ui::key::kEnter);
  screen->Type("Line two");
  screen->Alt('D');
  screen->Run();
  ASSERT_TRUE(RunUntil([&] { return screen->Find("File Failed Verification!"); }));
  EXPECT_NE(host->Received().find("Line one\rLine two\r" + kClosing), std::string::npos);
  ASSERT_EQ(described.size(), 1u);
  EXPECT_EQ(described[0], std::make_pair(std::string("FIRST.BIN"), std::string("Line one\r\n\r\nLine two")));

  // The host asks to go on and to press Enter, then for the next file's description.
  const size_t before = host->Received().size();
  pair.far->Write(Frame(196) + Frame(418) + Frame(161, "SECOND.BIN\x07"));
  ASSERT_TRUE(RunUntil([&] { return w->Title() == "Type a description for SECOND.BIN"; }));
  EXPECT_FALSE(screen->Find("File Failed Verification!"));
  const std::string answers = std::string(256, '\b') + "NS\r\r";
  EXPECT_TRUE(Eventually([&] { return host->Received().size() >= before + answers.size(); }));
  EXPECT_EQ(host->Received().substr(before), answers);
  EXPECT_EQ(WindowRegistry[kUploadDescriptionSlot], w);
  // The second file starts empty: the first file's text is not sent for it.
  EXPECT_EQ(Shown(w).find("Line two"), std::string::npos);
  screen->Type("The second file");
  screen->Alt('D');
  screen->Run();
  ASSERT_TRUE(RunUntil([&] { return WindowRegistry[kUploadDescriptionSlot] == nullptr; }));
  EXPECT_EQ(Count(host->Received(), "Line one\rLine two\r" + kClosing), 1u);
  EXPECT_EQ(Count(host->Received(), "The second file\r" + kClosing), 1u);
  ASSERT_EQ(described.size(), 2u);
  EXPECT_EQ(described[1], std::make_pair(std::string("SECOND.BIN"), std::string("The second file")));
  EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
  host->Stop();
}

TEST_F(UploadDescriptionTest, TheHostsTextIsCutToTheTitlesRoom) {
  ui::Window* w = Open(" AB\x1b[2J" + std::string(45, 'M'));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title(), "Type a description for AB [2J" + std::string(21, 'M'));
  EXPECT_EQ(w->Title().find('\x1b'), std::string::npos);
}

TEST_F(UploadDescriptionTest, TheWaitForTheHostIsBoundedAndCanBeLeft) {
  const struct {
    const char* how;
    const char* shown;  // what the screen says once the windows have gone
  } cases[] = {{"silence", "The host has not answered for two minutes."},
               {"cancel", nullptr},
               {"carrier", "Carrier has been lost!!"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    host = std::make_unique<PlayedHost>(pair.far);
    pair.far->SetDcd(true);
    PlayHost({});
    ui::Window* w = Open("A LONG CHECK");
    ASSERT_NE(w, nullptr);
    screen->Type("text");
    screen->Alt('D');
    screen->Run();
    // Waiting: the text is read-only and the way out shows; time goes on without answer.
    EXPECT_NE(Shown(w).find("Cancel"), std::string::npos);
    screen->Type("more");
    screen->RunTicks(kUploadAnswerTicks - 40);
    EXPECT_EQ(WindowRegistry[kUploadDescriptionSlot], w);
    ASSERT_EQ(described.size(), 1u);
    EXPECT_EQ(described[0].second, "text");
    if (std::string(c.how) == "cancel") screen->Alt('C');
    if (std::string(c.how) == "carrier") pair.far->SetDcd(false);
    ASSERT_TRUE(RunUntil([&] { return WindowRegistry[kUploadDescriptionSlot] == nullptr; }, 80));
    EXPECT_EQ(WindowRegistry[kTransferSlot], nullptr);
    if (c.shown) {
      EXPECT_TRUE(screen->Find(c.shown));
    }
    host->Stop();
    WindowRegistryCloseAll();
    ui::Windows().CloseAll();
    screen->Run();
    HostWaitSessionDone();
  }
}

}  // namespace
