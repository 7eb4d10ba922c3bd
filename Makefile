# The two commands of the README: `make demo` and `make test`.
JOBS ?= $(shell nproc)
BUILD ?= build
# (demo) Keeps the build's output to its progress lines.
MAKEFLAGS += --no-print-directory

.PHONY: deps build demo test bench clean

deps:
	@tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

demo: build
	@tools/demo.sh $(BUILD)

test: deps
	@tools/test.sh

bench: deps
	@bench/run.sh

# (demo) demo/ is the scratch working directory of `make demo`.
clean:
	rm -rf build build-* demo
