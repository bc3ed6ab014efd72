// Runs a fuzz target over stored inputs, as an ordinary test: every file named
// on the command line, and every file in the folders named there but dot files.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "FuzzSupport.h"

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path given = argv[i];
        if (fs::is_directory(given)) {
            std::vector<fs::path> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(given)) {
                // Dot files only keep a folder in version control.
                if (entry.is_regular_file() && !entry.path().filename().string().starts_with('.')) {
                    found.push_back(entry.path());
                }
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(given)) {
            inputs.push_back(given);
        } else {
            std::fprintf(stderr, "no such input: %s\n", given.c_str());
            return 1;
        }
    }
    for (const fs::path& input : inputs) {
        std::printf("%s\n", input.c_str());
        std::fflush(stdout);
        const tervale::fuzz::Bytes bytes = tervale::fuzz::ReadAll(input);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
