# The two commands of the README: `make run` and `make test`. Each installs
# what is missing, configures, builds and then plays or tests.
JOBS ?= $(shell nproc)
CMAKE_BUILD = cmake --build --preset

.PHONY: run test test-web deps test-deps web-deps build-release build-asan fuzz fuzz-long monkey bench clean web web-run

# What building and playing need; what only the tests need comes with them.
deps:
	./scripts/install-deps.sh

test-deps:
	./scripts/install-deps.sh --test

web-deps:
	./scripts/install-deps.sh --web

# The player as it is played: the program, the archive tool and the demo
# game, no test of any kind.
RELEASE_TARGETS = vellum vlmtool demo_game demo_game_en

build/release/CMakeCache.txt: | deps
	cmake --preset release -DVELLUM_DEMO_OUT=$(CURDIR)/build/demo

build-release: deps build/release/CMakeCache.txt
	$(CMAKE_BUILD) release -j $(JOBS) --target $(RELEASE_TARGETS)

# DEMO_LANG=en plays the demo translated (build/demo-en: the demo's folder
# with the patch archive built from demo/translations/en). The variable is
# not LANG: that one is the locale, set in most sessions already.
DEMO_LANG ?=
ifneq ($(DEMO_LANG),)
ifeq ($(wildcard demo/translations/$(DEMO_LANG)/*.po),)
$(error DEMO_LANG=$(DEMO_LANG): the demo has no such translation (demo/translations/ holds them))
endif
endif
DEMO_SUFFIX = $(if $(DEMO_LANG),-$(DEMO_LANG))

# The demo's saves and read marks live with the player's other data, not
# in the build tree that `make clean` deletes. A translation's saves go
# apart: a save holds places in the scripts, which a translation moves.
DEMO_SAVES ?= $(or $(XDG_DATA_HOME),$(HOME)/.local/share)/vellum/demo$(DEMO_SUFFIX)

run: build-release
	./build/release/vellum --game-dir build/demo$(DEMO_SUFFIX) --save-dir "$(DEMO_SAVES)" $(ARGS)

build/asan/CMakeCache.txt: | test-deps
	cmake --preset asan

build-asan: test-deps build/asan/CMakeCache.txt
	$(CMAKE_BUILD) asan -j $(JOBS)

build/fuzz/CMakeCache.txt: | test-deps
	cmake --preset fuzz

fuzz: test-deps build/fuzz/CMakeCache.txt
	$(CMAKE_BUILD) fuzz -j $(JOBS)
	./scripts/run-fuzzers.sh build/fuzz $(FUZZ_SECONDS)

# Each fuzz target for FUZZ_SECONDS of CPU time (default ten minutes),
# FUZZ_JOBS of them at once; the corpora they grow go minimised into
# fuzz/corpus/.
fuzz-long: test-deps build/fuzz/CMakeCache.txt
	$(CMAKE_BUILD) fuzz -j $(JOBS)
	FUZZ_JOBS=$(or $(FUZZ_JOBS),1) ./scripts/run-fuzzers.sh build/fuzz $(or $(FUZZ_SECONDS),600) --keep-corpus $(FUZZ_TARGETS)

# The browser player: build/web is a static site (the page, the program,
# the demo game and the faces it needs). Its libraries are built once from
# Debian's source packages into a cache outside the build tree.
web: web-deps build-release
	JOBS=$(JOBS) ./scripts/build-web.sh

# The browser build's tests: the headless mode under node against the
# native program, and the page in headless Chromium.
test-web: test-deps web
	./scripts/test-web.sh

# Serves build/web on this machine only (WEB_PORT, default 8000).
web-run: web
	@echo "The player: http://127.0.0.1:$(or $(WEB_PORT),8000)/  (the demo at once: ?game=demo; in English: ?game=demo-en)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(or $(WEB_PORT),8000)

# An hour of random play on the demo (MONKEY_MINUTES, MONKEY_SEED).
monkey: build-release
	./scripts/monkey.sh build/release $(or $(MONKEY_MINUTES),60) $(or $(MONKEY_SEED),1)

# Every test runs under AddressSanitizer and UndefinedBehaviorSanitizer,
# then each fuzz target runs briefly on its seeds, then the browser build is
# built and tested (under node and in headless Chromium).
test: build-asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)
	$(MAKE) fuzz FUZZ_SECONDS=$(or $(FUZZ_SECONDS),5)
	$(MAKE) test-web

build/bench/CMakeCache.txt: | test-deps
	cmake --preset bench

bench: test-deps build/bench/CMakeCache.txt
	$(CMAKE_BUILD) bench -j $(JOBS)
	@if [ -x build/bench/bench/vellum_bench ]; then ./build/bench/bench/vellum_bench; else echo "no benchmarks yet"; fi
	python3 scripts/memory-playthrough.py build/bench
	python3 bench/idle_cpu.py build/bench
	python3 bench/startup.py build/bench

clean:
	rm -rf build
