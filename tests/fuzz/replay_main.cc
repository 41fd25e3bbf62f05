// Without libFuzzer, a fuzz target replays the files of its seed corpus:
// each is one input, and the run fails when one of them stops it.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // Gathered before the first input: a target may change the current folder.
  std::vector<fs::path> files;
  for (int a = 1; a < argc; ++a) {
    const fs::path given = fs::absolute(argv[a]);
    if (fs::is_directory(given)) {
      for (const auto& e : fs::directory_iterator(given))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(given);
    }
  }
  int inputs = 0;
  {
    for (const fs::path& f : files) {
      std::ifstream in(f, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++inputs;
    }
  }
  std::printf("%d inputs replayed\n", inputs);
  return inputs > 0 ? 0 : 1;
}
