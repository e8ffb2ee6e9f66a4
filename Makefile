# Front door: every target installs what is missing, then builds with CMake.
# make run | make test [SANITIZE=address|thread] | make bench | make install PREFIX=... | make deb | make format

SANITIZE ?=
# cmake --build runs make below us: keep its directory lines out of the output.
MAKEFLAGS += --no-print-directory
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

ifeq ($(SANITIZE),)
BUILD := build
else
BUILD := build-$(SANITIZE)
endif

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

.PHONY: all deps configure build run test bench install deb format clean

all: build

deps:
	@bash scripts/install-deps.sh $(DEPS)

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRADIOLET_SANITIZE=$(SANITIZE) \
	  $(if $(TESTING),-DBUILD_TESTING=$(TESTING)) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Only the program is built. Closing the window is exit code 2, the program's normal end: not
# a failure of make.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target radiolet
	@./$(BUILD)/radiolet || [ $$? -eq 2 ]

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bash bench/run-all.sh $(BUILD)

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# The Debian package, built from a clean copy of the tree; the .deb is left in build/.
deb: deps
	@JOBS=$(JOBS) bash scripts/build-deb.sh build

# Rewrites every C++ file in the house style; the style.format test fails on any that is not.
format: deps
	@bash scripts/format.sh

clean:
	rm -rf build build-address build-thread
