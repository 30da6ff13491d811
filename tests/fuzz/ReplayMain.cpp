// Runs every file of the given corpus folders through the target once, so
// that the corpus inputs are checked by every build, libFuzzer or not.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p_pData, size_t p_nSize);

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readAll(const fs::path& p_objPath) {
    std::ifstream in(p_objPath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s CORPUS_DIR...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        std::vector<fs::path> vecFiles;
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[i], ec))
            if (entry.is_regular_file()) vecFiles.push_back(entry.path());
        // An empty or missing folder would pass without testing anything.
        if (ec || vecFiles.empty()) {
            fprintf(stderr, "no corpus files in %s\n", argv[i]);
            return 2;
        }
        std::sort(vecFiles.begin(), vecFiles.end());
        for (const fs::path& objFile : vecFiles) {
            fprintf(stderr, "replay %s\n", objFile.c_str());
            const std::vector<uint8_t> vecData = readAll(objFile);
            LLVMFuzzerTestOneInput(vecData.data(), vecData.size());
        }
        fprintf(stderr, "%zu input(s) of %s replayed\n", vecFiles.size(), argv[i]);
    }
    return 0;
}
