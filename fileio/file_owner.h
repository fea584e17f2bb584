// Who owns a file, as the system itself knows it: a user id on Linux, a
// security identifier (SID) on Windows. The owner of an open file and the
// user koredit runs as compare alike on both systems, so that a rule on
// owners is written once.
#pragma once

#include <string>
#include <utility>

namespace koredit {

class FileOwner {
 public:
  // The user the process runs as: its effective user id on Linux, its
  // token's user on Windows.
  static FileOwner OfProcess();
  // The owner of the open file fd (of a link itself, for a descriptor of a
  // link); throws FileError naming the file by name.
  static FileOwner OfOpenFile(int fd, const std::string& name);

  bool operator==(const FileOwner&) const = default;

  // As a message names it: "uid 65533"; on Windows the account
  // ("HOST\\name") where the system can name it, else the SID.
  std::string Printable() const;
  // Whether this user passes every permission check whatever a file's mode
  // says: root on Linux. On Windows no user does: the read-only attribute
  // holds for every one.
  bool IsSuperuser() const;

 private:
  explicit FileOwner(std::string id) : id_(std::move(id)) {}

  std::string id_;  // the system's own form: the uid in decimal, the SID as a string
};

}  // namespace koredit
