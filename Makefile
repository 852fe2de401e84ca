# The two commands of README.md: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
SUDO := $(shell [ "$$(id -u)" -ne 0 ] && echo sudo)

.PHONY: setup setup-run build run test test-asan test-tsan format-check bench soak fuzz \
        screenshots songs-report accent-report package install uninstall format clean web serve-web \
        test-web windows test-windows

# Two lists of packages: what running needs, and what the tests need on top of it.
setup:
	@bash scripts/setup.sh

setup-run:
	@bash scripts/setup.sh run

# Configured every time (it takes a moment): tests join the build once their packages are there.
CONFIGURE = cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: setup
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

run: setup-run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target vantrel
	./$(BUILD)/vantrel

# Every test: the source's format, the normal build's whole suite, then the unit tests under the
# address and undefined-behaviour sanitizers, the threads' hand-overs under ThreadSanitizer, the
# fuzzers for a short, bounded time, then the page in headless Chromium, then the Windows build
# under wine. A failing stage does not hide the later ones: all of them run, and the target fails
# if any of them failed.
test: build
	@status=0; \
	$(MAKE) format-check || status=1; \
	(cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600) || status=1; \
	$(MAKE) test-asan || status=1; \
	$(MAKE) test-tsan || status=1; \
	$(MAKE) fuzz || status=1; \
	$(MAKE) test-web || status=1; \
	$(MAKE) test-windows || status=1; \
	[ $$status -eq 0 ] || echo "make test: a stage failed (see above)"; \
	exit $$status

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVANTREL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j $(JOBS) -L unit --timeout 600

# The intro as a web page in $(WEB_BUILD)/site, and a server for it on http://127.0.0.1:8080/.
web:
	bash scripts/web.sh $(WEB_BUILD) $(BUILD) $(JOBS)

# The page's tests in headless Chromium (its shot against the desktop's frame, the running show,
# the user's modules); the page's screenshot lands in $(WEB_BUILD)/test-out/page.png.
test-web: build
	bash scripts/web-test.sh $(WEB_BUILD) $(BUILD) $(JOBS)

serve-web: web
	node web/serve.js $(WEB_BUILD)/site $(WEB_PORT)

# The tests whose threads share memory: the output device's mixing thread against the main
# thread, the instrument syncs' hits handed to the frame, and the video writer's queue to its
# encoding thread.
TSAN_TESTS = test_modplayer music_device_tests render_tests
test-tsan: setup
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DVANTREL_TSAN=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/scripts/tsan.supp" \
	  ctest --output-on-failure -j $(JOBS) --timeout 120 --no-tests=error \
	    -R '^(Device|HeardHitsOnTheDevice|VideoTest)\.'

# Fails on any file that clang-format would change; `make format` changes them.
format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

fuzz: setup
	bash scripts/fuzz.sh

# The headless figures, then the live program's in a window on Xvfb (scripts/live-bench.sh).
bench: build
	./$(BUILD)/vantrel-bench
	bash scripts/live-bench.sh $(BUILD)

soak: build
	bash scripts/soak.sh $(BUILD)

# The README's pictures, written by the real frame pipeline.
screenshots: build
	bash scripts/screenshots.sh $(BUILD) docs/screenshots

# For the songs' developers: each song's first 90 s, its spectrogram, its self-similarity map and
# its measures, in $(BUILD)/songs-report (not part of make test), beside the same of three
# human-written modules from a Debian game package (fetched there, never kept with the songs).
songs-report: build
	mkdir -p $(BUILD)/songs-report
	./$(BUILD)/tests/songs/song-report $(BUILD)/songs-report | tee $(BUILD)/songs-report/summary.txt
	bash tests/songs/fetch-human-modules.sh $(BUILD)/songs-report/human >/dev/null
	./$(BUILD)/tests/songs/song-report --compare $(BUILD)/songs-report/human \
	  $(BUILD)/songs-report/human/*.mod | tee $(BUILD)/songs-report/human.txt
	for wav in $(BUILD)/songs-report/song-*.wav $(BUILD)/songs-report/human/*.wav; do \
	  sox "$$wav" -n remix 1,2 spectrogram -x 1200 -y 513 -z 90 -t "$$(head -n1 $${wav%.wav}.txt)" \
	    -o "$${wav%.wav}.png" || exit 1; \
	done

# How the accents found follow real modules: fetches the module files of a few Debian game
# packages into $(BUILD)/module-corpus and measures them (not part of make test).
accent-report: build
	bash scripts/accent-report.sh $(BUILD)

# A Debian package of the installed files, build/vantrel_VERSION_ARCH.deb.
package: setup-run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	cmake --build $(BUILD) --target package

# Installs into PREFIX (default /usr/local); the list of what it installed is kept for uninstall,
# apart from install_manifest.txt, which packaging overwrites.
install: setup-run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	$(SUDO) cmake --install $(BUILD) --prefix $(PREFIX)
	$(SUDO) cp $(BUILD)/install_manifest.txt $(BUILD)/installed-files.txt

uninstall:
	@[ -f $(BUILD)/installed-files.txt ] || { echo "nothing installed from $(BUILD)"; exit 1; }
	$(SUDO) xargs -d '\n' rm -f < $(BUILD)/installed-files.txt
	$(SUDO) rmdir --ignore-fail-on-non-empty $$(grep -m1 '/share/doc/vantrel/' $(BUILD)/installed-files.txt | xargs dirname)
	$(SUDO) rm $(BUILD)/installed-files.txt

# The Windows programs and build-windows/vantrel-VERSION-win64.zip (scripts/windows-build.sh).
windows:
	bash scripts/windows-build.sh $(JOBS)

# The Windows programs under wine against this build: unit tests, tools, frames, window and box.
test-windows: build windows
	bash tests/windows/run_stage.sh $(BUILD) build-windows $(JOBS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-fuzz $(WEB_BUILD)
