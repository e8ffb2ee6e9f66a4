#pragma once
// The two rules of the house style that clang-format cannot see, as the root's and tests/'s .clang-tidy
// state them: a body in braces after every if, else, for and while (and do), and private and protected
// data members named m_name (protected ones in tests/ exempt: a GoogleTest fixture's members are what
// its tests use by name). Checked on the code of the tree's own files only: a function body in any
// other header (the C++ library, GoogleTest, GLib) is not even parsed, which is most of the time a full
// compile of a test would take.

#include <clang/Frontend/FrontendAction.h>

#include <functional>
#include <string>
#include <vector>

namespace house {

// Which tree a path belongs to: ROOT/AREA/... for each AREA given; anything else (a build folder
// inside ROOT included) is not the tree's.
class TreeAreas {
 public:
  TreeAreas(std::string root, std::vector<std::string> areas);
  enum class Kind { Foreign, Product, Tests };
  Kind kind(const std::string& path) const;

 private:
  std::string m_root;
  std::vector<std::string> m_areas;
};

// One finding: "path:line:column: warning: what" (or error, when the file cannot be read).
using Report = std::function<void(const std::string& line)>;

// "path:line:column" of a location, the path as the file system names it (no "dir/../"), so a header
// reached from two folders is one place. A location inside a macro is where the macro was used.
std::string place(const clang::SourceManager& sources, clang::SourceLocation location);

// The frontend action that checks one translation unit and reports each break of the rules.
std::unique_ptr<clang::FrontendAction> newRulesAction(const TreeAreas& areas, Report report);

}  // namespace house
