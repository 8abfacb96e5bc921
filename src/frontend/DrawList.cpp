/*
 * Gathers a frame's triangles into shared vertex and index arrays plus a list of commands, each
 * drawing one contiguous stretch of indices with one texture and clip. Clear starts the frame,
 * SetClip and AddTriangles fill it, and EndBackdrop marks the commands so far as a prefix
 * identified by a hash. MergeRuns and SettleIntoBackdrop then rearrange the commands behind that
 * prefix, letting one run pass another only where their boxes keep a margin apart. MergeRuns has
 * to come first, because it relies on the indices still lying in command order. MeasureDrawList
 * estimates the cost of drawing the outcome, and two helpers generate small RGBA images.
 */
#include "frontend/DrawList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace frontend {

// Rounds to the nearest step after clamping, so 0.5 gives 127.5 and becomes 128, and values
// outside 0 to 1 cannot wrap round the byte.
std::uint8_t ColorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// The vectors keep their capacity, so a following frame of similar size needs few allocations. The
// size has to be right before triangles are added, since unclipped ones are culled against it.
void DrawList::Clear(int screenWidth, int screenHeight) {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clipped_ = false;
    clip_ = {};
    width_ = screenWidth;
    height_ = screenHeight;
    clearColor = {0.08f, 0.09f, 0.12f, 1};
    quads = 0;
    backdropCommands_ = 0;
    backdropKey_ = 0;
    sceneCommands_ = 0;
    sceneKey_ = 0;
}

// Null switches clipping off. The rectangle is reset as well, because commands are compared by
// rectangle even when unclipped, and a leftover one would split runs that belong together.
void DrawList::SetClip(const ClipRect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : ClipRect{};
}

// Copies the points it uses, so the caller may reuse its arrays afterwards. The indices refer to
// points and are not range-checked; one or two left over after the last full triangle are ignored.
void DrawList::AddTriangles(TextureId texture, const DrawPoint* points, const int* indices, int indexCount,
                            engine::Color color) {
    // An alpha of 0.002 is 0.51 of a byte step, so anything dropped here would have been stored as
    // 1 at most.
    if (color.a <= 0.002f || indexCount < 3) return;
    const std::uint8_t r = ColorByte(color.r), g = ColorByte(color.g), b = ColorByte(color.b),
                       a = ColorByte(color.a);
    // What lies wholly outside the clip is dropped before it costs a vertex; a triangle
    // that only touches the edge is kept, as a rasteriser may still light that pixel.
    const float cx0 = clipped_ ? static_cast<float>(clip_.x) : 0.0f;
    const float cy0 = clipped_ ? static_cast<float>(clip_.y) : 0.0f;
    const float cx1 = clipped_ ? static_cast<float>(clip_.x + clip_.w) : static_cast<float>(width_);
    const float cy1 = clipped_ ? static_cast<float>(clip_.y + clip_.h) : static_cast<float>(height_);
    // Only the last command can be continued. Joining an earlier one with the same state would
    // draw these triangles beneath whatever came between.
    bool runOpen = !commands_.empty() && commands_.back().texture == texture &&
                   commands_.back().clipped == clipped_ && commands_.back().clip == clip_;
    for (int t = 0; t + 2 < indexCount; t += 3) {
        const engine::Vector2 p0 = points[indices[t]].p, p1 = points[indices[t + 1]].p,
                              p2 = points[indices[t + 2]].p;
        if (std::max({p0.x, p1.x, p2.x}) < cx0 || std::min({p0.x, p1.x, p2.x}) > cx1 ||
            std::max({p0.y, p1.y, p2.y}) < cy0 || std::min({p0.y, p1.y, p2.y}) > cy1)
            continue;
        // A command is opened at the first triangle that survives culling, so a call whose
        // triangles are all dropped leaves no empty command behind.
        if (!runOpen) {
            commands_.push_back({texture, clipped_, clip_, static_cast<int>(indices_.size()), 0});
            runOpen = true;
        }
        // Each triangle gets vertices of its own: runs stay plain to split, clip or reorder.
        for (int k = 0; k < 3; ++k) {
            const DrawPoint& q = points[indices[t + k]];
            indices_.push_back(static_cast<std::uint32_t>(vertices_.size()));
            vertices_.push_back({q.p, q.uv, r, g, b, a});
        }
    }
    // The count is taken from the end of the index array, which requires the last command's run to
    // be the last stretch of indices.
    if (runOpen)
        commands_.back().indexCount = static_cast<int>(indices_.size()) - commands_.back().firstIndex;
}

namespace {

/// FNV-1a, step by step.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    // The state carries over between calls, so the order of the pieces matters and feeding them
    // one by one equals hashing them joined together.
    void Mix(const void* data, size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
};

} // namespace

