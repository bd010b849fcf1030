# Two commands for a fresh Debian machine:
#   make demo   installs what is missing, builds, seeds the local cloud and starts the kiosk
#   make test   installs what is missing, builds everything and runs every test suite
SHELL := /bin/bash
BUILD ?= build
# The optimised (-O3) build: compiled and unit-tested by `make test`, measured by `make bench`.
RELEASE_BUILD ?= build-release
# The shell's fuzz targets (clang, libFuzzer, sanitizers), run by `make test` for FUZZ_SECONDS each.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
FRONTEND := frontend
# Front-end build settings: "demo" talks to localcloud on loopback (frontend/.env.demo); a deployment
# builds with FRONTEND_MODE=production and its own VITE_* values.
FRONTEND_MODE ?= demo
# localcloud's port for `make demo`; the page is built to talk to it (two demos side by side: README).
DEMO_PORT ?= 8787

.PHONY: all deps build build-frontend build-cpp build-demo soak build-release build-fuzz test test-cpp test-release test-fuzz test-frontend test-integration demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps build-frontend build-cpp

build-frontend:
	@cd $(FRONTEND) && npx vite build --mode $(FRONTEND_MODE) --logLevel warn

build-cpp:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_AUTOMATION=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-release: deps build-frontend
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

build-fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DVELTRANO_FUZZ=ON -DVELTRANO_COMPONENTS=shell >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets

test: build build-release build-fuzz
	@$(MAKE) --no-print-directory test-cpp test-release test-fuzz test-frontend test-integration

# The shell's fuzz targets side by side, each for FUZZ_SECONDS, from the committed corpus.
test-fuzz:
	@bash shell/fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

test-cpp:
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Every C++ test again on the optimised build, the host's end-to-end test included; the long
# journeys through the kiosk in the real host (<name>_host_e2e) run once, on $(BUILD).
test-release:
	@cd $(RELEASE_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600 -E '_host_e2e$$'

test-frontend:
	@cd $(FRONTEND) && npx tsc --noEmit -p tsconfig.json
	@cd $(FRONTEND) && npx tsc --noEmit -p tsconfig.webdriver.json
	@cd $(FRONTEND) && npx vitest run

# Tests that drive real processes: headless Chromium, the local cloud, the Firebase client.
test-integration:
	@cd $(FRONTEND) && npx vitest run --config vitest.integration.config.ts

build-demo demo: export VITE_CLOUD_EMULATOR_HOST ?= 127.0.0.1:$(DEMO_PORT)
build-demo demo: export VITE_FONTS_API_URL ?= http://127.0.0.1:$(DEMO_PORT)/fonts/
# Only what the demo runs: the page, the host and localcloud (the tests and benchmarks are not built).
build-demo: deps build-frontend
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_AUTOMATION=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target tessarine-veltrano localcloud

# The long soak: SOAK_SESSIONS visitor sessions in a row in the real host over WebDriver (`make test`
# runs 100 of them in the WebDriver suite); the memory curve goes to build/soak/soak-memory.csv.
SOAK_SESSIONS ?= 1000
soak: build-demo
	@cd $(FRONTEND) && SOAK_SESSIONS=$(SOAK_SESSIONS) LOCALCLOUD_BIN=$(abspath $(BUILD))/bin/localcloud \
	  WEBDRIVER_E2E_OUT=$(abspath $(BUILD))/soak npx vitest run --config vitest.webdriver.config.ts soak.test.ts

demo: build-demo
	@BUILD=$(BUILD) DEMO_PORT=$(DEMO_PORT) bash scripts/demo.sh

bench: build build-release
	@BUILD=$(RELEASE_BUILD) bash bench/run.sh

clean:
	rm -rf $(BUILD) $(RELEASE_BUILD) $(FUZZ_BUILD) $(FRONTEND)/dist
