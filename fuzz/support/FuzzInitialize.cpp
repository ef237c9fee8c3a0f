// Linked into every fuzz target: the one quiet console they share. Readers report bad
// input through the console, and millions of lines would drown libFuzzer's own output
// and slow every run down.
#include <string>

#include "engine/core/Console.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetSink([](engine::LogLevel, const std::string&, const engine::Object*) {});
    return 0;
}