// Hashes what the indices lead to, not their values, so a run keeps its key when other runs before
// it grow or shrink and shift its place in the arrays.
std::uint64_t DrawList::RunKey(const DrawCommand& c) const {
    Fnv f;
    // Widened into an array of one type so that no padding bytes, whose content is unspecified,
    // reach the hash.
    const std::int64_t fields[2] = {static_cast<std::int64_t>(c.texture), c.clipped ? 1 : 0};
    f.Mix(fields, sizeof fields);
    if (c.clipped) f.Mix(&c.clip, sizeof c.clip);
    for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        const DrawVertex& v = vertices_[indices_[i]];
        const float xy[4] = {v.position.x, v.position.y, v.uv.x, v.uv.y};
        const std::uint8_t rgba[4] = {v.r, v.g, v.b, v.a};
        f.Mix(xy, sizeof xy);
        f.Mix(rgba, sizeof rgba);
    }
    return f.h;
}

// The command count must be set before the key, which is computed over that many commands. The
// scene pair keeps these values when SettleIntoBackdrop later enlarges the backdrop.
void DrawList::EndBackdrop() {
    backdropCommands_ = static_cast<int>(commands_.size());
    UpdateBackdropKey();
    sceneCommands_ = backdropCommands_;
    sceneKey_ = backdropKey_;
}

// Covers everything the backdrop's picture depends on here: clear colour without alpha, screen
// size, and the runs in drawing order. A resize or a swap of two runs therefore changes the key.
void DrawList::UpdateBackdropKey() {
    Fnv f;
    const std::uint8_t clear[3] = {ColorByte(clearColor.r), ColorByte(clearColor.g), ColorByte(clearColor.b)};
    f.Mix(clear, sizeof clear);
    f.Mix(&width_, sizeof width_);
    f.Mix(&height_, sizeof height_);
    for (int k = 0; k < backdropCommands_; ++k) {
        const std::uint64_t run = RunKey(commands_[static_cast<size_t>(k)]);
        f.Mix(&run, sizeof run);
    }
    backdropKey_ = f.h;
}

// The history must be carried from frame to frame. With settleFrames at 3, a new run has age 1,
// then 2, and counts as settled in the third frame in a row that draws it identically.
void DrawList::SettleIntoBackdrop(RunHistory& history, float margin) {
    const size_t first = static_cast<size_t>(backdropCommands_);
    // Without a backdrop or anything behind it, the history is left as it was.
    if (first == 0 || commands_.size() <= first) return;
    // A run's age: the frames in a row it has been drawn the same.
    std::unordered_map<std::uint64_t, int> ages;
    std::vector<bool> settled(commands_.size(), false);
    std::vector<size_t> moving;
    for (size_t k = first; k < commands_.size(); ++k) {
        const std::uint64_t key = RunKey(commands_[k]);
        auto was = history.ages.find(key);
        const int age = was == history.ages.end() ? 1 : std::min(was->second + 1, history.settleFrames);
        // Identical runs in one frame share a key; the entry starts at 0 and keeps the highest
        // age.
        ages[key] = std::max(ages[key], age);
        settled[k] = age >= history.settleFrames;
    }
    // Replacing the whole map forgets runs not drawn this frame, so one that returns after a gap
    // starts again at 1.
    history.ages.swap(ages);
    // A settled run moves back into the backdrop when no run it passes on the way (one
    // that stays after the backdrop) comes within the margin of it.
    auto bounds = [&](size_t k, float grow) {
        const DrawCommand& c = commands_[k];
        // A run without indices keeps this inverted box, which meets no other.
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
            const engine::Vector2 p = vertices_[indices_[i]].position;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        return std::array<float, 4>{x0 - grow, y0 - grow, x1 + grow, y1 + grow};
    };
    std::vector<std::array<float, 4>> staying;
    std::vector<size_t> stays;
    for (size_t k = first; k < commands_.size(); ++k) {
        const auto b = bounds(k, margin);
        bool clear = settled[k];
        // Only staying runs earlier in the order are tested, since those are the ones this run
        // would pass. The margin grows one box of the pair: with margin 2, a run starting at x =
        // 12 still meets one ending at x = 10.
        for (size_t s = 0; clear && s < staying.size(); ++s) {
            const auto& o = staying[s];
            if (b[0] <= o[2] && o[0] <= b[2] && b[1] <= o[3] && o[1] <= b[3]) clear = false;
        }
        if (clear) {
            moving.push_back(k);
        } else {
            // A settled run that is blocked stays too, and from then on blocks later runs that
            // come near it.
            stays.push_back(k);
            staying.push_back(bounds(k, 0));
        }
    }
    if (moving.empty()) return;
    // Only the order of the runs changes; their indices stay where they are.
    std::vector<DrawCommand> order(commands_.begin(), commands_.begin() + static_cast<std::ptrdiff_t>(first));
    for (size_t k : moving)
        order.push_back(commands_[k]);
    for (size_t k : stays)
        order.push_back(commands_[k]);
    commands_.swap(order);
    // Raised before the key is recomputed, so that the key includes the runs just moved in.
    backdropCommands_ = static_cast<int>(first + moving.size());
    UpdateBackdropKey();
}

