# verbed: `make demo` runs the editor on the sample dictionary,
# `make test` builds and runs every test.
BUILD       ?= build
SAN_BUILD   ?= build-sanitize
DEB_BUILD   ?= build-deb
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

# No "Entering directory" lines from the makes that cmake runs.
MAKEFLAGS += --no-print-directory

# What each target needs is in scripts/packages/LIST.txt.
DEPS      = bash scripts/ensure-deps.sh
# Ninja, where it is installed, compiles every layer at once; a build folder
# keeps the generator it was first configured with.  CMake's own
# CMAKE_GENERATOR in the environment chooses instead (e.g. "Unix Makefiles").
GENERATOR = $(if $(CMAKE_GENERATOR),,$(if $(shell command -v ninja 2>/dev/null),-G Ninja))
CMAKE_CONFIGURE = cmake -S . -B $(1) $(if $(wildcard $(1)/CMakeCache.txt),,$(GENERATOR)) $(CMAKE_FLAGS) $(2)
CONFIGURE = $(CMAKE_CONFIGURE) >/dev/null
# The same with its notices (such as a test that will be skipped) shown only
# when it fails: the demo needs none of them.
CONFIGURE_QUIET = out=$$($(CMAKE_CONFIGURE) 2>&1) || { printf '%s\n' "$$out" >&2; exit 1; }
# Builds and tests show a progress line and what went wrong, in full.
BUILD_IN = JOBS=$(JOBS) bash scripts/build.sh
TEST_IN  = JOBS=$(JOBS) bash scripts/test.sh

.PHONY: all build programs demo test test-fast sanitize bench fuzz deb install clean

all: build

# Everything the build folder holds: both programs and the tests.
build:
	@$(DEPS) build tools test
	@$(call CONFIGURE,$(BUILD))
	@$(BUILD_IN) $(BUILD)

# The two programs alone.
programs:
	@$(DEPS) build tools
	@$(call CONFIGURE_QUIET,$(BUILD))
	@$(BUILD_IN) $(BUILD) verbed verbtool

# The sample dictionary is copied into demo/ only when demo/ holds no data
# files yet, so edits made in the demo survive the next `make demo`.
demo: programs
	@mkdir -p demo
	@if [ ! -e demo/verblist.vrb ] && [ ! -e demo/Verbnote.vrb ]; then \
	  $(BUILD)/verbtool -C demo import examples/sample.tsv; \
	elif [ ! -e demo/verblist.vrb ] || [ ! -e demo/Verbnote.vrb ]; then \
	  echo "demo/ holds only one of the two data files; remove it to start afresh" >&2; exit 1; \
	fi
	@cd demo && $(abspath $(BUILD))/verbed

# Every test: the normal build, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer.
test: test-fast
	@$(MAKE) sanitize

test-fast: build
	@$(TEST_IN) $(BUILD)

sanitize:
	@$(DEPS) build tools test
	@$(call CONFIGURE,$(SAN_BUILD),-DVERBED_SANITIZE=ON)
	@$(BUILD_IN) $(SAN_BUILD)
	@$(TEST_IN) $(SAN_BUILD)

# Speed and size figures; see bench/README.md.
bench: build
	@$(DEPS) bench
	@bash bench/run.sh

# Each libFuzzer target for a bounded time (seconds: FUZZ_SECONDS).
fuzz:
	@$(DEPS) build tools fuzz
	@bash scripts/fuzz.sh

# The Debian package, built from a copy of the tracked files in $(DEB_BUILD)
# (dpkg-buildpackage writes beside the source), then checked.
deb:
	@$(DEPS) build tools test deb
	@bash scripts/deb.sh $(DEB_BUILD)

install: programs
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD) $(SAN_BUILD) $(DEB_BUILD)
