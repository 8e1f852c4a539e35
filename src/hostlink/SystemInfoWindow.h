// "System Information" (slot 17): the session's system, user, conference, message
// counts, time left and chat status, filled from the host's status and time-left replies.
#pragma once

#include <string>

#include "platform/ui/Window.h"

namespace ui {
class InputLine;
class StaticText;
}  // namespace ui

class SystemInfoWindow : public ui::Window {
 public:
  SystemInfoWindow();
  // Display only: the keyboard stays with the window in front before (the host main
  // menu beside it once both are open).
  void OnActivated(bool first) override;
  bool HandleEvent(const ui::Event& ev) override;
  void OnScreenResized(const ui::ScreenMetrics& before, const ui::ScreenMetrics& after) override;
  // The time left counted down from the host's last word, and the time online.
  void ShowClocks();

  void SetStatus(const std::string& conference, const std::string& number,
                 const std::string& fromYou, const std::string& forYou, const std::string& found);
  void SetTimeLeft(const std::string& minutes, const std::string& seconds);
  void SetChatStatus(const std::string& status);
  // The texts shown, for the windows that read them (and tests).
  std::string Conference() const;
  std::string ConferenceNumberText() const;
  std::string Minutes() const;
  std::string Seconds() const;
  std::string Online() const;

 private:
  ui::InputLine* conference_;
  ui::InputLine* number_;
  ui::InputLine* forYou_;
  ui::InputLine* fromYou_;
  ui::InputLine* found_;
  ui::InputLine* minutes_;
  ui::InputLine* seconds_;
  ui::InputLine* chat_;
  ui::StaticText* online_;
};

// Fill the system information window (nullptr: the one in its registry slot, if open).
void HostQueryStatus(SystemInfoWindow* window);
void HostQueryTimeLeft(SystemInfoWindow* window);
// Shows "Getting system information.", learns the count, creates "SYSINFO.$$$".
void HostQueryConferenceCount();
