#!/usr/bin/python3
"""A packager's build: `cmake -DBUILD_TESTING=OFF` configures and builds with nothing of the
test suite reachable, optimised (-O2 -g on every compile line, though no build type is named),
builds the two programs and nothing else, and `cmake --install --strip`
lays out only the programs, stripped, and their data. The same build shows that debian/control's
Build-Depends are exactly what it needs: every file it used (headers, libraries linked, programs
run) comes from a Build-Depends entry, build-essential or what they depend on, and every entry
gives, itself or through what it directly depends on, a file the build used.

GoogleTest is hidden behind blockers that stop the configure loudly if anything looks for it:
a FindGTest.cmake/FindGMock.cmake on CMAKE_MODULE_PATH (module mode) and GTestConfig.cmake
under CMAKE_PREFIX_PATH (config mode), both searched before the system's own. Afterwards no
header the compiler read and no cache entry may name GoogleTest, the BlueZ mock or Xvfb.

A packager's own choices are kept: a build type named on the command line, and the flags
dpkg-buildflags gives (hardening, -ffile-prefix-map) as debhelper passes them to CMake, in
CFLAGS, CXXFLAGS and LDFLAGS with build type None. Those builds are only configured: the
compile and link lines are all written by then."""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TIMEOUT = 600

BLOCKER = 'message(FATAL_ERROR "{name} was looked for by a build that has its tests off")\n'

EXPECTED_INSTALL = {
    "bin/radiolet",
    "bin/radiolet-radio",
    # The window backends, opened by the program when chosen; headless, for tests, is not one of them.
    "lib/radiolet/window-gtk.so",
    "lib/radiolet/window-terminal.so",
    "share/applications/radiolet.desktop",
    "share/metainfo/io.github.radiolet.Radiolet.metainfo.xml",
    "share/man/man1/radiolet.1",
    "share/man/man1/radiolet-radio.1",
}
ICON_PREFIX = "share/icons/hicolor/"

# What only the tests use; none of it may be read by the packager's build.
TEST_ONLY = re.compile(r"/(gtest|gmock)/|\bG(TEST|MOCK|Test|Mock)_|dbusmock|Xvfb|xdotool|pyatspi")


def run(args, **kw):
    done = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kw)
    if done.returncode != 0:
        sys.exit(f"FAILED: {' '.join(args)}\n{done.stdout[-4000:]}\n{done.stderr[-4000:]}")
    return done


def packager_env():
    """This environment without flags or a build type of its own, as a packager's shell has."""
    return {k: v for k, v in os.environ.items() if k not in ("CFLAGS", "CXXFLAGS", "LDFLAGS", "CMAKE_BUILD_TYPE")}


def make_blockers(root):
    modules = os.path.join(root, "modules")
    os.makedirs(modules)
    for name in ("GTest", "GMock"):
        with open(os.path.join(modules, f"Find{name}.cmake"), "w") as f:
            f.write(BLOCKER.format(name=name))
    for name in ("GTest", "GMock"):
        config = os.path.join(root, "prefix", "lib", "cmake", name)
        os.makedirs(config)
        with open(os.path.join(config, f"{name}Config.cmake"), "w") as f:
            f.write(BLOCKER.format(name=name))
    return modules, os.path.join(root, "prefix")


def is_elf(path):
    with open(path, "rb") as f:
        return f.read(4) == b"\x7fELF"


def built_programs(build):
    """ELF executables the build made, outside CMake's own compiler probes."""
    found = set()
    for folder, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for name in files:
            path = os.path.join(folder, name)
            if os.access(path, os.X_OK) and not os.path.islink(path) and is_elf(path):
                found.add(os.path.relpath(path, build))
    return found


def headers_read(build):
    """Every file the compiler read, from the dependency files CMake keeps after a build."""
    read = set()
    for folder, _, files in os.walk(build):
        for name in files:
            if name.endswith((".d", "compiler_depend.make", "depend.make")):
                with open(os.path.join(folder, name), errors="replace") as f:
                    read.update(re.findall(r"(/\S+\.(?:h|hpp|hh|inc))\b", f.read()))
    return read


def files_used(build):
    """Headers the compiler read, libraries linked and programs run, as absolute paths under /usr."""
    used = {h for h in headers_read(build) if h.startswith("/usr/")}
    for folder, _, files in os.walk(build):
        for name in files:
            if name in ("build.make", "link.txt"):
                with open(os.path.join(folder, name), errors="replace") as f:
                    text = f.read()
                used.update(re.findall(r"(/usr/bin/[\w.+-]+)", text))
                used.update(re.findall(r"(/usr/lib/\S+\.(?:so|a))\b", text))
    # Run at configure time only, so named in the cache alone.
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("PKG_CONFIG_EXECUTABLE:"):
                used.add(line.split("=", 1)[1].strip())
    return {p for p in used if os.path.exists(p)}


