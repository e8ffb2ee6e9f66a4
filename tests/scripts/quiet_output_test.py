#!/usr/bin/python3
"""One line per step (scripts/step.sh): a step that passes prints its title alone and keeps its
command's output in its log; one that fails prints the title, a line naming the log and exactly
the log's last 40 lines, and keeps the command's exit status; V=1 shows everything and still
keeps the status. scripts/run-tests.sh, over a real ctest project: a line per test, no Start
lines, a failing test's own output shown and ctest's failure passed on."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 60
# Sixty numbered lines, then the exit status asked for.
COMMAND = 'for i in $(seq 1 60); do echo "line $i"; done; exit {status}'


def run(args, env=None):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT,
                          env=dict(os.environ, **(env or {})))


def check_step(step, work):
    problems = []
    cases = [
        # name, V, exit status, what stdout must be, what stderr must be
        ("passing", "0", 0, ["a step"], []),
        ("failing", "0", 3, ["a step"],
         ["a step: failed (exit 3); the last 40 lines of {log}:"] + [f"line {i}" for i in range(21, 61)]),
        ("passing, V=1", "1", 0, ["a step"] + [f"line {i}" for i in range(1, 61)], []),
        ("failing, V=1", "1", 5, ["a step"] + [f"line {i}" for i in range(1, 61)],
         ["a step: failed (exit 5); the last 40 lines of {log}:"] + [f"line {i}" for i in range(21, 61)]),
    ]
    for number, (name, verbose, status, out, err) in enumerate(cases):
        log = os.path.join(work, f"log-{number}", "step.log")
        done = run(["bash", step, log, "a step", "sh", "-c", COMMAND.format(status=status)], env={"V": verbose})
        err = [line.format(log=log) for line in err]
        if done.returncode != status:
            problems.append(f"{name}: exit {done.returncode}, not {status}")
        if done.stdout.splitlines() != out:
            problems.append(f"{name}: printed {done.stdout!r}")
        if done.stderr.splitlines() != err:
            problems.append(f"{name}: said on standard error {done.stderr!r}")
        with open(log) as f:
            kept = f.read().splitlines()
        if kept != [f"line {i}" for i in range(1, 61)]:
            problems.append(f"{name}: the log holds {kept[:3]}... ({len(kept)} lines)")
    return problems


def check_run_tests(run_tests, work):
    project = os.path.join(work, "ctest")
    os.makedirs(project)
    with open(os.path.join(project, "CTestTestfile.cmake"), "w") as f:
        f.write('add_test(a.test.that.passes "true")\n'
                'add_test(a.test.that.fails "sh" "-c" "echo what the failing test said; exit 1")\n')
    done = run(["bash", run_tests, project, "2"], env={"V": "0"})
    lines = done.stdout.splitlines()
    problems = []
    if done.returncode == 0:
        problems.append("a failing test left run-tests.sh with exit 0")
    results = [line for line in lines if " Test #" in line]
    if len(results) != 2 or any(" ..." in line for line in results):
        problems.append(f"test lines {results}")
    if any(line.strip().startswith("Start ") for line in lines):
        problems.append("ctest's Start lines are shown")
    if "what the failing test said" not in lines:
        problems.append(f"the failing test's own output is not shown: {done.stdout!r}")
    if not any("tests passed" in line for line in lines):
        problems.append("no summary")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scripts", required=True, help="the scripts/ folder")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="radiolet-quiet-")
    try:
        problems = check_step(os.path.join(args.scripts, "step.sh"), work)
        problems += check_run_tests(os.path.join(args.scripts, "run-tests.sh"), work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if problems:
        sys.exit("FAILED:\n  " + "\n  ".join(problems))
    print("one line per step, the log's tail on failure, everything with V=1; a line per test")


if __name__ == "__main__":
    main()
