# Two commands for a fresh Debian machine:
#   make demo   installs what is missing, builds, seeds the local cloud and starts the kiosk
#   make test   installs what is missing, builds everything and runs every test suite
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
FRONTEND := frontend
# Front-end build settings: "demo" talks to localcloud on loopback (frontend/.env.demo); a deployment
# builds with FRONTEND_MODE=production and its own VITE_* values.
FRONTEND_MODE ?= demo

.PHONY: all deps build build-frontend build-cpp test test-cpp test-frontend test-integration demo bench clean

all: build

deps:
	@bash scripts/install-deps.sh

build: deps build-frontend build-cpp

build-frontend:
	@cd $(FRONTEND) && npx vite build --mode $(FRONTEND_MODE) --logLevel warn

build-cpp:
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANO_AUTOMATION=ON >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@$(MAKE) --no-print-directory test-cpp test-frontend test-integration

test-cpp:
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

test-frontend:
	@cd $(FRONTEND) && npx tsc --noEmit -p tsconfig.json
	@cd $(FRONTEND) && npx vitest run

# Tests that drive real processes: headless Chromium, the local cloud, the Firebase client.
test-integration:
	@cd $(FRONTEND) && npx vitest run --config vitest.integration.config.ts

demo: build
	@bash scripts/demo.sh

bench: build
	@bash bench/run.sh

clean:
	rm -rf $(BUILD) $(FRONTEND)/dist
