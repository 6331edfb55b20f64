/*
 * Declares a reader that holds nothing but the file name used in its messages. The JSON value and
 * its path are passed to each call, so one const reader serves a whole document.
 */
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace eng {

// Reading helpers shared by the clip and controller files: every fault throws
// std::runtime_error("<file>: <JSON path>: <reason>").
class AnimationJsonReader {
  public:
    using Json = nlohmann::json;

    explicit AnimationJsonReader(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }

    // Marked noreturn, so callers may use a value right after the check that guards it, and
    // functions may end in this call.
    [[noreturn]] void fail(const std::string& path, const std::string& reason) const;

    static Json parse(std::string_view text, const std::string& file);

    // An object whose keys are all among `allowed`.
    void expectObject(const Json& json, const std::string& path,
                      std::initializer_list<std::string_view> allowed) const;
    // Null when the key is absent or its value is null.
    const Json* member(const Json& object, std::string_view key) const;

    std::string string(const Json& object, std::string_view key, const std::string& path) const;
    std::optional<std::string> optionalString(const Json& object, std::string_view key,
                                              const std::string& path) const;
    std::optional<float> optionalNumber(const Json& object, std::string_view key,
                                        const std::string& path) const;
    // Takes the value itself and its full path, unlike optionalNumber, which appends the key; this
    // suits array elements.
    float number(const Json& value, const std::string& path) const;
    std::optional<bool> optionalBool(const Json& object, std::string_view key,
                                     const std::string& path) const;
    // When required is false an absent key gives an empty array.
    const Json& array(const Json& object, std::string_view key, const std::string& path,
                      bool required) const;

  private:
    std::string file_;
};

}  // namespace eng
