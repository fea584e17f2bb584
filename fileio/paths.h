// Splitting a path into its folder and its last name, as the file layer and
// the messages need them.
#pragma once

#include <string>

namespace koredit {

// The last name of path: "WEAP.DB" of "games/kor/WEAP.DB".
std::string BaseName(const std::string& path);
// The folder of path: "." for a bare name, "/" for a name in the root.
std::string DirName(const std::string& path);

}  // namespace koredit
