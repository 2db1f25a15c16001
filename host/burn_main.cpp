// textburn-burn: the `burn` command as a program of its own, which `textburn burn` runs.
#include <string>
#include <vector>

#include "host/commands.h"

int main(int argc, char** argv) {
  return textburn::host::RunBurn(std::vector<std::string>(argv + 1, argv + argc));
}
