// Checks the house style's braces and member names (HouseRules.h) in every C++ source of the tree that a
// build compiles, and in the tree's headers they include, one translation unit per core at a time.
// Prints each finding once, sorted, and exits 1 if there is any (a file that cannot be parsed is one).
// Usage: style_check BUILD_DIR ROOT [-j JOBS] AREA...

#include <clang/Basic/Diagnostic.h>
#include <clang/Tooling/ArgumentsAdjusters.h>
#include <clang/Tooling/JSONCompilationDatabase.h>
#include <clang/Tooling/Tooling.h>
#include <llvm/ADT/SmallString.h>
#include <llvm/Support/VirtualFileSystem.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "HouseRules.h"

namespace {

// What every translation unit found, once each (a header's findings come from each file including it).
class Findings {
 public:
  void add(const std::string& line) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_lines.insert(line);
  }
  const std::set<std::string>& lines() const { return m_lines; }

 private:
  std::mutex m_lock;
  std::set<std::string> m_lines;
};

// The compiler's errors are findings too: a file the check could not parse would otherwise pass unseen.
class ErrorsAsFindings : public clang::DiagnosticConsumer {
 public:
  explicit ErrorsAsFindings(Findings& findings) : m_findings(findings) {}

  void HandleDiagnostic(clang::DiagnosticsEngine::Level level, const clang::Diagnostic& info) override {
    DiagnosticConsumer::HandleDiagnostic(level, info);
    if (level < clang::DiagnosticsEngine::Error) {
      return;
    }
    llvm::SmallString<256> text;
    info.FormatDiagnostic(text);
    std::string where = "(no file)";
    if (info.hasSourceManager() && info.getLocation().isValid()) {
      where = house::place(info.getSourceManager(), info.getLocation());
    }
    m_findings.add(where + ": error: " + text.str().str());
  }

 private:
  Findings& m_findings;
};

class RulesFactory : public clang::tooling::FrontendActionFactory {
 public:
  RulesFactory(const house::TreeAreas& areas, Findings& findings) : m_areas(areas), m_findings(findings) {}
  std::unique_ptr<clang::FrontendAction> create() override {
    return house::newRulesAction(m_areas, [this](const std::string& line) { m_findings.add(line); });
  }

 private:
  const house::TreeAreas& m_areas;
  Findings& m_findings;
};

int usage() {
  std::cerr << "usage: style_check BUILD_DIR ROOT [-j JOBS] AREA...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() < 3) {
    return usage();
  }
  const std::string build = arguments[0];
  const std::string root = arguments[1];
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> areas;
  for (size_t i = 2; i < arguments.size(); ++i) {
    if (arguments[i] == "-j" && i + 1 < arguments.size()) {
      jobs = std::max(1, std::atoi(arguments[++i].c_str()));
    } else {
      areas.push_back(arguments[i]);
    }
  }
  if (areas.empty()) {
    return usage();
  }

  std::string error;
  const auto database = clang::tooling::JSONCompilationDatabase::loadFromFile(
      build + "/compile_commands.json", error, clang::tooling::JSONCommandLineSyntax::AutoDetect);
  if (!database) {
    std::cerr << "style_check: " << error << "\n";
    return 2;
  }
  const house::TreeAreas tree(root, areas);
  // Each file once, though the database lists one built into two targets twice. A test pulls in
  // GoogleTest and much of the tree: those go first, so no long one is left to run alone at the end.
  std::vector<std::string> files;
  for (const std::string& file : database->getAllFiles()) {
    if (llvm::StringRef(file).endswith(".cpp") && tree.kind(file) != house::TreeAreas::Kind::Foreign) {
      files.push_back(file);
    }
  }
  std::stable_partition(files.begin(), files.end(),
                        [&](const std::string& file) { return tree.kind(file) == house::TreeAreas::Kind::Tests; });
  if (files.empty()) {
    std::cerr << "style_check: no C++ file of " << root << " in " << build << "/compile_commands.json\n";
    return 2;
  }

  Findings findings;
  RulesFactory factory(tree, findings);
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned i = 0; i < std::min<size_t>(jobs, files.size()); ++i) {
    workers.emplace_back([&] {
      for (size_t at = next++; at < files.size(); at = next++) {
        // A file system of its own for each tool: each sets its own working folder.
        clang::tooling::ClangTool tool(*database, {files[at]}, std::make_shared<clang::PCHContainerOperations>(),
                                       llvm::vfs::createPhysicalFileSystem());
        // The build's warnings are the build's business; only errors are reported here.
        tool.appendArgumentsAdjuster(
            clang::tooling::getInsertArgumentAdjuster("-Wno-everything", clang::tooling::ArgumentInsertPosition::END));
        ErrorsAsFindings errors(findings);
        tool.setDiagnosticConsumer(&errors);
        if (tool.run(&factory) != 0 && errors.getNumErrors() == 0) {
          findings.add(files[at] + ": error: could not be checked");
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }

  for (const std::string& line : findings.lines()) {
    std::cout << line << "\n";
  }
  if (!findings.lines().empty()) {
    return 1;
  }
  std::cout << "style_check: " << files.size() << " files and the tree's headers they include keep the house style\n";
  return 0;
}
