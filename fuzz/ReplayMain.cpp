// Replays a fuzz target's corpus without libFuzzer, so every seed input runs as an
// ordinary test in every build (and under the sanitizers in the sanitizer build).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

static void RunOne(const std::vector<uint8_t>& bytes) {
  // libFuzzer never passes a null pointer, even for an empty input.
  static const uint8_t kEmpty[1] = {0};
  LLVMFuzzerTestOneInput(bytes.empty() ? kEmpty : bytes.data(), bytes.size());
}

int main(int argc, char** argv) {
  // Inputs that every parser must survive, whatever its corpus holds.
  RunOne({});
  RunOne(std::vector<uint8_t>(1, 0));
  RunOne(std::vector<uint8_t>(4096, 0xFF));
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    std::filesystem::path root(argv[i]);
    if (!std::filesystem::exists(root)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      RunOne(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
      ++files;
    }
  }
  std::printf("replayed %d corpus files\n", files);
  return 0;
}
