#include "HouseRules.h"

#include <clang/AST/ASTConsumer.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/Frontend/CompilerInstance.h>

#include <unordered_map>

namespace house {

using namespace clang;

TreeAreas::TreeAreas(std::string root, std::vector<std::string> areas)
    : m_root(std::move(root)), m_areas(std::move(areas)) {
  if (m_root.empty() || m_root.back() != '/') {
    m_root += '/';
  }
}

TreeAreas::Kind TreeAreas::kind(const std::string& path) const {
  if (path.compare(0, m_root.size(), m_root) != 0) {
    return Kind::Foreign;
  }
  for (const std::string& area : m_areas) {
    const size_t at = m_root.size();
    if (path.compare(at, area.size(), area) == 0 && path.size() > at + area.size() && path[at + area.size()] == '/') {
      return area == "tests" ? Kind::Tests : Kind::Product;
    }
  }
  return Kind::Foreign;
}

std::string place(const SourceManager& sources, SourceLocation location) {
  const SourceLocation at = sources.getFileLoc(location);
  const PresumedLoc presumed = sources.getPresumedLoc(at);
  if (presumed.isInvalid()) {
    return "(no file)";
  }
  std::string path = presumed.getFilename();
  if (const FileEntry* entry = sources.getFileEntryForID(sources.getFileID(at))) {
    if (!entry->tryGetRealPathName().empty()) {
      path = entry->tryGetRealPathName().str();
    }
  }
  return path + ":" + std::to_string(presumed.getLine()) + ":" + std::to_string(presumed.getColumn());
}

namespace {

// The kind of the file a location is in (the file a macro was used in, for a location inside a macro),
// asked once per file of the translation unit.
class FileKinds {
 public:
  FileKinds(const SourceManager& sources, const TreeAreas& areas) : m_sources(sources), m_areas(areas) {}

  TreeAreas::Kind at(SourceLocation location) {
    if (location.isInvalid()) {
      return TreeAreas::Kind::Foreign;
    }
    const FileID file = m_sources.getFileID(m_sources.getExpansionLoc(location));
    const auto known = m_kinds.find(file.getHashValue());
    if (known != m_kinds.end()) {
      return known->second;
    }
    TreeAreas::Kind kind = TreeAreas::Kind::Foreign;
    if (const FileEntry* entry = m_sources.getFileEntryForID(file)) {
      const StringRef real = entry->tryGetRealPathName();
      kind = m_areas.kind(real.empty() ? entry->getName().str() : real.str());
    }
    m_kinds.emplace(file.getHashValue(), kind);
    return kind;
  }

 private:
  const SourceManager& m_sources;
  const TreeAreas& m_areas;
  std::unordered_map<unsigned, TreeAreas::Kind> m_kinds;
};

class RulesVisitor : public RecursiveASTVisitor<RulesVisitor> {
 public:
  RulesVisitor(ASTContext& context, FileKinds& kinds, const Report& report)
      : m_sources(context.getSourceManager()), m_kinds(kinds), m_report(report) {}

  // Declarations of other files are not walked into: the tree's code is all that is checked.
  bool TraverseDecl(Decl* declaration) {
    if (declaration != nullptr && !isa<TranslationUnitDecl>(declaration) &&
        m_kinds.at(declaration->getLocation()) == TreeAreas::Kind::Foreign) {
      return true;
    }
    return RecursiveASTVisitor::TraverseDecl(declaration);
  }

  bool VisitFieldDecl(FieldDecl* field) {
    if (field->isImplicit() || field->getIdentifier() == nullptr) {
      return true;
    }
    // Where the name is written: a member a macro of another file declares is that file's business.
    const SourceLocation written = m_sources.getSpellingLoc(field->getLocation());
    const TreeAreas::Kind kind = m_kinds.at(written);
    const AccessSpecifier access = field->getAccess();
    const bool prefixed = access == AS_private || (access == AS_protected && kind == TreeAreas::Kind::Product);
    if (kind != TreeAreas::Kind::Foreign && prefixed && !field->getName().startswith("m_")) {
      const std::string name = field->getName().str();
      const char* which = access == AS_private ? "private" : "protected";
      report(written, std::string(which) + " member '" + name + "' should be named 'm_" + name + "'");
    }
    return true;
  }

  bool VisitIfStmt(IfStmt* statement) {
    if (statement->getBeginLoc().isMacroID()) {
      return true;
    }
    inBraces(statement->getThen());
    // else if (...) continues the chain: its own body is the one that needs braces.
    if (statement->getElse() != nullptr && !isa<IfStmt>(statement->getElse())) {
      inBraces(statement->getElse());
    }
    return true;
  }
  bool VisitForStmt(ForStmt* statement) { return loop(statement, statement->getBody()); }
  bool VisitCXXForRangeStmt(CXXForRangeStmt* statement) { return loop(statement, statement->getBody()); }
  bool VisitWhileStmt(WhileStmt* statement) { return loop(statement, statement->getBody()); }
  bool VisitDoStmt(DoStmt* statement) { return loop(statement, statement->getBody()); }

 private:
  // A statement a macro writes (GoogleTest's EXPECT_ and ASSERT_ are if-else chains) is the macro's.
  bool loop(Stmt* statement, Stmt* body) {
    if (!statement->getBeginLoc().isMacroID()) {
      inBraces(body);
    }
    return true;
  }

  void inBraces(Stmt* body) {
    while (auto* attributed = dyn_cast_or_null<AttributedStmt>(body)) {
      body = attributed->getSubStmt();
    }
    if (body == nullptr || isa<CompoundStmt>(body)) {
      return;
    }
    const SourceLocation at = m_sources.getExpansionLoc(body->getBeginLoc());
    if (m_kinds.at(at) != TreeAreas::Kind::Foreign) {
      report(at, "statement should be inside braces");
    }
  }

  void report(SourceLocation at, const std::string& what) { m_report(place(m_sources, at) + ": warning: " + what); }

  const SourceManager& m_sources;
  FileKinds& m_kinds;
  const Report& m_report;
};

class RulesConsumer : public ASTConsumer {
 public:
  RulesConsumer(const SourceManager& sources, const TreeAreas& areas, Report report)
      : m_kinds(sources, areas), m_report(std::move(report)) {}

  // The parser asks before each function body (with SkipFunctionBodies on): one of another file is
  // skipped. It never asks for a body it cannot skip (constexpr, or a deduced return type).
  bool shouldSkipFunctionBody(Decl* declaration) override {
    return m_kinds.at(declaration->getLocation()) == TreeAreas::Kind::Foreign;
  }

  void HandleTranslationUnit(ASTContext& context) override {
    RulesVisitor visitor(context, m_kinds, m_report);
    visitor.TraverseDecl(context.getTranslationUnitDecl());
  }

 private:
  FileKinds m_kinds;
  Report m_report;
};

class RulesAction : public ASTFrontendAction {
 public:
  RulesAction(const TreeAreas& areas, Report report) : m_areas(areas), m_report(std::move(report)) {}

 protected:
  std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& compiler, StringRef) override {
    compiler.getFrontendOpts().SkipFunctionBodies = true;
    return std::make_unique<RulesConsumer>(compiler.getSourceManager(), m_areas, m_report);
  }

 private:
  const TreeAreas& m_areas;
  Report m_report;
};

}  // namespace

std::unique_ptr<FrontendAction> newRulesAction(const TreeAreas& areas, Report report) {
  return std::make_unique<RulesAction>(areas, std::move(report));
}

}  // namespace house
