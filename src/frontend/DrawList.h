#pragma once
// One frame's drawing, independent of the renderer: coloured, textured triangles in
// the order they are painted, in runs that share a texture and a clip rectangle. A
// scene walk (SceneWalk) fills it from the scene graph; each front end's submitter
// hands the runs to its renderer. Coordinates are the engine's screen pixels with the
// origin at the bottom left (y up), as the scene reads them and as GL draws them.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace frontend {

/// A texture as the submitting renderer names it; 0 is none (vertex colour only).
using TextureId = std::uint64_t;

/// Whole screen pixels; x, y is the corner nearest the origin (bottom left).
struct ClipRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ClipRect&) const = default;
};

struct DrawVertex {
    engine::Vector2 position; // screen pixels, bottom-left origin
    engine::Vector2 uv;       // texture coordinates, top-left origin
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

/// A run of triangles drawn with one texture under one clip (or none: the whole screen).
struct DrawCommand {
    TextureId texture = 0;
    bool clipped = false;
    ClipRect clip;
    int firstIndex = 0;
    int indexCount = 0;
};

/// A corner as the walk computes it: position and texture coordinate.
struct DrawPoint {
    engine::Vector2 p;
    engine::Vector2 uv;
};

class DrawList {
public:
    // -- building ----------------------------------------------------------------------
    /// Empties the list for a new frame of the given screen size.
    void Clear(int screenWidth, int screenHeight);
    /// The clip for what follows; null clips nothing.
    void SetClip(const ClipRect* clip);
    /// The clip in force ({0,0,0,0} when none).
    ClipRect clip() const { return clipped_ ? clip_ : ClipRect{}; }
    /// Appends the triangles (indices into points) in one colour. A colour that is all
    /// but transparent draws nothing, nor does a triangle wholly outside the clip (or
    /// the screen).
    void AddTriangles(TextureId texture, const DrawPoint* points, const int* indices, int indexCount,
                      engine::Color color);
    /// Marks the runs so far as the frame's backdrop: unclipped, painted over the clear
    /// colour, and cut out of the same pixels whenever backdropKey() is the same (the
    /// key sums up the clear colour, the runs and their vertices). A submitter may keep
    /// the backdrop as one picture and draw that instead of the runs.
    void EndBackdrop();
    /// Draws runs of one texture and clip together where the order cannot be seen: a
    /// run moves back to join the latest earlier run of its texture and clip when no
    /// triangle of the runs between comes within margin pixels of one of its own (the
    /// margin covers the renderer's rounding to its output pixels). The backdrop's runs
    /// stay as they are.
    void MergeRuns(float margin);
    /// What the frames before drew, run by run, for SettleIntoBackdrop.
    struct RunHistory {
        /// Frames in a row a run must be drawn the same before it joins the backdrop.
        int settleFrames = 30;
        std::unordered_map<std::uint64_t, int> ages;
    };
    /// Moves the runs drawn the same for history.settleFrames frames (the bars, a
    /// popup at rest) into the backdrop, where no run that stays after the backdrop
    /// comes within margin pixels of one of them, and updates the history with this
    /// frame's runs. Only the runs' order changes. Needs a backdrop to join.
    void SettleIntoBackdrop(RunHistory& history, float margin);

    // -- reading -------------------------------------------------------------------------
    const std::vector<DrawVertex>& vertices() const { return vertices_; }
    const std::vector<std::uint32_t>& indices() const { return indices_; }
    const std::vector<DrawCommand>& commands() const { return commands_; }
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    /// The runs that make the backdrop, from the first (0: none).
    int backdropCommands() const { return backdropCommands_; }
    std::uint64_t backdropKey() const { return backdropKey_; }
    /// The backdrop's first runs, as EndBackdrop marked them (the scene's part, under
    /// what settled into it), and their key.
    int sceneCommands() const { return sceneCommands_; }
    std::uint64_t sceneKey() const { return sceneKey_; }

    /// What the screen is cleared to before the first run.
    engine::Color clearColor{0.08f, 0.09f, 0.12f, 1};
    /// Shapes (quads, fans, nine-slices) the walk added, for the frame statistics.
    int quads = 0;

private:
    /// Sums up a run: texture, clip and its vertices.
    std::uint64_t RunKey(const DrawCommand& command) const;
    void UpdateBackdropKey();

    std::vector<DrawVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    std::vector<DrawCommand> commands_;
    bool clipped_ = false;
    ClipRect clip_;
    int width_ = 0, height_ = 0;
    int backdropCommands_ = 0;
    std::uint64_t backdropKey_ = 0;
    int sceneCommands_ = 0;
    std::uint64_t sceneKey_ = 0;
};

/// What drawing a list costs, as a submitter draws it.
struct DrawStats {
    int drawCalls = 0;
    int triangles = 0;
    /// Runs whose texture is not the one of the run before.
    int textureSwitches = 0;
    /// Screen pixels the triangles cover, counted once for every triangle over them
    /// (within their clip and the screen); the clear is not counted.
    double pixelsFilled = 0;
    /// pixelsFilled over the screen's area.
    double overdraw = 0;
};

/// The cost of submitting the list; with backdropCached, the backdrop counts as the one
/// screen-sized picture a caching submitter draws in place of its runs.
DrawStats MeasureDrawList(const DrawList& list, bool backdropCached);

/// One colour channel as a byte, rounded (0..1 clamped).
std::uint8_t ColorByte(float v);

/// The soft round dot particles are drawn with: white, alpha falling off from the
/// centre; size x size RGBA bytes, rows from the top.
std::vector<std::uint8_t> ParticleDotPixels(int size);

/// The magenta and black checks (a colour no art of the game uses) that stand in for
/// an image that would not load; size x size RGBA bytes.
std::vector<std::uint8_t> PlaceholderPixels(int size);

} // namespace frontend