def owners(paths):
    """path -> the package that ships it (through symbolic links such as alternatives when the
    link itself is no package's). One dpkg-query for all paths, one more for the links."""
    def ask(candidates):
        done = subprocess.run(["dpkg-query", "-S", *candidates], capture_output=True, text=True, timeout=TIMEOUT)
        shipped = {}
        for line in done.stdout.splitlines():
            if line.startswith("diversion ") or ": " not in line:
                continue
            packages, path = line.split(": ", 1)
            shipped.setdefault(path, packages.split(",")[0].strip())
        return shipped

    paths = sorted(paths)
    shipped = ask(paths)
    found = {p: shipped[p] for p in paths if p in shipped}
    rest = {p: os.path.realpath(p) for p in paths if p not in found}
    if rest:
        shipped = ask(sorted(set(rest.values())))
        found.update({p: shipped[real] for p, real in rest.items() if real in shipped})
    return found


def build_depends(control):
    with open(control) as f:
        text = f.read()
    field = re.search(r"^Build-Depends:(.*?)(?=^\S)", text, re.M | re.S).group(1)
    names = [re.split(r"[\s(\[<|]", entry.strip())[0] for entry in field.split(",")]
    return [n for n in names if n and n != "debhelper-compat"]


def apt_depends(packages, recurse):
    """apt-cache's list of what the packages depend on (only Depends and Pre-Depends)."""
    args = ["apt-cache", "depends", "--no-recommends", "--no-suggests", "--no-conflicts", "--no-breaks",
            "--no-replaces", "--no-enhances"] + (["--recurse"] if recurse else [])
    return run(args + packages).stdout


def check_build_depends(control, build):
    """What is wrong with the Build-Depends for this build, one line each."""
    problems = []
    wanted = build_depends(control)
    closure = {line.strip().split(":")[0] for line in apt_depends(wanted + ["build-essential"], True).splitlines()
               if not line.startswith(" ")}
    files = files_used(build)
    used = owners(files)
    unowned = sorted(p for p in files if p not in used)
    problems += [f"{p} belongs to no package" for p in unowned]
    for path, package in sorted(used.items()):
        if package.split(":")[0] not in closure:
            problems.append(f"the build used {path} of {package}, which no Build-Depends brings")
    used_packages = {p.split(":")[0] for p in used.values()}
    for entry in wanted:
        direct = {entry}
        current = None
        for line in apt_depends([entry], False).splitlines():
            if not line.startswith(" "):
                current = line.strip()
            elif current == entry and re.match(r"\s*\|?(Pre)?Depends:", line):
                direct.add(line.split(":", 1)[1].strip().strip("<>"))
        if not direct & used_packages:
            problems.append(f"Build-Depends has {entry}, but the build used nothing of it")
    return problems


def compile_lines(build):
    """source file -> its compiler's arguments, from CMake's compile_commands.json."""
    with open(os.path.join(build, "compile_commands.json")) as f:
        return {entry["file"]: entry["command"].split() for entry in json.load(f)}


def link_lines(build):
    """program -> its link command's arguments, from the link.txt files CMake writes."""
    lines = {}
    for folder, _, files in os.walk(build):
        if "link.txt" in files and folder.endswith(("/radiolet.dir", "/radiolet-radio.dir")):
            with open(os.path.join(folder, "link.txt")) as f:
                lines[os.path.basename(folder)[:-len(".dir")]] = f.read().split()
    return lines


def has_run(words, run_of_words):
    """Whether run_of_words appears in words, whole and in order."""
    n = len(run_of_words)
    return any(words[i:i + n] == run_of_words for i in range(len(words) - n + 1))


def check_lines(what, lines, present=(), absent=(), run_of_words=()):
    """What is wrong with each line: a flag missing or one that must not be there."""
    problems = []
    for name, words in sorted(lines.items()):
        missing = [flag for flag in present if flag not in words]
        there = [flag for flag in absent if flag in words]
        if missing or there or (run_of_words and not has_run(words, run_of_words)):
            problems.append(f"{what}: {os.path.basename(name)}: lacks {missing or run_of_words}, has {there}: "
                            f"{' '.join(words)}")
    if not lines:
        problems.append(f"{what}: no lines to read")
    return problems[:3]


def dpkg_buildflags(source):
    """The flags dpkg-buildflags gives this package (hardening=+all as debian/rules sets it), put
    together as debhelper hands them to CMake, which reads no CPPFLAGS."""
    env = dict(os.environ, DEB_BUILD_MAINT_OPTIONS="hardening=+all")
    flags = {name: run(["dpkg-buildflags", "--get", name], cwd=source, env=env).stdout.split()
             for name in ("CFLAGS", "CXXFLAGS", "CPPFLAGS", "LDFLAGS")}
    return {"CFLAGS": flags["CFLAGS"] + flags["CPPFLAGS"], "CXXFLAGS": flags["CXXFLAGS"] + flags["CPPFLAGS"],
            "LDFLAGS": flags["LDFLAGS"]}


