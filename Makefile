# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
# The demo's build: the program and the example writer alone, so it needs
# no test library and no compiler beyond g++.
DEMO_BUILD ?= build-demo
# Keeps the build's output to its progress lines.
MAKEFLAGS += --no-print-directory

.PHONY: deps demo-deps build demo test bench clean

deps:
	@tools/install-deps.sh

demo-deps:
	@tools/install-deps.sh --demo

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: demo-deps
	cmake -S . -B $(DEMO_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_TESTS=OFF -DQUARNEX_BENCH=OFF >/dev/null
	cmake --build $(DEMO_BUILD) -j $(JOBS) --target quarnex make_example
	@tools/demo.sh $(DEMO_BUILD)

test: deps
	@tools/test.sh

bench: deps
	@bench/run.sh

# demo/ is the scratch working directory of `make demo`.
clean:
	rm -rf build build-* demo
