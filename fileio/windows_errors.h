// What the Windows file calls' error codes mean as POSIX error numbers, and
// the words of the POSIX error numbers the Windows runtime does not name as
// Linux does. Plain tables of numbers, built on every system.
#pragma once

#include <cstdint>

namespace koredit {

// The error number a Windows error code (GetLastError) stands for; EIO for
// one the file layer does not expect.
int ErrnoOfWindowsError(std::uint32_t code);

// The words Linux says for errorNumber ("Disk quota exceeded"), or nullptr
// for one not in the table.
const char* LinuxErrorWords(int errorNumber);

}  // namespace koredit
