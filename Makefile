# The front door: `make run` builds and starts the game, `make test` builds and runs the
# tests under AddressSanitizer and UBSan. Both first install what is missing.

PACKAGES := build-essential cmake pkg-config ninja-build ccache \
            libsigc++-2.0-dev libsdl2-dev libepoxy-dev libgl1-mesa-dri libegl-mesa0 \
            libsdl2-ttf-dev fonts-dejavu-core libsdl2-image-dev libsdl2-mixer-dev libvorbis-dev \
            libphysfs-dev liblua5.4-dev libglm-dev libpugixml-dev \
            googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth

RUN_DIR  := build/release
TEST_DIR := build/asan
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
ARGS     ?=

.PHONY: run test build deps clean

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg -s $$p >/dev/null 2>&1 || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO="sudo"; fi; \
	  $$SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y $$missing; \
	fi

build: deps
	@cmake -S . -B $(RUN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVALA_TESTS=OFF >/dev/null
	@cmake --build $(RUN_DIR) -j $(JOBS)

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

clean:
	rm -rf build
