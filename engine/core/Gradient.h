#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/FieldCodec.h"

namespace eng {

// Colours along 0..1: stops in rising time, blended linearly between them and held beyond the
// first and the last. Without stops it is white.
struct Gradient {
    struct Stop {
        float time = 0.0f;
        Color color = Color::white();
    };
    std::vector<Stop> stops;

    Color evaluate(float t) const {
        if (stops.empty()) {
            return Color::white();
        }
        t = std::clamp(t, 0.0f, 1.0f);
        if (t <= stops.front().time) {
            return stops.front().color;
        }
        for (std::size_t i = 1; i < stops.size(); ++i) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            if (t <= b.time) {
                const float span = b.time - a.time;
                return span <= 0.0f ? b.color : Color::lerp(a.color, b.color, (t - a.time) / span);
            }
        }
        return stops.back().color;
    }
};

// A gradient is a list of stops {"time": 0..1, "color": colour}, in rising time.
template <>
struct FieldCodec<Gradient> {
    static void read(Gradient& out, const nlohmann::json& j, FieldContext& ctx) {
        field_detail::expect(j, j.is_array(), "a list of stops {\"time\", \"color\"}", ctx);
        Gradient gradient;
        for (const nlohmann::json& entry : j) {
            field_detail::expect(entry,
                                 entry.is_object() && entry.size() == 2 && entry.contains("time") &&
                                     entry.contains("color"),
                                 "a stop {\"time\", \"color\"}", ctx);
            Gradient::Stop stop;
            stop.time = field_detail::number(entry["time"], ctx);
            FieldCodec<Color>::read(stop.color, entry["color"], ctx);
            const float previous = gradient.stops.empty() ? 0.0f : gradient.stops.back().time;
            if (stop.time < previous || stop.time > 1.0f) {
                ctx.fail("gradient stop time " + entry["time"].dump() +
                         " must lie in 0..1 and not before the previous stop");
            }
            gradient.stops.push_back(stop);
        }
        out = std::move(gradient);
    }
};

}  // namespace eng
