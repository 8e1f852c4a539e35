// The listing viewer's cost per key: paging a listing end to end with PageDown (and the
// redraw each key causes), for a 64 KiB and a 4 MiB listing. The per-page time should not
// grow with the listing's length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/ui/Keys.h"
#include "platform/ui/TestScreen.h"
#include "services/ListingViewer.h"
#include "support/ProgramReset.h"

namespace {

std::string Listing(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    text += "\x1b[1;33mFILE" + std::to_string(i) +
            ".ZIP\x1b[0m   12345  01-02-95  A file of the demonstration board, number " +
            std::to_string(i) + "\r\n";
  }
  return text;
}

void PageThrough(benchmark::State& state) {
  ProgramReset(TestTime::Stepped);
  auto screen = std::make_unique<ui::TestScreen>(80, 25);
  ListingViewerSpec spec;
  spec.slot = kFileViewerSlot;
  spec.title = "File Directory";
  spec.text = Listing(static_cast<size_t>(state.range(0)));
  ListingViewerWindow* w = ListingViewerOpen(std::move(spec));
  screen->Run();
  const int rows = w->View()->ScrollTotal();
  const int page = w->View()->ScrollVisible();
  long pages = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    screen->Key(ui::key::kCtrlHome);
    screen->Run();
    for (int top = 0; top + page < rows; top += page) {
      screen->Key(ui::key::kPageDown);
      screen->Run();
      ++pages;
    }
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["per_page_us"] = pages > 0 ? spent.count() / static_cast<double>(pages) : 0;
  screen.reset();
  ProgramRestore();
}

}  // namespace

BENCHMARK(PageThrough)->Arg(64 << 10)->Arg(4 << 20)->Unit(benchmark::kMillisecond);
