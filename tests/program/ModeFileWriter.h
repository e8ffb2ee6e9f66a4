#pragma once
// Another process of the user switching the simulated radio by writing its mode file, and seeing when the
// program under test has read what it wrote: the program reads the file after each change it is told
// of, and inotify tells the test when that read is over.
#include <string>

#include "Deadline.h"

namespace radiolet::test {

class ModeFileWriter {
 public:
  // Watches dir (which must exist) from now on.
  explicit ModeFileWriter(std::string dir);
  ~ModeFileWriter();
  ModeFileWriter(const ModeFileWriter&) = delete;
  ModeFileWriter& operator=(const ModeFileWriter&) = delete;

  // Writes the mode file as a careful writer does: a new file renamed over the old one.
  void write(const std::string& content);
  // True once someone has read the file written last (opened and closed it after the write); false at
  // the deadline. Only the program under test reads it, once for each change it is told of.
  bool waitUntilRead(const Deadline& deadline = Deadline());
  // write, then waitUntilRead; fails the test when the read does not come.
  void writeAndWaitUntilRead(const std::string& content);

 private:
  std::string m_dir;
  int m_inotify = -1;
};

}  // namespace radiolet::test
