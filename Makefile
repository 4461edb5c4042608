# Thin wrapper over CMake.  `make run` starts Kinloom on the demo databases;
# `make test` builds with the sanitizers and runs every test.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
TESTBUILD ?= build-test
CLANGBUILD ?= build-test-clang

.PHONY: run test build deps clean bench format

deps:
	@scripts/deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKINLOOM_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@scripts/run-demo.sh $(BUILD)

test:
	@scripts/deps.sh test
	@scripts/format.sh
	@cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DKINLOOM_SANITIZE=ON >/dev/null
	@cmake --build $(TESTBUILD) -j $(JOBS)
	@cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@# The second compiler catches what the first lets through; its unit tests are enough (no sanitizers, no e2e).
	@cmake -S . -B $(CLANGBUILD) -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(CLANGBUILD) -j $(JOBS)
	@cd $(CLANGBUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e --timeout 600
	@scripts/fuzz.sh 20

bench:
	@scripts/deps.sh bench
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKINLOOM_TESTS=OFF -DKINLOOM_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@scripts/bench.sh build-bench

format:
	@scripts/deps.sh test
	@scripts/format.sh --fix

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(CLANGBUILD) build-bench build-fuzz
