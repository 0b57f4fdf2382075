// The vornax command: runs plant models and answers steam, air and data questions.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"vornax: steam plant and HVAC simulation"};
  CLI11_PARSE(app, argc, argv);
  return 0;
}
