// SPDX-License-Identifier: MIT
// docs/tools.md stays true to the tools: every command and sub-command the
// real orv-tools lists in its help has a section heading of its own there,
// and no heading names a command the tools no longer have.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/TestFiles.h"

namespace {

// The names below "Subcommands:" in a CLI11 help text.
std::vector<std::string> Subcommands(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream in(help);
  bool inList = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Subcommands:", 0) == 0) {
      inList = true;
      continue;
    }
    if (!inList) continue;
    if (line.empty() || line[0] != ' ') break;
    const size_t start = line.find_first_not_of(' ');
    if (start != 2) continue;  // a wrapped description
    names.push_back(line.substr(start, line.find(' ', start) - start));
  }
  return names;
}

std::vector<std::string> HelpSubcommands(const std::string& command) {
  std::string help;
  EXPECT_EQ(orv::test::RunCommand(std::string(ORV_TOOLS_EXE) + command + " --help", &help), 0) << help;
  return Subcommands(help);
}

// Whether a heading line names "orv-tools <path>" as a whole command: the
// name followed by a space (its arguments) or the closing backtick.
bool HasHeading(const std::string& doc, const std::string& path) {
  std::istringstream in(doc);
  const std::string name = "orv-tools " + path;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] != '#') continue;
    for (size_t at = line.find(name); at != std::string::npos; at = line.find(name, at + 1)) {
      const size_t end = at + name.size();
      if (end < line.size() && (line[end] == ' ' || line[end] == '`')) return true;
    }
  }
  return false;
}

TEST(ToolsDocs, EveryCommandAndSubCommandHasASection) {
  const std::string doc = orv::test::ReadFile(std::string(ORV_SOURCE_DIR) + "/docs/tools.md");
  ASSERT_FALSE(doc.empty());
  const auto commands = HelpSubcommands("");
  ASSERT_GE(commands.size(), 5u) << "orv-tools --help lists no sub-commands: has its help changed?";
  for (const auto& command : commands) {
    EXPECT_TRUE(HasHeading(doc, command)) << "docs/tools.md has no section \"## `orv-tools " << command << " ...`\"";
    for (const auto& sub : HelpSubcommands(" " + command))
      EXPECT_TRUE(HasHeading(doc, command + " " + sub))
          << "docs/tools.md has no section \"### `orv-tools " << command << " " << sub << " ...`\"";
  }
  std::istringstream in(doc);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("`orv-tools ");
    if (line.empty() || line[0] != '#' || at == std::string::npos) continue;
    const size_t start = at + 11;
    const std::string name = line.substr(start, line.find_first_of(" `", start) - start);
    EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end())
        << "docs/tools.md has a section for \"" << name << "\", which orv-tools does not list: " << line;
  }
}

}  // namespace
