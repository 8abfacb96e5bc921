/*
 * Loads a label's prefab properties over its current values, after LoadGraphic has been given the
 * same JSON. Style and alignment may be written as the enum's number or as its name.
 */
#include "engine/Text.h"

#include <nlohmann/json.hpp>

#include "engine/JsonValue.h"

namespace engine {

void Text::Load(const nlohmann::json& d) {
    LoadGraphic(d);
    text_ = d.value("text", text_);
    font = d.value("font", font);
    fontSize = JsonInt(d, "fontSize", fontSize);
    lineSpacing = d.value("lineSpacing", lineSpacing);
    bestFit = d.value("bestFit", bestFit);
    outlineWidth = d.value("outlineWidth", outlineWidth);
    if (auto it = d.find("outlineColor"); it != d.end() && it->is_array() && it->size() >= 3)
        outlineColor = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                        it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
    // A value that is no integer and none of the three names gives Normal; only a missing key
    // keeps the current style.
    if (auto it = d.find("fontStyle"); it != d.end()) {
        if (it->is_number_integer())
            fontStyle = static_cast<FontStyle>(it->get<int>());
        else if (*it == "Bold")
            fontStyle = FontStyle::Bold;
        else if (*it == "Italic")
            fontStyle = FontStyle::Italic;
        else if (*it == "BoldAndItalic")
            fontStyle = FontStyle::BoldAndItalic;
        else
            fontStyle = FontStyle::Normal;
    }
    if (auto it = d.find("alignment"); it != d.end()) {
        // The names stand in TextAnchor's order, so the index is the enum value: "MiddleCenter" is
        // at index 4. An unknown name matches nothing and leaves the alignment as it was.
        static const char* names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
        if (it->is_number_integer()) alignment = static_cast<TextAnchor>(it->get<int>());
        for (int i = 0; i < 9 && it->is_string(); ++i)
            if (*it == names[i]) alignment = static_cast<TextAnchor>(i);
    }
}

} // namespace engine
