// The main of the tests built against one processor's copy of the engine's
// vector loops (see core/CMakeLists.txt): they run when this processor can
// run that copy, and are skipped (status 77, which ctest reports as skipped)
// when it cannot, before any of the copy's code has run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

bool ProcessorRuns(const char* target)
{
    __builtin_cpu_init();
    if (std::strcmp(target, "baseline") == 0) {
        return true;
    }
    if (std::strcmp(target, "avx2") == 0) {
        return __builtin_cpu_supports("avx2");
    }
    if (std::strcmp(target, "x86-64-v4") == 0) {
        return __builtin_cpu_supports("x86-64-v4");
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (!ProcessorRuns(TERVALE_VECTOR_TARGET)) {
        std::printf("skipped: this processor cannot run the %s build\n", TERVALE_VECTOR_TARGET);
        return 77;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
