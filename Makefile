# The two commands a newcomer needs: `make run` (the demo) and `make test` (the whole suite, once,
# in the sanitizer build). `make check` runs the suite in the dev build, for quick runs while working.
# The demo: the game from its first loading scene, the bot pressing through the menus and playing
# the whole course; what happens also goes to EVENTS, one JSON a line. SCENE=file plays one scene.
SECONDS_TO_RUN ?= 240
SCENE ?=
EVENTS ?= build/run.events.jsonl
# The sanitizer suite runs one test program per core (CTest starts the longest first).
TEST_JOBS ?= $(shell nproc)

.PHONY: run test check bench build bootstrap format clean

bootstrap:
	scripts/bootstrap

build: bootstrap
	cmake --preset dev >/dev/null
	cmake --build --preset dev

run: build
	build/dev/app/cumbre $(if $(SCENE),--scene $(SCENE)) --seconds $(SECONDS_TO_RUN) --events $(EVENTS)

test: bootstrap
	scripts/check-layers
	cmake --preset asan >/dev/null
	cmake --build --preset asan
	ctest --preset asan -j $(TEST_JOBS)

check: build
	ctest --preset dev

bench: bootstrap
	cmake --preset release >/dev/null
	cmake --build --preset release
	scripts/run-benches build/release

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
