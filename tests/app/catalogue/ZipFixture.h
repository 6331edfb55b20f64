#pragma once

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::testing {

// The bytes of a zip archive holding these entries, as the content server sends a template.
inline std::string zipWith(const std::vector<std::pair<std::string, std::string>>& entries) {
    // Test programs run side by side: each writes its own scratch archive.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zorvik-test-archive-" + std::to_string(::getpid()) + ".zip"))
                                 .string();
    std::filesystem::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, content] : entries) {
        zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
    }
    zip_close(archive);
    std::ifstream in(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    in.close();
    std::filesystem::remove(path);
    return bytes;
}

}  // namespace zorvik::testing
