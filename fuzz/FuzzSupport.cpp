#include "FuzzSupport.h"

// libFuzzer calls this once before the first input, in every target.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    signet::fuzz::quietMessages();
    return 0;
}
