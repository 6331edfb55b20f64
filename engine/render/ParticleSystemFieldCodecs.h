#pragma once

#include <string>

#include "engine/core/FieldCodec.h"
#include "engine/render/ParticleSystem.h"

namespace eng {

// A range is a number (a constant) or [min, max].
template <>
struct FieldCodec<render::ParticleSystem::Range> {
    static void read(render::ParticleSystem::Range& out, const nlohmann::json& j,
                     FieldContext& ctx) {
        if (j.is_number()) {
            out.min = out.max = j.get<float>();
            return;
        }
        field_detail::expect(j, j.is_array() && j.size() == 2, "a number or [min, max]", ctx);
        out = {field_detail::number(j[0], ctx), field_detail::number(j[1], ctx)};
    }
};

// A colour range is one colour or a list of two colours.
template <>
struct FieldCodec<render::ParticleSystem::ColorRange> {
    static void read(render::ParticleSystem::ColorRange& out, const nlohmann::json& j,
                     FieldContext& ctx) {
        const bool two = j.is_array() && j.size() == 2 && !j[0].is_number();
        if (!two) {
            FieldCodec<Color>::read(out.min, j, ctx);
            out.max = out.min;
            return;
        }
        FieldCodec<Color>::read(out.min, j[0], ctx);
        FieldCodec<Color>::read(out.max, j[1], ctx);
    }
};

// {"time": 0.5, "count": 30, "cycles": 1, "interval": 0.01}; only count is required.
template <>
struct FieldCodec<render::ParticleSystem::Burst> {
    static void read(render::ParticleSystem::Burst& out, const nlohmann::json& j,
                     FieldContext& ctx) {
        field_detail::expect(j, j.is_object() && j.contains("count"),
                             "a burst {\"time\", \"count\", \"cycles\", \"interval\"}", ctx);
        render::ParticleSystem::Burst burst;
        for (const auto& [key, value] : j.items()) {
            if (key == "time") {
                burst.time = field_detail::number(value, ctx);
            } else if (key == "count") {
                FieldCodec<int>::read(burst.count, value, ctx);
            } else if (key == "cycles") {
                FieldCodec<int>::read(burst.cycles, value, ctx);
            } else if (key == "interval") {
                burst.interval = field_detail::number(value, ctx);
            } else {
                ctx.fail("unknown burst key \"" + key + "\"");
            }
        }
        if (burst.count < 0 || burst.cycles < 1 || burst.time < 0.0f || burst.interval < 0.0f) {
            ctx.fail("burst " + j.dump() +
                     " needs count >= 0, cycles >= 1, time >= 0 and interval >= 0");
        }
        out = burst;
    }
};

}  // namespace eng