// Lets a run join an earlier group of the same state when it meets none of the groups between.
// Textures 1, 2, 1 become two commands if the third run keeps clear of the second; otherwise all
// three remain.
void DrawList::MergeRuns(float margin) {
    struct Box {
        float x0, y0, x1, y1;
    };
    struct Group {
        DrawCommand command;
        // Positions in commands_ before the rebuild, counted from the list's start, hence the
        // subtraction of first further down.
        std::vector<size_t> runs;
        Box bounds;
        std::vector<Box> triangles;
    };
    const size_t first = static_cast<size_t>(backdropCommands_);
    if (commands_.size() < first + 2) return;
    auto meets = [margin](const Box& a, const Box& b) {
        return a.x0 - margin <= b.x1 && b.x0 <= a.x1 + margin && a.y0 - margin <= b.y1 &&
               b.y0 <= a.y1 + margin;
    };
    std::vector<Group> groups;
    std::vector<Box> boxes;
    for (size_t k = first; k < commands_.size(); ++k) {
        const DrawCommand& c = commands_[k];
        boxes.clear();
        Box bounds{1e30f, 1e30f, -1e30f, -1e30f};
        for (int i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
            const engine::Vector2 p0 = vertices_[indices_[i]].position,
                                  p1 = vertices_[indices_[i + 1]].position,
                                  p2 = vertices_[indices_[i + 2]].position;
            const Box b{std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}),
                        std::max({p0.x, p1.x, p2.x}), std::max({p0.y, p1.y, p2.y})};
            boxes.push_back(b);
            bounds = {std::min(bounds.x0, b.x0), std::min(bounds.y0, b.y0), std::max(bounds.x1, b.x1),
                      std::max(bounds.y1, b.y1)};
        }
        // Goes from coarse to fine: whole run against whole group, each triangle's box against the
        // group, then box against box. Boxes enclose their triangles, so the test can refuse a
        // harmless merge but not miss an overlap.
        auto overlaps = [&](const Group& g) {
            if (!meets(bounds, g.bounds)) return false;
            for (const Box& mine : boxes)
                if (meets(mine, g.bounds))
                    for (const Box& theirs : g.triangles)
                        if (meets(mine, theirs)) return true;
            return false;
        };
        Group* join = nullptr;
        // Searches from the newest group back. State is compared before overlap because joining a
        // group places the run after that group's triangles, so overlapping that one does no harm.
        for (size_t g = groups.size(); g-- > 0;) {
            const DrawCommand& gc = groups[g].command;
            if (gc.texture == c.texture && gc.clipped == c.clipped && gc.clip == c.clip) {
                join = &groups[g];
                break;
            }
            if (overlaps(groups[g])) break;
        }
        if (join) {
            join->runs.push_back(k);
            join->triangles.insert(join->triangles.end(), boxes.begin(), boxes.end());
            // The group's box has to grow with it, or later runs would be tested against too small
            // an area.
            join->bounds = {std::min(join->bounds.x0, bounds.x0), std::min(join->bounds.y0, bounds.y0),
                            std::max(join->bounds.x1, bounds.x1), std::max(join->bounds.y1, bounds.y1)};
        } else {
            groups.push_back({c, {k}, bounds, boxes});
        }
    }
    if (groups.size() + first == commands_.size()) return;
    // The vertices stay; the indices after the backdrop are laid out again group by group.
    const size_t start = static_cast<size_t>(commands_[first].firstIndex);
    std::vector<std::uint32_t> moved(indices_.begin() + static_cast<std::ptrdiff_t>(start), indices_.end());
    std::vector<DrawCommand> runs(commands_.begin() + static_cast<std::ptrdiff_t>(first), commands_.end());
    indices_.resize(start);
    commands_.resize(first);
    for (Group& g : groups) {
        DrawCommand c = g.command;
        c.firstIndex = static_cast<int>(indices_.size());
        for (size_t r : g.runs) {
            const DrawCommand& run = runs[r - first];
            // Run positions count from the start of the full array, the copy from start: with
            // start 30, a run at 42 begins at offset 12.
            const auto from = moved.begin() + (static_cast<std::ptrdiff_t>(run.firstIndex) -
                                               static_cast<std::ptrdiff_t>(start));
            indices_.insert(indices_.end(), from, from + run.indexCount);
        }
        c.indexCount = static_cast<int>(indices_.size()) - c.firstIndex;
        commands_.push_back(c);
    }
}