def check_packager_choices(source, work):
    """A packager's build type and dpkg-buildflags' flags reach every compile and link line."""
    problems = []
    debian = dpkg_buildflags(source)
    for flag in ("-O2", "-g", "-fstack-protector-strong", "-D_FORTIFY_SOURCE=2", "-Wl,-z,now"):
        if flag not in debian["CXXFLAGS"] + debian["LDFLAGS"]:
            problems.append(f"dpkg-buildflags gives no {flag}: {debian}")
    prefix_map = [f for f in debian["CXXFLAGS"] if f.startswith("-ffile-prefix-map=")]
    if not prefix_map:
        problems.append(f"dpkg-buildflags gives no -ffile-prefix-map: {debian}")
    cases = [
        # name, cmake arguments, environment, on every C++ compile line (present, absent, run), on every link line
        ("build type Debug named", ["-DCMAKE_BUILD_TYPE=Debug"], {}, (["-g"], ["-O2", "-DNDEBUG"], []), []),
        ("debhelper's None with dpkg-buildflags", ["-DCMAKE_BUILD_TYPE=None"], {name: " ".join(v) for name, v in debian.items()},
         (prefix_map, ["-DNDEBUG"], debian["CXXFLAGS"]), debian["LDFLAGS"]),
    ]
    for number, (name, arguments, env, (present, absent, words), link) in enumerate(cases):
        build = os.path.join(work, f"choice-{number}")
        run(["cmake", "-S", source, "-B", build, "-DBUILD_TESTING=OFF", *arguments],
            env={**packager_env(), **env})
        cxx = {f: words_ for f, words_ in compile_lines(build).items() if f.endswith(".cpp")}
        problems += check_lines(f"{name}, compile line", cxx, present, absent, words)
        if link:
            programs = link_lines(build)
            if set(programs) != {"radiolet", "radiolet-radio"}:
                problems.append(f"{name}: link lines found for {sorted(programs)}")
            problems += check_lines(f"{name}, link line", programs, run_of_words=link)
    return problems


def has_symbols(path):
    sections = run(["readelf", "-S", "-W", path]).stdout
    return ".symtab" in sections or ".debug_info" in sections


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--jobs", default="4")
    parser.add_argument("--control", required=True, help="debian/control")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="radiolet-packager-build-")
    problems = []
    try:
        modules, prefix = make_blockers(os.path.join(work, "blockers"))
        build = os.path.join(work, "build")
        # The README's recipe, with no build type named: optimised all the same.
        run(["cmake", "-S", args.source, "-B", build, "-DBUILD_TESTING=OFF",
             f"-DCMAKE_MODULE_PATH={modules}", f"-DCMAKE_PREFIX_PATH={prefix}"], env=packager_env())
        problems += check_lines("the recipe's compile line", compile_lines(build), present=["-O2", "-g"])
        run(["cmake", "--build", build, "-j", args.jobs])

        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cached = [line.strip() for line in f if TEST_ONLY.search(line) and not line.startswith("//")]
        problems += [f"the cache names a test dependency: {line}" for line in cached]
        problems += [f"the compiler read a test header: {h}" for h in sorted(headers_read(build)) if TEST_ONLY.search(h)]
        if not os.path.exists(os.path.join(build, "radiolet")):
            problems.append("no build/radiolet")
        programs = built_programs(build)
        if programs != {"radiolet", "radiolet-radio", "window-gtk.so", "window-terminal.so"}:
            problems.append(f"built programs {sorted(programs)}, not radiolet, radiolet-radio and their window "
                            "modules alone")

        problems += check_build_depends(args.control, build)

        staged = os.path.join(work, "staged")
        run(["cmake", "--install", build, "--prefix", staged, "--strip"])
        installed = set()
        for folder, _, files in os.walk(staged):
            installed.update(os.path.relpath(os.path.join(folder, n), staged) for n in files)
        icons = {p for p in installed
                 if p.startswith(ICON_PREFIX) and re.fullmatch(r"radiolet(-symbolic)?\.(png|svg)", os.path.basename(p))}
        if not icons:
            problems.append("no icon installed")
        if installed - icons != EXPECTED_INSTALL:
            problems.append(f"installed {sorted(installed - icons)}, expected {sorted(EXPECTED_INSTALL)}")
        for program in ("bin/radiolet", "bin/radiolet-radio", "lib/radiolet/window-gtk.so",
                        "lib/radiolet/window-terminal.so"):
            path = os.path.join(staged, program)
            if os.path.exists(path) and has_symbols(path):
                problems.append(f"{program} is installed with its symbols: not stripped")

        problems += check_packager_choices(args.source, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    if problems:
        sys.exit("FAILED:\n  " + "\n  ".join(problems))
    print("a build with its tests off is optimised, keeps a packager's build type and flags, and builds and installs "
          "the two programs, stripped, and their data alone")


if __name__ == "__main__":
    main()
