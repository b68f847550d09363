# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CONFIG ?= Release

.PHONY: deps configure build run test bench clean format format-check checked-build checked-test fuzz soak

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
	@$(MAKE) --no-print-directory checked-test

# The same suite built with clang, AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the test.
# Line tables only (-g1): reports still name file and line, and the build takes a tenth less time.
CHECKED ?= build-checked
SANITIZER_ENV = ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$(CURDIR)/tests/ubsan.supp
checked-build: deps
	@cmake -S . -B $(CHECKED) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
		-DCMAKE_CXX_COMPILER=clang++ -DBRANNOCK_SANITIZE=ON >/dev/null
	@cmake --build $(CHECKED) -j $(JOBS)

checked-test: checked-build
	$(SANITIZER_ENV) ctest --test-dir $(CHECKED) --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS (default 150); new inputs land in $(CHECKED)/fuzz-corpus/<name>.
FUZZ_SECONDS ?= 150
fuzz: checked-build
	@for f in $(CHECKED)/fuzz_*; do n=$${f##*/fuzz_}; mkdir -p $(CHECKED)/fuzz-corpus/$$n; \
		echo "== $$n ($(FUZZ_SECONDS) s)"; \
		$(SANITIZER_ENV) $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
			$(CHECKED)/fuzz-corpus/$$n fuzz/corpus/$$n || exit 1; done

# The long kill test: hundreds of SIGKILLs at random moments.
soak: build
	BRANNOCK_SOAK=1 $(BUILD)/test_app --gtest_filter='Kill*'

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
