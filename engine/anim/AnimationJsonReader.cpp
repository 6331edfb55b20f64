/*
 * Checks and converts JSON values and turns each mismatch into an exception that carries the file
 * and the JSON path. The typed readers look a key up through member, which treats an explicit null
 * like an absent key, and report through fail. Callers run expectObject on a value first, then ask
 * for its members one by one.
 */
#include "engine/anim/AnimationJsonReader.h"

#include <cmath>
#include <stdexcept>

namespace eng {

namespace {
// A single array that lives as long as the program, so array() can return a reference even when
// the key is absent.
const nlohmann::json& emptyArray() {
    static const nlohmann::json empty = nlohmann::json::array();
    return empty;
}
}  // namespace

// An empty path means the document's root and is printed as "/", as in "a.json: /: unknown key".
void AnimationJsonReader::fail(const std::string& path, const std::string& reason) const {
    throw std::runtime_error(file_ + ": " + (path.empty() ? "/" : path) + ": " + reason);
}

// Static because it runs before a reader is needed, so it builds the message itself. There is no
// JSON path yet; the library's text tells where parsing stopped.
nlohmann::json AnimationJsonReader::parse(std::string_view text, const std::string& file) {
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        throw std::runtime_error(file + ": malformed JSON: " + e.what());
    }
}

void AnimationJsonReader::expectObject(const Json& json, const std::string& path,
                                       std::initializer_list<std::string_view> allowed) const {
    if (!json.is_object()) {
        fail(path, "expected an object, found " + json.dump());
    }
    // Unknown keys are errors, so a misspelt optional key such as "wrapmode" is reported instead
    // of being ignored in favour of the default.
    for (auto it = json.begin(); it != json.end(); ++it) {
        bool known = false;
        for (std::string_view key : allowed) {
            known = known || key == it.key();
        }
        if (!known) {
            fail(path + "/" + it.key(), "unknown key");
        }
    }
}

// The pointer leads into object and is valid only while that JSON value lives unchanged.
const nlohmann::json* AnimationJsonReader::member(const Json& object, std::string_view key) const {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string AnimationJsonReader::string(const Json& object, std::string_view key,
                                        const std::string& path) const {
    auto value = optionalString(object, key, path);
    if (!value) {
        fail(path + "/" + std::string(key), "missing");
    }
    return *value;
}

std::optional<std::string> AnimationJsonReader::optionalString(const Json& object,
                                                               std::string_view key,
                                                               const std::string& path) const {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        fail(path + "/" + std::string(key), "expected a string, found " + value->dump());
    }
    return value->get<std::string>();
}

// Integers pass as well as fractions. The finite test matters for JSON built in code, where a
// double may hold NaN or infinity.
float AnimationJsonReader::number(const Json& value, const std::string& path) const {
    if (!value.is_number()) {
        fail(path, "expected a number, found " + value.dump());
    }
    const double v = value.get<double>();
    if (!std::isfinite(v)) {
        fail(path, "expected a finite number");
    }
    return static_cast<float>(v);
}

std::optional<float> AnimationJsonReader::optionalNumber(const Json& object, std::string_view key,
                                                         const std::string& path) const {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return number(*value, path + "/" + std::string(key));
}

// Takes true or false only; 0 and 1 are refused.
std::optional<bool> AnimationJsonReader::optionalBool(const Json& object, std::string_view key,
                                                      const std::string& path) const {
    const Json* value = member(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        fail(path + "/" + std::string(key), "expected true or false, found " + value->dump());
    }
    return value->get<bool>();
}

// Returns the list in place, without a copy, so the result must not outlive object. A key that is
// present with another type fails even when the list is optional.
const nlohmann::json& AnimationJsonReader::array(const Json& object, std::string_view key,
                                                 const std::string& path, bool required) const {
    const Json* value = member(object, key);
    if (value == nullptr) {
        if (required) {
            fail(path + "/" + std::string(key), "missing");
        }
        return emptyArray();
    }
    if (!value->is_array()) {
        fail(path + "/" + std::string(key), "expected an array, found " + value->dump());
    }
    return *value;
}

}  // namespace eng
