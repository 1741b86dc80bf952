# Wraps CMake. `make run`, `make test` and `make bench` install what is
# missing (cmake/packages.txt), build and run.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
TSA_BUILD ?= build-tsa
# WERROR=ON makes every compiler warning an error (the CI runs so).
WERROR ?= OFF
# The plain build holds what `make test` runs there: the tests and the fuzz
# targets (ctest runs each over its corpus); the benchmarks only for `make
# bench`.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPQ_TESTS=ON -DPQ_FUZZ=ON -DPQ_WERROR=$(WERROR)
# The sanitizer builds skip the tests that start a private MariaDB server.
SANITIZER_SERVER_TESTS = -DPQ_SERVER_TESTS=OFF

.PHONY: deps build run run-only test test-plain test-asan test-tsan test-tsa bench mutants clean

deps:
	@sh cmake/install-deps.sh

build: deps
	$(CONFIGURE) -DPQ_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# `make run` builds the libraries and the example host only (the same
# configuration as `build`, so that `make test` then builds the rest).
run: deps
	$(CONFIGURE) -DPQ_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS) --target pqexample
	$(MAKE) -s -C . run-only

run-only:
	cd service/bin && ../../$(BUILD)/service/pqexample $(ARGS)

test-plain: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DPQ_SANITIZE=ON -DPQ_BENCH=OFF -DPQ_WERROR=$(WERROR) $(SANITIZER_SERVER_TESTS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/cmake/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1:suppressions=$(CURDIR)/cmake/ubsan.supp ctest --output-on-failure -j $(JOBS)

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPQ_TSAN=ON -DPQ_BENCH=OFF -DPQ_WERROR=$(WERROR) $(SANITIZER_SERVER_TESTS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest --output-on-failure -L concurrency

# The lock contracts (base/plugin/ThreadAnnotations.h) checked by clang: the
# libraries, the tests and the benchmarks built with clang++ and
# -Wthread-safety as errors, nothing run (the other builds run the tests).
test-tsa: deps
	cmake -S . -B $(TSA_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DPQ_THREAD_SAFETY=ON -DPQ_TESTS=ON -DPQ_FUZZ=OFF -DPQ_BENCH=ON -DPQ_WERROR=$(WERROR)
	cmake --build $(TSA_BUILD) -j $(JOBS)

test: test-plain test-asan test-tsan test-tsa

bench: deps
	$(CONFIGURE) -DPQ_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Runs every fuzz target for FUZZ_SECONDS each on FUZZ_WORKERS processes (not
# part of `make test`); FUZZ_TARGETS picks some ("readers text"). The plain
# build has them (PQ_FUZZ).
FUZZ_SECONDS ?= 180
FUZZ_WORKERS ?= 2
FUZZ_TARGETS ?=
.PHONY: fuzz
fuzz: build
	sh tests/fuzz/run.sh $(BUILD) $(FUZZ_SECONDS) $(FUZZ_WORKERS) $(FUZZ_TARGETS)

# Seeded faults (tools/mutants/faults.txt), one at a time, each against its
# test folder, in a scratch copy (build-mutants/); prints the survivors.
# Slow; not part of `make test`.
mutants: deps
	python3 tools/mutants/run.py --jobs $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(TSA_BUILD) build-mutants
