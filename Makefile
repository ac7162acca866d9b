# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures, builds and then plays or tests.
JOBS ?= $(shell nproc)
CMAKE_BUILD = cmake --build --preset

.PHONY: run test deps build-release build-asan fuzz fuzz-long monkey bench clean

deps:
	./scripts/install-deps.sh

build/release/CMakeCache.txt: | deps
	cmake --preset release -DVELLUM_DEMO_OUT=$(CURDIR)/build/demo

build-release: deps build/release/CMakeCache.txt
	$(CMAKE_BUILD) release -j $(JOBS)

run: build-release
	./build/release/vellum --game-dir build/demo $(ARGS)

build/asan/CMakeCache.txt: | deps
	cmake --preset asan

build-asan: deps build/asan/CMakeCache.txt
	$(CMAKE_BUILD) asan -j $(JOBS)

build/fuzz/CMakeCache.txt: | deps
	cmake --preset fuzz

fuzz: deps build/fuzz/CMakeCache.txt
	$(CMAKE_BUILD) fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# Each fuzz target for FUZZ_SECONDS of CPU time (default ten minutes),
# FUZZ_JOBS of them at once; the corpora they grow go minimised into
# fuzz/corpus/.
fuzz-long: deps build/fuzz/CMakeCache.txt
	$(CMAKE_BUILD) fuzz -j $(JOBS)
	FUZZ_JOBS=$(or $(FUZZ_JOBS),1) ./scripts/run-fuzzers.sh build/fuzz $(or $(FUZZ_SECONDS),600) --keep-corpus $(FUZZ_TARGETS)

# An hour of random play on the demo (MONKEY_MINUTES, MONKEY_SEED).
monkey: build-release
	./scripts/monkey.sh build/release $(or $(MONKEY_MINUTES),60) $(or $(MONKEY_SEED),1)

# Every test runs under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target runs briefly on its seeds.
test: build-asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=$(or $(FUZZ_SECONDS),5)

build/bench/CMakeCache.txt: | deps
	cmake --preset bench

bench: deps build/bench/CMakeCache.txt
	$(CMAKE_BUILD) bench -j $(JOBS)
	@if [ -x build/bench/bench/vellum_bench ]; then ./build/bench/bench/vellum_bench; else echo "no benchmarks yet"; fi
	python3 scripts/memory-playthrough.py build/bench

clean:
	rm -rf build
