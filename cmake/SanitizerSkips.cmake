# The tests that the sanitizer build (KORVAN_ASAN, scripts/sanitize.sh) does
# not run, each followed by the reason. This is the one place they are named:
# korvan_add_test registers each of them as a test that says why it is
# skipped, and ctest counts it as not run.
set(KORVAN_SANITIZER_SKIPS
)
