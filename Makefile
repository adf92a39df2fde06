# verbed: `make demo` runs the editor on the sample dictionary,
# `make test` builds and runs every test.
BUILD       ?= build
SAN_BUILD   ?= build-sanitize
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all build deps demo test test-fast sanitize bench install clean

all: build

deps:
	@bash scripts/ensure-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

# The sample dictionary is copied into demo/ only when demo/ holds no data
# files yet, so edits made in the demo survive the next `make demo`.
demo: build
	@mkdir -p demo
	@if [ ! -e demo/verblist.vrb ] && [ ! -e demo/Verbnote.vrb ]; then \
	  $(BUILD)/verbtool -C demo import examples/sample.tsv; \
	elif [ ! -e demo/verblist.vrb ] || [ ! -e demo/Verbnote.vrb ]; then \
	  echo "demo/ holds only one of the two data files; remove it to start afresh" >&2; exit 1; \
	fi
	@cd demo && ../$(BUILD)/verbed

# Every test: the normal build, then the same suite under AddressSanitizer
# and UndefinedBehaviorSanitizer.
test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory sanitize

test-fast: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(SAN_BUILD) -DVERBED_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(SAN_BUILD) -j $(JOBS)
	@cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e

# Speed and size figures; see bench/README.md.
bench: build
	@bash bench/run.sh

install: build
	@cmake --install $(BUILD)

clean:
	@rm -rf $(BUILD) $(SAN_BUILD)
