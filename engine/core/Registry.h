#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"

namespace eng {

// Component types by name: how to create them, the fields a prefab or scene file sets, and the
// methods that buttons, animation events and delayed calls invoke by name.
class Registry {
  public:
    // A method's optional argument, as a button binding or animation event supplies it.
    using Argument = std::variant<std::monostate, bool, int, float, std::string>;

    struct Method {
        std::function<void(Component&, const Argument&)> invoke;
        bool takesArgument = false;
        void call(Component& target, const Argument& argument) const { invoke(target, argument); }
    };

    struct Field {
        std::function<void(Component&, const nlohmann::json&, FieldContext&)> read;
        // Float fields can also be read and written by animation curves.
        std::function<float(const Component&)> getFloat;
        std::function<void(Component&, float)> setFloat;
    };

    struct TypeInfo {
        std::string name;
        std::type_index type{typeid(void)};
        std::function<std::unique_ptr<Component>()> create;
        std::map<std::string, Field, std::less<>> fields;
        std::map<std::string, Method, std::less<>> methods;

        const Field* findField(std::string_view field) const {
            auto it = fields.find(field);
            return it == fields.end() ? nullptr : &it->second;
        }
        const Method* findMethod(std::string_view method) const {
            auto it = methods.find(method);
            return it == methods.end() ? nullptr : &it->second;
        }
    };

    template <typename T>
    class Builder {
      public:
        explicit Builder(TypeInfo& info) : info_(&info) {}

        template <typename V>
        Builder& field(const std::string& name, V T::*member) {
            info_->fields[name] =
                Field{[member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                          FieldCodec<V>::read(static_cast<T&>(c).*member, j, ctx);
                      },
                      {},
                      {}};
            if constexpr (std::is_same_v<V, float>) {
                Field& added = info_->fields[name];
                added.getFloat = [member](const Component& c) {
                    return static_cast<const T&>(c).*member;
                };
                added.setFloat = [member](Component& c, float value) {
                    static_cast<T&>(c).*member = value;
                };
            }
            return *this;
        }

        // A field the type reads itself, for values checked against its own object (an
        // animator's controller against the objects its clips name).
        Builder& reader(const std::string& name,
                        std::function<void(T&, const nlohmann::json&, FieldContext&)> read) {
            info_->fields[name] = Field{
                [read = std::move(read)](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                    read(static_cast<T&>(c), j, ctx);
                },
                {},
                {}};
            return *this;
        }

        // A field applied through a setter, for values that need work when they change.
        template <typename V>
        Builder& property(const std::string& name, void (T::*setter)(V)) {
            using Value = std::remove_cvref_t<V>;
            info_->fields[name] =
                Field{[setter](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                          Value value{};
                          FieldCodec<Value>::read(value, j, ctx);
                          (static_cast<T&>(c).*setter)(value);
                      },
                      {},
                      {}};
            return *this;
        }

        Builder& method(const std::string& name, void (T::*fn)()) {
            info_->methods[name] =
                Method{[fn](Component& c, const Argument&) { (static_cast<T&>(c).*fn)(); }, false};
            return *this;
        }

        template <typename A>
        Builder& method(const std::string& name, void (T::*fn)(A)) {
            using Value = std::remove_cvref_t<A>;
            info_->methods[name] = Method{[fn](Component& c, const Argument& argument) {
                                              (static_cast<T&>(c).*fn)(convert<Value>(argument));
                                          },
                                          true};
            return *this;
        }

        // Fields and methods of a registered base class apply to this type too.
        template <typename Base>
        Builder& inherits() {
            const TypeInfo* base = Registry::instance().find(std::type_index(typeid(Base)));
            if (base != nullptr) {
                info_->fields.insert(base->fields.begin(), base->fields.end());
                info_->methods.insert(base->methods.begin(), base->methods.end());
            }
            return *this;
        }

      private:
        template <typename Value>
        static Value convert(const Argument& argument) {
            if (const Value* exact = std::get_if<Value>(&argument)) {
                return *exact;
            }
            if constexpr (std::is_arithmetic_v<Value>) {
                if (const auto* i = std::get_if<int>(&argument)) {
                    return static_cast<Value>(*i);
                }
                if (const auto* f = std::get_if<float>(&argument)) {
                    return static_cast<Value>(*f);
                }
                if (const auto* b = std::get_if<bool>(&argument)) {
                    return static_cast<Value>(*b);
                }
            }
            return Value{};
        }

        TypeInfo* info_;
    };

    static Registry& instance();

    // Registers T under name (again: replaces). T must be default-constructible to be created by
    // name; abstract bases register with create left empty.
    template <typename T>
    Builder<T> add(const std::string& name) {
        TypeInfo& info = types_[name];
        info.name = name;
        info.type = std::type_index(typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            info.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        } else {
            info.create = nullptr;
        }
        byType_[info.type] = &info;
        return Builder<T>(info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    // The registered type of this component's dynamic type.
    const TypeInfo* typeOf(const Component& component) const;

    // Calls a method by name; false when the component's type has no such method.
    bool call(Component& target, std::string_view method, const Argument& argument = {}) const;

  private:
    std::map<std::string, TypeInfo, std::less<>> types_;
    std::map<std::type_index, TypeInfo*> byType_;
};

}  // namespace eng
