// The inputs a user hands the kernel as files, each behind one function that takes any bytes: the
// model loader, the performance-data parser, the CSV time-series reader and the EPW weather
// reader. The libFuzzer programs
// (fuzz/fuzz_*.cpp) call them with generated inputs, and the test program tests/fuzz replays every
// input that ever made one crash. Each returns 0; bad input must end in the loader's or parser's
// own error, never in a crash, a hang or an unbounded allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vornax::fuzz {

int loadModel(const std::uint8_t* data, std::size_t size);
int parseDataFile(const std::uint8_t* data, std::size_t size);
int readTimeSeries(const std::uint8_t* data, std::size_t size);
int readWeather(const std::uint8_t* data, std::size_t size);

}  // namespace vornax::fuzz
