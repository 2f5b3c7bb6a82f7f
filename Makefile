# The front door: `make run` builds and starts the game, `make test` builds and runs the
# tests under AddressSanitizer and UBSan (`make test-whole`: each test program whole in one
# process). Both first install what is missing. `make bench` builds the benchmarks and the
# content tools; `make profile` counts where a month of a new game spends its instructions
# (docs/benchmarks.md). docs/build.md says what each costs.

PACKAGES := build-essential cmake pkg-config ninja-build ccache lld \
            libsigc++-2.0-dev libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 \
            libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev \
            libphysfs-dev liblua5.4-dev libglm-dev libpugixml-dev \
            googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth

RUN_DIR  := build/release
TEST_DIR := build/asan
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
ARGS     ?=

BENCH_DIR    := build/rel
PROFILE_DIR  := build/profile
PROFILE_DAYS ?= 30

.PHONY: run test test-whole build bench deps clean profile

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

# The game and its archives only: the benchmarks and the tools the game does not run are
# `make bench`'s.
build: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TESTS=OFF -DCORVALA_BENCH=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS) --target Corvala2 corvala_archives

# Every benchmark and content tool, optimised; run them as build/rel/bin/bench_<name>
# (docs/benchmarks.md).
bench: deps
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ] && [ -z "$$SDL_VIDEODRIVER" ]; then \
	  echo "No display found: run 'xvfb-run -s \"-screen 0 1280x1024x24\" make run' to see the game in a virtual screen."; \
	else \
	  $(RUN_DIR)/bin/Corvala2 $(ARGS); \
	fi

test: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVALA_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@# No test skips itself on purpose: a skipped test means its suite's set-up failed.
	@cd $(TEST_DIR) && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  ctest --output-on-failure -j $(JOBS) --timeout 600 --output-log ctest.log; rc=$$?; \
	  if grep -q "did not run" ctest.log; then echo "Some tests did not run: a suite's set-up failed."; exit 1; fi; \
	  exit $$rc

# The same build, each test program run whole in one process instead of each test in its own:
# a test that leaves state behind for the next, as a game may for the next game, fails here.
# Only the failed tests are printed.
test-whole: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVALA_SANITIZE=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR)/test-whole && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
	  ctest --output-on-failure -j $(JOBS)

# Callgrind counts instructions in a simulated processor: no kernel support needed, and the
# same run gives the same counts. Only the synchronisation object's steps are counted, not
# the new game before them.
profile: deps
	@command -v valgrind >/dev/null 2>&1 || { \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y valgrind; }
	@cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TESTS=OFF >/dev/null
	@cmake --build $(BENCH_DIR) --target bench_YearBench corvala_archives -j $(JOBS)
	@mkdir -p $(PROFILE_DIR)
	@SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy valgrind --tool=callgrind \
	  --callgrind-out-file=$(PROFILE_DIR)/year.callgrind '--toggle-collect=CSynchronisation::Step()' \
	  $(BENCH_DIR)/bin/bench_YearBench --image=$(PROFILE_DIR)/day$(PROFILE_DAYS).cv2 --days=$(PROFILE_DAYS)
	@callgrind_annotate $(PROFILE_DIR)/year.callgrind > $(PROFILE_DIR)/year.txt
	@echo "Profile of $(PROFILE_DAYS) days: $(PROFILE_DIR)/year.callgrind (kcachegrind opens it); the ten costliest functions:"
	@grep -E '^ *[0-9,]+ \(' $(PROFILE_DIR)/year.txt | grep -v 'PROGRAM TOTALS' | head -n 10

clean:
	rm -rf build
