// The merge engine on hostile templates: the input is the template's bytes.

#include "FuzzMergeRun.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MergeRun run;
    run.run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
