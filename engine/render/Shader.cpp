#include "engine/render/Shader.h"

#include <map>
#include <string>

#include "engine/render/BlurShader.h"
#include "engine/render/DefaultShader.h"
#include "engine/render/DissolveShader.h"

namespace eng::render {
namespace {

std::map<std::string, std::shared_ptr<const Shader>, std::less<>>& shaders() {
    static std::map<std::string, std::shared_ptr<const Shader>, std::less<>> byName = [] {
        std::map<std::string, std::shared_ptr<const Shader>, std::less<>> builtIn;
        builtIn.emplace(std::string(Shader::kDefaultName), std::make_shared<DefaultShader>());
        builtIn.emplace(std::string(BlurShader::kName), std::make_shared<BlurShader>());
        builtIn.emplace(std::string(DissolveShader::kName), std::make_shared<DissolveShader>());
        return builtIn;
    }();
    return byName;
}

}  // namespace

void Shader::add(std::shared_ptr<const Shader> shader) {
    if (shader) {
        shaders()[std::string(shader->name())] = std::move(shader);
    }
}

std::shared_ptr<const Shader> Shader::find(std::string_view name) {
    auto& all = shaders();
    auto it = all.find(name);
    return it == all.end() ? nullptr : it->second;
}

}  // namespace eng::render
