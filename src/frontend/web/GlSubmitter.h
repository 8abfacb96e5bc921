#pragma once
// Draws a frame's draw list with WebGL 2 (through the GLES3 headers): the whole list's
// vertices and indices go up in one buffer upload, then one indexed draw per run of
// the list (a run is already every consecutive triangle of one texture under one
// clip). Positions are the engine's screen pixels, origin bottom-left, which is GL's
// own orientation, so clips become scissor rectangles as they stand.

#include <GLES3/gl3.h>

#include "frontend/DrawList.h"

namespace frontend {

class GlSubmitter {
public:
    /// Compiles the shader and makes the buffers in the current context; false with
    /// the reason when the context cannot.
    bool Init(std::string& error);
    ~GlSubmitter();

    /// Clears the drawing buffer (pixels wide and high) and draws the list scaled to it.
    void Submit(const DrawList& list, int pixelWidth, int pixelHeight);
    /// Draw calls the last Submit made.
    int drawCalls() const { return drawCalls_; }

    /// A texture of the given RGBA pixels (rows from the top), linear and clamped.
    static GLuint MakeTexture(const std::uint8_t* rgba, int width, int height);

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0, ibo_ = 0;
    GLuint white_ = 0; // stands in for texture 0 (vertex colour only)
    GLint screenUniform_ = -1;
    int drawCalls_ = 0;
};

} // namespace frontend