namespace {

/// The area of the triangle that lies inside the rectangle [x0, x1] x [y0, y1].
double ClippedArea(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, float x0, float y0, float x1,
                   float y1) {
    // Cuts the polygon by one rectangle edge at a time. Each cut adds at most one corner to a
    // convex shape, so 3 corners become at most 7 and fit the arrays.
    engine::Vector2 poly[9] = {a, b, c}, next[9];
    int n = 3;
    for (int edge = 0; edge < 4 && n >= 3; ++edge) {
        auto along = [edge](engine::Vector2 p) { return edge < 2 ? p.x : p.y; };
        const float bound = edge == 0 ? x0 : edge == 1 ? x1 : edge == 2 ? y0 : y1;
        auto in = [&](engine::Vector2 p) { return edge % 2 == 0 ? along(p) >= bound : along(p) <= bound; };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            engine::Vector2 p = poly[i], q = poly[(i + 1) % n];
            if (in(p)) next[m++] = p;
            if (in(p) != in(q)) {
                // The two ends lie on different sides of the bound, so their coordinates differ
                // and the divisor is not zero.
                float t = (bound - along(p)) / (along(q) - along(p));
                next[m++] = p + (q - p) * t;
            }
        }
        n = m;
        std::memcpy(poly, next, sizeof(engine::Vector2) * static_cast<size_t>(n));
    }
    // Shoelace sum, absolute because triangles may wind either way. The triangle (0,0), (4,0),
    // (0,4) cut at x = 2 leaves four corners with a sum of 12, so an area of 6. Fewer than three
    // corners sum to 0.
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        engine::Vector2 p = poly[i], q = poly[(i + 1) % n];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) * 0.5;
}

} // namespace

// A cached backdrop is counted as a single textured rectangle over the whole screen in place of
// its commands.
DrawStats MeasureDrawList(const DrawList& list, bool backdropCached) {
    DrawStats s;
    const auto& cmds = list.commands();
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    const float w = static_cast<float>(list.screenWidth()), h = static_cast<float>(list.screenHeight());
    size_t first = 0;
    TextureId last = 0;
    bool any = false;
    if (backdropCached && list.backdropCommands() > 0) {
        first = static_cast<size_t>(list.backdropCommands());
        s.drawCalls = 1;
        s.triangles = 2;
        s.textureSwitches = 1;
        s.pixelsFilled = static_cast<double>(w) * h;
        any = true; // the picture's texture is none of the list's
    }
    for (size_t k = first; k < cmds.size(); ++k) {
        const DrawCommand& c = cmds[k];
        if (c.indexCount < 3) continue;
        ++s.drawCalls;
        // The flag is needed for the first command, whose texture could equal the initial value of
        // last.
        if (!any || c.texture != last) ++s.textureSwitches;
        any = true;
        last = c.texture;
        float x0 = 0, y0 = 0, x1 = w, y1 = h;
        if (c.clipped) {
            x0 = std::max(x0, static_cast<float>(c.clip.x));
            y0 = std::max(y0, static_cast<float>(c.clip.y));
            x1 = std::min(x1, static_cast<float>(c.clip.x + c.clip.w));
            y1 = std::min(y1, static_cast<float>(c.clip.y + c.clip.h));
        }
        for (int i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
            ++s.triangles;
            // Triangles under an empty clip still count as submitted, but fill no pixels.
            if (x1 > x0 && y1 > y0)
                s.pixelsFilled += ClippedArea(vs[is[i]].position, vs[is[i + 1]].position,
                                              vs[is[i + 2]].position, x0, y0, x1, y1);
        }
    }
    const double area = static_cast<double>(w) * h;
    // Average times each pixel is filled: 15000 pixels on a 100 by 100 screen give 1.5. An empty
    // screen gives 0 instead of a division by zero.
    s.overdraw = area > 0 ? s.pixelsFilled / area : 0;
    return s;
}

std::vector<std::uint8_t> ParticleDotPixels(int n) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres mapped to the range -1 to 1, which keeps the dot symmetric:
            // with n = 4, x = 0 gives -0.75 and x = 3 gives 0.75.
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            // Only alpha varies over white. ColorByte caps the factor, so the dot is solid out to
            // 0.375 of its radius and fades to 0 at the rim.
            px[(static_cast<size_t>(y) * n + x) * 4 + 3] = ColorByte(a * 1.6f);
        }
    return px;
}

std::vector<std::uint8_t> PlaceholderPixels(int n) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    // At least 1, since n = 1 would otherwise give 0 and the divisions below would fail.
    const int square = std::max(1, n / 2);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // With n = 4 the squares are 2 wide: pixel (2, 0) gives 1 + 0, odd, so black, while
            // (2, 2) gives 2 and is magenta. Alpha stays at 255 throughout.
            bool on = ((x / square) + (y / square)) % 2 == 0;
            std::uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
        }
    return px;
}

} // namespace frontend
