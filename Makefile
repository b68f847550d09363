# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CONFIG ?= Release

.PHONY: deps configure build run test bench clean format format-check

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(CONFIG) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/brannock $(ARGS)

test: build format-check
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benches
	@bash bench/run.sh $(BUILD)

format:
	clang-format -i $$(git ls-files '*.h' '*.cpp')

# The style is one: any file that clang-format would change fails the tests.
format-check: deps
	@clang-format --dry-run --Werror $$(git ls-files '*.h' '*.cpp') || \
		{ echo "brannock: unformatted files above; run make format"; exit 1; }

clean:
	rm -rf $(BUILD)
