// A small check for the Windows tests, run under wine: for each path, what
// Windows says of the file there ("hidden" or "visible", then its short 8.3
// name, or "-" where the drive gives it none), a line each; with --hide
// first, the paths are made hidden instead. Status 1 when a path is not
// there.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  const bool hide = argc > 1 && std::wstring(argv[1]) == L"--hide";
  int status = 0;
  for (int i = hide ? 2 : 1; i < argc; ++i) {
    const DWORD attributes = GetFileAttributesW(argv[i]);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      std::fwprintf(stderr, L"file_facts: %ls: not there\n", argv[i]);
      status = 1;
      continue;
    }
    if (hide) {
      if (!SetFileAttributesW(argv[i], attributes | FILE_ATTRIBUTE_HIDDEN)) status = 1;
      continue;
    }
    wchar_t shortPath[MAX_PATH];
    const DWORD n = GetShortPathNameW(argv[i], shortPath, MAX_PATH);
    std::wstring shortName = n > 0 && n < MAX_PATH ? std::wstring(shortPath, n) : L"";
    shortName = shortName.substr(shortName.find_last_of(L"\\/") + 1);
    const std::wstring full(argv[i]);
    const std::wstring name = full.substr(full.find_last_of(L"\\/") + 1);
    std::wprintf(L"%ls %ls\n", (attributes & FILE_ATTRIBUTE_HIDDEN) != 0 ? L"hidden" : L"visible",
                 shortName.empty() || shortName == name ? L"-" : shortName.c_str());
  }
  return status;
}
