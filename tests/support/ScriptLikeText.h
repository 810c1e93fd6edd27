#pragma once
// Script-like text for benchmarks: repeated words with varying numbers, which LZ4 packs about
// 3:1 and deflate about 4:1. The same size always gives the same bytes.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<uint8_t> ScriptLikeText(std::size_t size) {
    std::mt19937 rng(42);
    const char* words[] = {"local ", "function ", "return ", "end\n", "self.", "value", " = ", "{ ", "} ", "nil "};
    std::string s;
    while (s.size() < size) {
        s += words[rng() % 10];
        if (rng() % 4 == 0) s += std::to_string(rng() % 100000);
    }
    s.resize(size);
    return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace testsupport
