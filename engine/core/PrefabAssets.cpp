#include "engine/core/PrefabAssets.h"

#include <cxxabi.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <utility>

#include "engine/core/PrefabError.h"

namespace eng {
namespace {

struct ZipArchiveCloser {
    // Read-only use: discard, so nothing is ever written back.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipArchiveCloser>;
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

struct LoaderEntry {
    std::string extension;
    std::function<std::shared_ptr<void>(std::span<const std::uint8_t>, const std::string&)> load;
};

std::map<std::type_index, std::vector<LoaderEntry>>& loaderTable() {
    static std::map<std::type_index, std::vector<LoaderEntry>> table;
    return table;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string extensionOf(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return {};
    }
    return lowercase(name.substr(dot + 1));
}

// A name that stays inside its folder: relative, without ".." parts.
bool isContainedName(std::string_view name) {
    if (name.empty() || name.front() == '/') {
        return false;
    }
    while (!name.empty()) {
        const std::size_t slash = name.find('/');
        if (name.substr(0, slash) == "..") {
            return false;
        }
        name = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    }
    return true;
}

std::string zipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

bool isLinkEntry(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0) {
        return false;
    }
    return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

PrefabAssets::Bytes readEntry(zip_t* archive, zip_uint64_t index, const std::string& zipName,
                              const std::string& entryName) {
    ZipFile file(zip_fopen_index(archive, index, 0));
    if (!file) {
        throw PrefabError(zipName, "",
                          "cannot read entry \"" + entryName + "\": " + zip_strerror(archive));
    }
    // Grown as data arrives rather than sized from the header, which the archive may misstate.
    PrefabAssets::Bytes bytes;
    std::uint8_t chunk[64 * 1024];
    while (true) {
        const zip_int64_t got = zip_fread(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            throw PrefabError(
                zipName, "",
                "cannot read entry \"" + entryName + "\": " + zip_file_strerror(file.get()));
        }
        if (got == 0) {
            return bytes;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

}  // namespace

std::string PrefabAssets::typeName(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

void PrefabAssets::addLoader(std::type_index type, std::string extension, AnyLoader loader) {
    std::string key = lowercase(extension);
    if (!key.empty() && key.front() == '.') {
        key.erase(0, 1);
    }
    auto& loaders = loaderTable()[type];
    for (LoaderEntry& entry : loaders) {
        if (entry.extension == key) {
            entry.load = std::move(loader);
            return;
        }
    }
    loaders.push_back({std::move(key), std::move(loader)});
}

void PrefabAssets::removeLoaders(std::type_index type) {
    loaderTable().erase(type);
}

const PrefabAssets::AnyLoader* PrefabAssets::findLoader(std::type_index type,
                                                        std::string_view name) {
    const auto found = loaderTable().find(type);
    if (found == loaderTable().end()) {
        return nullptr;
    }
    const std::string extension = extensionOf(name);
    const AnyLoader* fallback = nullptr;
    for (const LoaderEntry& entry : found->second) {
        if (entry.extension == extension) {
            return &entry.load;
        }
        if (entry.extension.empty()) {
            fallback = &entry.load;
        }
    }
    return fallback;
}

std::shared_ptr<PrefabAssets> PrefabAssets::fromEntries(Entries entries) {
    auto assets = std::make_shared<PrefabAssets>();
    assets->entries_ = std::move(entries);
    return assets;
}

std::shared_ptr<PrefabAssets> PrefabAssets::fromFolder(std::filesystem::path folder) {
    auto assets = std::make_shared<PrefabAssets>();
    assets->folder_ = std::move(folder);
    return assets;
}

PrefabAssets::Entries PrefabAssets::readZip(const std::filesystem::path& zipFile) {
    const std::string zipName = zipFile.string();
    int code = 0;
    ZipArchive archive(zip_open(zipName.c_str(), ZIP_RDONLY, &code));
    if (!archive) {
        throw PrefabError(zipName, "", "cannot open the bundle: " + zipErrorText(code));
    }
    Entries entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0 ||
            (stat.valid & ZIP_STAT_NAME) == 0) {
            throw PrefabError(
                zipName, "",
                "cannot read entry " + std::to_string(i) + ": " + zip_strerror(archive.get()));
        }
        const std::string name = stat.name;
        if (!name.empty() && name.back() == '/') {
            continue;  // a folder
        }
        if (!isContainedName(name) || isLinkEntry(archive.get(), index)) {
            throw PrefabError(zipName, "",
                              "refusing entry \"" + name +
                                  "\": absolute names, \"..\" and links are not allowed");
        }
        if (entries.count(name) != 0) {
            throw PrefabError(zipName, "", "entry \"" + name + "\" appears twice");
        }
        entries.emplace(name, readEntry(archive.get(), index, zipName, name));
    }
    return entries;
}

const PrefabAssets::Bytes* PrefabAssets::entry(std::string_view name) const {
    const auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
}

std::optional<PrefabAssets::Bytes> PrefabAssets::readFromFolder(std::string_view name) const {
    namespace fs = std::filesystem;
    if (!isContainedName(name)) {
        throw std::runtime_error("asset name \"" + std::string(name) +
                                 "\" leaves the prefab's folder");
    }
    std::error_code error;
    const fs::path folder = fs::weakly_canonical(*folder_, error);
    const fs::path file = fs::weakly_canonical(*folder_ / fs::path(name), error);
    if (error || !fs::is_regular_file(file, error)) {
        return std::nullopt;
    }
    // A link inside the folder must not lead out of it either.
    const auto mismatch = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (mismatch.first != folder.end()) {
        throw std::runtime_error("asset \"" + std::string(name) + "\" leads outside the folder " +
                                 folder.string());
    }
    std::ifstream in(file, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    Bytes bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (!in || size < 0 ||
        !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        throw std::runtime_error("cannot read " + file.string());
    }
    return bytes;
}

std::shared_ptr<void> PrefabAssets::load(std::string_view name, std::type_index type) {
    CacheKey key{std::string(name), type};
    if (const auto cached = cache_.find(key); cached != cache_.end()) {
        return cached->second;
    }
    std::optional<Bytes> fromFolder;
    std::span<const std::uint8_t> bytes;
    if (folder_) {
        fromFolder = readFromFolder(name);
        if (!fromFolder) {
            return nullptr;
        }
        bytes = *fromFolder;
    } else if (const Bytes* stored = entry(name)) {
        bytes = *stored;
    } else {
        return nullptr;
    }
    const AnyLoader* loader = findLoader(type, name);
    if (loader == nullptr) {
        throw std::runtime_error("no loader for " + typeName(type) +
                                 " assets is registered for \"" + key.name + "\"");
    }
    std::shared_ptr<void> asset = (*loader)(bytes, key.name);
    if (!asset) {
        throw std::runtime_error("the " + typeName(type) + " loader gave nothing for \"" +
                                 key.name + "\"");
    }
    cache_.emplace(std::move(key), asset);
    return asset;
}

void PrefabAssets::decodeAll() {
    std::vector<std::pair<std::string, std::type_index>> wanted;
    for (const auto& [name, bytes] : entries_) {
        const std::string extension = extensionOf(name);
        for (const auto& [type, loaders] : loaderTable()) {
            for (const LoaderEntry& loader : loaders) {
                if (!extension.empty() && loader.extension == extension) {
                    wanted.emplace_back(name, type);
                }
            }
        }
    }
    for (const auto& [name, type] : wanted) {
        try {
            load(name, type);
        } catch (const std::exception&) {
            // Reported, with the field's place, when a field asks for it.
        }
    }
}

}  // namespace eng
