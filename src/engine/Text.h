#pragma once
// A UI text label: the string, font, size, style, alignment and colour the renderer
// draws inside the label's rectangle.
//
// Prefab entry:
//   { "type": "Text", "text": "0", "font": "Default", "fontSize": 40,
//     "fontStyle": "Bold", "alignment": "MiddleCenter", "color": [1,1,1,1],
//     "lineSpacing": 1, "bestFit": false, "raycastTarget": false,
//     "outlineColor": [0, 0, 0, 1], "outlineWidth": 3 }

#include <string>

#include "engine/Image.h"

namespace engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };

class Text : public ComponentOf<Text, Graphic> {
public:
    static constexpr const char* kTypeName = "Text";

    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }

    /// Font name the renderer looks up; "Default" is the built-in CJK-capable face.
    std::string font = "Default";
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    float lineSpacing = 1;
    /// Shrink the text to fit the rectangle (down to half the font size).
    bool bestFit = false;
    /// An outline around the glyphs, in canvas units; 0 draws none.
    float outlineWidth = 0;
    Color outlineColor = Color::black();

    void Load(const nlohmann::json& data) override;

private:
    std::string text_;
};

} // namespace engine
