#!/usr/bin/python3
"""The style checker (style_check) on a small tree of its own: every break of the braces and member-name
rules is found where it is written, in a source, in a header, in a template no one instantiates, in a
lambda and in a GoogleTest test, and nothing else is: not the shapes the rules allow (an else-if chain,
an if a macro writes, GoogleTest's macros, a fixture's protected members in tests/), nor the faults of a
header outside the tree's areas. A file that does not parse fails the check; a clean tree passes.

Each line that must be found carries a comment "finds: braces" or "finds: name"."""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

FILES = {
    "platform/Braces.h": """#pragma once
#include <vector>
inline int inHeader(int x) {
  if (x)
    return 1;  // finds: braces
  return 0;
}
class Members {
 public:
  int open;
  static int shared;
  int get() const { return m_hidden + hidden + fixed + guarded + m_guarded; }
 protected:
  int guarded;  // finds: name
  int m_guarded;
 private:
  int hidden;  // finds: name
  const int fixed = 0;  // finds: name
  int m_hidden;
  static int counted;
  struct {
    int inner;
  } grouped;  // finds: name
};
struct Defaults {
  int open;
 private:
  int closed;  // finds: name
};
class Implicit {
  int secret;  // finds: name
};
int chain(int x);
int loops(std::vector<int> values);
""",
    "platform/Braces.cpp": """#include "Braces.h"
#include "../build/Generated.h"
#define GUARD(x) if (!(x)) return -1
int chain(int x) {
  if (x > 2) {
    x = 1;
  } else if (x > 1) {
    x = 2;
  } else {
    x = 3;
  }
  if (x)
    return 1;  // finds: braces
  if (x) {
    return 2;
  } else
    return 3;  // finds: braces
  if (x > 5) [[unlikely]]
    return 5;  // finds: braces
  GUARD(x);
  return x + generated(x);
}
int loops(std::vector<int> values) {
  int sum = 0;
  for (int v : values)
    sum += v;  // finds: braces
  for (int i = 0; i < 3; ++i)
    sum += i;  // finds: braces
  while (sum > 100)
    sum /= 2;  // finds: braces
  do
    --sum;  // finds: braces
  while (sum > 50);
  do {
    --sum;
  } while (sum > 40);
  auto inLambda = [&] {
    if (sum) return sum;  // finds: braces
    return 0;
  };
  return inLambda();
}
template <typename T>
T neverUsed(T x) {
  while (x)
    --x;  // finds: braces
  return x;
}
""",
    # Inside ROOT but in no area (as a build folder is): its faults are not the tree's.
    "build/Generated.h": """#pragma once
inline int generated(int x) { if (x) return 1; return 0; }
class Generated { int plain; };
""",
    "tests/fixture_test.cpp": """#include <gtest/gtest.h>
#include "../platform/Braces.h"
class Fixture : public ::testing::Test {
 protected:
  int bus = 0;
 private:
  int count = 0;  // finds: name
};
TEST_F(Fixture, Macros) {
  EXPECT_EQ(bus, 0);
  ASSERT_TRUE(bus == 0);
  EXPECT_NE(inHeader(bus), 2) << "text";
  if (bus)
    FAIL() << "bus";  // finds: braces
  for (int i = 0; i < 2; ++i)
    EXPECT_LT(i, 2);  // finds: braces
}
""",
    "platform/Clean.cpp": """#include <vector>
#define GUARD(x) if (!(x)) return -1
class Kept {
 public:
  int open = 0;
 private:
  int m_closed = 0;
};
int clean(std::vector<int> values) {
  GUARD(values.size());
  int sum = 0;
  for (int v : values) {
    sum += v;
  }
  if (sum > 2) {
    return 1;
  } else if (sum > 1) {
    return 2;
  }
  return sum;
}
""",
    "platform/Broken.cpp": """int broken() { return undeclared; }
""",
}

FINDING = re.compile(r"^(?P<path>/[^:]+):(?P<line>\d+):\d+: (?P<level>warning|error): (?P<what>.*)$")


def kind(what):
    if what == "statement should be inside braces":
        return "braces"
    if re.match(r"^(private|protected) member '\w+' should be named 'm_\w+'$", what):
        return "name"
    return what


def expected(root, names):
    found = set()
    for name in names:
        for number, text in enumerate(FILES[name].splitlines(), start=1):
            marker = re.search(r"// finds: (\w+)", text)
            if marker:
                found.add((os.path.join(root, name), number, marker.group(1)))
    return found


def run(checker, root, sources):
    database = [
        {"directory": root, "file": os.path.join(root, source),
         "command": "/usr/bin/c++ -std=c++17 -Wall -o /dev/null -c " + os.path.join(root, source)}
        for source in sources
    ]
    build = os.path.join(root, "build")
    with open(os.path.join(build, "compile_commands.json"), "w") as out:
        json.dump(database, out)
    done = subprocess.run([checker, build, root, "-j", "4", "platform", "tests"], capture_output=True, text=True,
                          timeout=100)
    findings = set()
    for line in done.stdout.splitlines():
        match = FINDING.match(line)
        if match:
            findings.add((match.group("path"), int(match.group("line")), kind(match.group("what"))))
    return done, findings


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--checker", required=True)
    checker = parser.parse_args().checker
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.realpath(scratch)
        for name, text in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), "w") as out:
                out.write(text)

        faulty = ["platform/Braces.cpp", "tests/fixture_test.cpp"]
        done, findings = run(checker, root, faulty)
        want = expected(root, faulty + ["platform/Braces.h"])
        for missed in sorted(want - findings):
            failures.append("not found: %s:%d %s" % missed)
        for extra in sorted(findings - want):
            failures.append("found but allowed: %s:%d %s" % extra)
        if done.returncode != 1:
            failures.append("with faults the check exited %d, not 1:\n%s" % (done.returncode, done.stderr))

        done, findings = run(checker, root, ["platform/Clean.cpp"])
        if done.returncode != 0 or findings:
            failures.append("a clean tree failed (%d): %s %s" % (done.returncode, sorted(findings), done.stderr))

        broken = os.path.join(root, "platform/Broken.cpp")
        done, findings = run(checker, root, ["platform/Broken.cpp"])
        errors = [line for line in done.stdout.splitlines() if line.startswith(broken + ":1:") and ": error: " in line]
        if done.returncode != 1 or not errors:
            failures.append("a file that does not parse passed (%d): %s" % (done.returncode, done.stdout))

    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print("style_check finds the %d planted faults and nothing else" % len(want))
    return 0


if __name__ == "__main__":
    sys.exit(main())
