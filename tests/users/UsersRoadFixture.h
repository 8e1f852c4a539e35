// The users' windows against the simulated host: logged in as the demo user, the host
// main menu in front; each test may give the host a board of its own (changes to it
// stay with the test).
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>

#include "hostlink/RoadFixture.h"
#include "hostsim/BbsData.h"

class UsersRoad : public RoadTest {
 protected:
  // A copy of the demo board whose user changes start empty.
  static std::shared_ptr<hostsim::BbsData> Board() {
    auto data = std::make_shared<hostsim::BbsData>(*hostsim::BbsDataShared());
    data->changes = std::make_shared<hostsim::BbsChanges>();
    return data;
  }
  static hostsim::BbsUser& DemoUser(hostsim::BbsData& data) { return data.users.front(); }

  void Start(std::shared_ptr<hostsim::BbsData> data = nullptr, const std::string& faults = "") {
    hostsim::HostSimLine::Options o;
    std::string why;
    ASSERT_TRUE(hostsim::MisbehaviourParse(faults, &o.faults, &why)) << why;
    o.data = data ? data : Board();
    board = o.data;
    options = o;
    Call(o);
    ToHostMainMenu();
  }
  // A menu item of the host main menu, and what it opens shown.
  void Pick(char menu, char item) {
    Choose(menu, item);
    screen->Run();
  }
  // The front window has done its talk with the host (the busy pointer is off).
  bool Settled(int slot) {
    return RunUntil([&] { return Slot(slot) && !ui::Windows().Busy(); });
  }
  bool AtMainPrompt() {
    return RunUntil([&] { return host->Prompt() == kMainPrompt && !ui::Windows().Busy(); });
  }
  // Where `text` is on the screen, relative to the window's corner ("col,row").
  std::string At(const ui::Window* w, const std::string& text) {
    int col = 0, row = 0;
    if (!w || !screen->Find(text, &col, &row)) return "(not shown)";
    return std::to_string(col - w->Col()) + "," + std::to_string(row - w->Row());
  }
  void ClickOn(const std::string& text, int offset = 0) {
    int col = 0, row = 0;
    ASSERT_TRUE(screen->Find(text, &col, &row)) << text;
    screen->Click(col + offset, row);
    screen->Run();
  }

  std::shared_ptr<const hostsim::BbsData> board;
  hostsim::HostSimLine::Options options;
};
