# Sanitizer options for every test of the sanitized tree (OSTREL_SANITIZE=ON). ctest reads
# the generated sanitizer-environment.cmake before it runs anything, and the options it sets
# are inherited by every test process, also by tests added later and by hosts that load the
# sanitized bundle. Options already in the caller's environment come last, so they win
# (e.g. ASAN_OPTIONS=detect_leaks=0 for a quick look at something else).
#
# The suppression files list only reports from third-party code, each with its reason;
# nothing of ours is ever suppressed there.
set(OSTREL_SANITIZER_FILES "${CMAKE_CURRENT_LIST_DIR}")
set(OSTREL_ASAN_OPTIONS "detect_leaks=1:check_initialization_order=1:strict_string_checks=1:halt_on_error=1")
set(OSTREL_UBSAN_OPTIONS "halt_on_error=1:print_stacktrace=1:suppressions=${OSTREL_SANITIZER_FILES}/ubsan.supp")
set(OSTREL_LSAN_OPTIONS "print_suppressions=0:suppressions=${OSTREL_SANITIZER_FILES}/lsan.supp")

set(OSTREL_SANITIZER_ENVIRONMENT "${CMAKE_CURRENT_BINARY_DIR}/sanitizer-environment.cmake")
file(WRITE "${OSTREL_SANITIZER_ENVIRONMENT}" "\
# Made by tests/sanitizers/SanitizerOptions.cmake; read by ctest.
set(ENV{ASAN_OPTIONS} \"${OSTREL_ASAN_OPTIONS}:\$ENV{ASAN_OPTIONS}\")
set(ENV{UBSAN_OPTIONS} \"${OSTREL_UBSAN_OPTIONS}:\$ENV{UBSAN_OPTIONS}\")
set(ENV{LSAN_OPTIONS} \"${OSTREL_LSAN_OPTIONS}:\$ENV{LSAN_OPTIONS}\")
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${OSTREL_SANITIZER_ENVIRONMENT}")
