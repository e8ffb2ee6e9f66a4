# Front door: every target installs what is missing, then builds with CMake.
# make run | make test [SANITIZE=address|thread] | make bench | make install PREFIX=... | make deb |
# make dist | make format
# One line per step; each step's own output goes to a log under $(BUILD)/log/, shown (its last
# 40 lines) only when the step fails. V=1 shows everything.

SANITIZE ?=
V ?= 0
export V
# cmake --build runs make below us: keep its directory lines out of the output.
MAKEFLAGS += --no-print-directory
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),)
BUILD := build
else
BUILD := build-$(SANITIZE)
endif
LOG := $(BUILD)/log
STEP := bash scripts/step.sh
export RADIOLET_LOG_DIR := $(CURDIR)/$(LOG)

# What each target needs: the package sets of scripts/install-deps.sh, and whether the tests
# are configured. `make run` and `make install` need the build set alone: they make a new build
# folder without the tests and keep an existing one as it is. `make test` also builds and
# checks the Debian package.
DEPS := build test
TESTING := ON
run install: DEPS := build
run install: TESTING := $(if $(wildcard $(BUILD)/CMakeCache.txt),,OFF)
test: DEPS := build test package
deb: DEPS := build package

.PHONY: all deps configure build run test bench install dist deb format clean

all: build

deps:
	@bash scripts/install-deps.sh $(DEPS)

configure: deps
	@$(STEP) $(LOG)/configure.log "configure $(BUILD)/" \
	  cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADIOLET_SANITIZE=$(SANITIZE) \
	  $(if $(TESTING),-DBUILD_TESTING=$(TESTING)) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: configure
	@$(STEP) $(LOG)/build.log "build $(BUILD)/" cmake --build $(BUILD) -j $(JOBS) $(if $(filter 1,$(V)),--verbose)

# Only the program is built, and opened on the simulated radio where BlueZ is not installed (the
# script says so). Closing the window is exit code 2, the program's normal end: not a failure of make.
run: configure
	@$(STEP) $(LOG)/build.log "build $(BUILD)/radiolet" cmake --build $(BUILD) -j $(JOBS) --target radiolet
	@bash scripts/run-radiolet.sh ./$(BUILD)/radiolet || [ $$? -eq 2 ]

test: build
	@bash scripts/run-tests.sh $(BUILD) $(JOBS)

bench: build
	@$(STEP) $(LOG)/build.log "build $(BUILD)/ benchmarks" cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash bench/run-all.sh $(BUILD)

install: build
	@$(STEP) $(LOG)/install.log "install into $(PREFIX)" cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The release tarball, build/radiolet-VERSION.tar.gz: the same bytes for the same tree.
dist:
	@tarball=$$(bash scripts/dist.sh build) && echo "dist: $${tarball#$(CURDIR)/}"

# The Debian packages, binary and source, built from the release tarball; left in build/.
deb: deps
	@JOBS=$(JOBS) bash scripts/build-deb.sh build

# Rewrites every C++ file in the house style; the style.format test fails on any that is not.
format: deps
	@bash scripts/format.sh

clean:
	rm -rf build build-address build-thread
