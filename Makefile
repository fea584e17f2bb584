# The two commands of the README:
#   make demo   set up, build, generate the demo game folder and run koredit in it
#   make test   set up, build and run every test: the unit and end-to-end
#               tests, the unit tests again under AddressSanitizer and
#               UndefinedBehaviorSanitizer, a short run of each fuzz target,
#               lintian on the Debian package, the unit tests built for
#               Windows and run under wine, and the page of the web build in
#               headless Chromium
# On demand:
#   make demo-reset  the demo game folder back as it was generated
#   make bench       the terminal-output, start-up and memory figures,
#                    koredit.exe's start-up and console output under wine,
#                    and the page's download, load and key times in
#                    headless Chromium beside the Linux build's
#   make fuzz-long   each fuzz target for FUZZ_SECONDS (default 600) seconds
#   make test-windows  the unit tests for Windows alone, under wine
#   make install     install under PREFIX (default /usr/local)
#   make deb         build a Debian package with CPack
#   make fresh-check as root: the two commands on a freshly made minimal
#                    Debian 12 (debootstrap), with what they installed and
#                    how long each took
#   make windows     cross-compile koredit.exe for 64-bit Windows and pack
#                    build-windows/koredit-VERSION-windows-x64.zip, with its
#                    SHA-256 beside it (.zip.sha256), which it prints
#   make web         build the page with Emscripten: build-web/index.html and
#                    the files beside it, a static folder any host serves
#                    (python3 -m http.server -d build-web on this machine)
#   make test-web    the page in headless Chromium, on make web's folder,
#                    held to the Linux build's bytes
# Each sets up only what it needs (scripts/install-deps.sh build, deb, test,
# windows or web): the tests' and the fuzz targets' tools are for make test
# alone.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
WINDOWS_BUILD ?= build-windows
WINDOWS_TEST_BUILD ?= build-windows-tests
WEB_BUILD ?= build-web
FUZZ_SECONDS ?= 600
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all deps deps-deb deps-test deps-windows deps-web build build-tests demo demo-reset test test-main test-sanitize \
        test-fuzz test-windows test-web build-sanitize build-fuzz build-windows-tests fuzz-long bench install deb windows \
        web fresh-check clean

all: build

deps:
	@scripts/install-deps.sh build

deps-deb:
	@scripts/install-deps.sh deb

deps-test:
	@scripts/install-deps.sh test

deps-windows:
	@scripts/install-deps.sh windows

deps-web:
	@scripts/install-deps.sh web

# A first build leaves the tests out, as their tools may not be there; make
# test turns them on in the same tree.
$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOREDIT_BUILD_TESTS=OFF

$(SANITIZE_BUILD)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOREDIT_SANITIZE=ON -DKOREDIT_WERROR=ON

# The release build of koredit.exe, with no tests.
$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKOREDIT_BUILD_TESTS=OFF

# The unit tests for Windows, in a tree of their own beside the release.
$(WINDOWS_TEST_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_TEST_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DKOREDIT_BUILD_TESTS=ON

# The browser build, with Debian's emscripten, whose tools find Debian's
# acorn module only through NODE_PATH where node is not Debian's own
# (NodeSource's, say).
WEB_ENV = NODE_PATH=/usr/share/nodejs
$(WEB_BUILD)/CMakeCache.txt:
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=MinSizeRel -DKOREDIT_BUILD_TESTS=OFF

$(FUZZ_BUILD)/CMakeCache.txt:
	cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DKOREDIT_FUZZ=ON -DKOREDIT_BUILD_TESTS=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-tests: deps-test $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKOREDIT_BUILD_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-sanitize: deps-test $(SANITIZE_BUILD)/CMakeCache.txt
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target unit_tests

build-fuzz: deps-test $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

build-windows-tests: deps-windows $(WINDOWS_TEST_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_TEST_BUILD) -j $(JOBS) --target unit_tests koredit make_demo_folder

demo: build
	$(BUILD)/koredit $(BUILD)/demo

# The demo folder generated anew: kor.exe, WEAP.DB and README.DOC as they
# were, and no backup, left-over or lock of an earlier run.
demo-reset: build
	rm -rf $(BUILD)/demo
	cmake --build $(BUILD) --target demo_folder

test: test-main test-sanitize test-fuzz test-windows test-web

test-main: build-tests
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests only: the end-to-end runs drive the normal binary.
test-sanitize: build-sanitize
	cd $(SANITIZE_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -L unit

test-fuzz: build-fuzz
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS) -L fuzz

# The Windows tests (the unit tests, and the programs end to end) run under
# wine in a Wine prefix of their tree's own, made on the first run, each
# program started by tests/wine/run_under_wine.sh.
test-windows: build-windows-tests
	cd $(WINDOWS_TEST_BUILD) && ctest --output-on-failure -j $(JOBS) -L windows

# The page in Debian's Chromium, headless, served from the web build's
# folder on 127.0.0.1, held to the Linux build's bytes for the same keys;
# with the tests, the page's test vehicle is built too (build-web/probe/).
test-web: deps-test web build
	$(WEB_ENV) cmake -S . -B $(WEB_BUILD) -DKOREDIT_BUILD_TESTS=ON -DKOREDIT_LINUX_BUILD=$(abspath $(BUILD)) >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS) -L browser

fuzz-long: build-fuzz
	tests/fuzz/run_long.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The page's figures run its page in headless Chromium, with the tests'
# driver, beside the Linux build's.
bench: build deps-windows $(WINDOWS_BUILD)/CMakeCache.txt deps-test web
	cmake --build $(BUILD) -j $(JOBS) --target bench
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target bench
	node bench/page_bench.mjs $(WEB_BUILD) $(BUILD)/koredit $(BUILD)/demo

install: build
	cmake --install $(BUILD) --strip $(if $(PREFIX),--prefix $(PREFIX))

deb: deps-deb build
	cd $(BUILD) && cpack -G DEB

web: deps-web $(WEB_BUILD)/CMakeCache.txt
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The page: $(WEB_BUILD)/index.html (to try it: python3 -m http.server -b 127.0.0.1 -d $(WEB_BUILD))"

windows: deps-windows $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake -DBUILD=$(abspath $(WINDOWS_BUILD)) -P cmake/windows_zip.cmake

# On demand, as root: the README's two commands on a minimal Debian 12 that
# has git alone, made with debootstrap in a temporary folder.
fresh-check:
	scripts/fresh_check.sh

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(WINDOWS_BUILD) $(WINDOWS_TEST_BUILD) $(WEB_BUILD)
