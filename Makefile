# make run  — install what is missing, build, start the program
# make test — install what is missing, build, run every test
BUILD_DIR := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(if $(shell command -v ninja 2>/dev/null),-G Ninja,)

# Chromium's sandbox refuses to start as root; only then is it switched off.
ifeq ($(shell id -u),0)
ROOT_ENV := QTWEBENGINE_DISABLE_SANDBOX=1
ROOT_NOTE := @echo "make: running as root, so the web engine's sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)"
endif

# Without a display the program runs inside a virtual X server.
ifeq ($(strip $(DISPLAY)$(WAYLAND_DISPLAY)),)
RUN_WRAPPER := xvfb-run -a
endif

.PHONY: all deps configure build run test clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/CMakeCache.txt ]; then \
	  cmake -S . -B $(BUILD_DIR) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo; \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(ROOT_NOTE)
	@$(ROOT_ENV) $(RUN_WRAPPER) $(BUILD_DIR)/Lumivast_Streaming/lumivast-streaming

test: build
	$(ROOT_NOTE)
	@cd $(BUILD_DIR) && $(ROOT_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	@rm -rf $(BUILD_DIR)
