// The program's commands. Each takes the arguments after its name and returns the exit status.
#ifndef TEXTBURN_HOST_COMMANDS_H
#define TEXTBURN_HOST_COMMANDS_H

#include <string>
#include <vector>

namespace textburn::host {

int RunDemo(const std::vector<std::string>& arguments);
int RunImage(const std::vector<std::string>& arguments);
int RunVideo(const std::vector<std::string>& arguments);
// In the textburn-burn program only, which links ffmpeg's libraries.
int RunBurn(const std::vector<std::string>& arguments);

}  // namespace textburn::host

#endif
