// Runs a fuzz target without libFuzzer: random inputs of random lengths, plus every file named on the
// command line. Used as a smoke test in the normal build.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
    int runs = 10000;
    for (int i = 1; i < argc; ++i) {
        std::ifstream f(argv[i], std::ios::binary);
        if (f) {
            std::vector<char> bytes((std::istreambuf_iterator<char>(f)), {});
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        } else {
            runs = std::atoi(argv[i]);
        }
    }
    std::mt19937 rng(12345);
    std::vector<std::uint8_t> buf;
    for (int i = 0; i < runs; ++i) {
        buf.resize(rng() % 2048);
        for (auto& b : buf)
            b = static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng());
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
    }
    return 0;
}
