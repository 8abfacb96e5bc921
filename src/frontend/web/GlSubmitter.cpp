/*
 * Draws a draw list through one shader program, one vertex array and two buffers that are refilled
 * on each Submit. Init must succeed, with the GL context current, before Submit is called. Submit
 * clears the output, uploads the geometry and then walks the commands in order, changing texture
 * and scissor state only where a command needs it. Commands without a texture use a white pixel,
 * so a single shader serves textured and plain shapes.
 */
#include "frontend/web/GlSubmitter.h"

#include <cstddef>
#include <string>

namespace frontend {

namespace {

// Maps 0..uScreen to GL's -1..1 range: with a screen 1280 wide, x = 320 gives 320 / 1280 * 2 - 1 =
// -0.5.
constexpr const char* kVertexShader = R"(#version 300 es
uniform vec2 uScreen;
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// Returns 0 on failure, with the start of the compiler's log in error; the failed shader is
// already deleted by then.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[512] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

bool GlSubmitter::Init(std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    // Skipped when the vertex shader failed, so error keeps the first reason.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The program keeps its attached shaders alive; this only marks them to go when it does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "the drawing shader does not link";
        return false;
    }
    screenUniform_ = glGetUniformLocation(program_, "uScreen");
    glUseProgram(program_);
    // Unit 0 matches the glActiveTexture call in Submit.
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

    glGenVertexArrays(1, &vao_);
    // Bound before the buffers and attributes are set up, because it records the attribute layout
    // and the index buffer binding that Submit later restores with one call.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    const GLsizei stride = sizeof(DrawVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    // Reads four consecutive bytes starting at r, so the colour channels must stay adjacent in
    // DrawVertex. Normalising turns 255 into 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offsetof(DrawVertex, r)));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(white, 1, 1);
    return true;
}

// Names still 0 are skipped, so this also works after an Init that stopped early.
GlSubmitter::~GlSubmitter() {
    if (white_) glDeleteTextures(1, &white_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

GLuint GlSubmitter::MakeTexture(const std::uint8_t* rgba, int width, int height) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return t;
}

void GlSubmitter::Submit(const DrawList& list, int pixelWidth, int pixelHeight) {
    drawCalls_ = 0;
    glViewport(0, 0, pixelWidth, pixelHeight);
    // glClear obeys the scissor, so one left enabled would limit the clear to its rectangle.
    glDisable(GL_SCISSOR_TEST);
    const engine::Color bg = list.clearColor;
    glClearColor(bg.r, bg.g, bg.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // An empty list still leaves a cleared frame. The size test also protects the divisions by the
    // screen size below.
    if (list.commands().empty() || list.screenWidth() <= 0 || list.screenHeight() <= 0) return;

    glUseProgram(program_);
    glBindVertexArray(vao_);
    glEnable(GL_BLEND);
    // Straight alpha, as the art is stored; the drawing buffer keeps coverage in alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform2f(screenUniform_, static_cast<float>(list.screenWidth()),
                static_cast<float>(list.screenHeight()));
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices().size() * sizeof(DrawVertex)),
                 list.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(list.indices().size() * sizeof(std::uint32_t)),
                 list.indices().data(), GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);

    // Screen pixels to drawing-buffer pixels, for the scissor.
    const float kx = static_cast<float>(pixelWidth) / static_cast<float>(list.screenWidth());
    const float ky = static_cast<float>(pixelHeight) / static_cast<float>(list.screenHeight());
    // Tracks the bound texture within this call only; starting at 0 makes the first real texture
    // bind.
    GLuint bound = 0;
    bool scissor = false;
    for (const DrawCommand& cmd : list.commands()) {
        if (cmd.indexCount <= 0) continue;
        GLuint texture = cmd.texture ? static_cast<GLuint>(cmd.texture) : white_;
        if (texture != bound) {
            glBindTexture(GL_TEXTURE_2D, texture);
            bound = texture;
        }
        if (cmd.clipped) {
            if (!scissor) glEnable(GL_SCISSOR_TEST);
            scissor = true;
            // Both edges are rounded, not the width, so neighbouring clips meet exactly. At kx =
            // 1.5, a clip with x = 10 and w = 5 covers 15 to 23, and one starting at x = 15 begins
            // at 23.
            const int x0 = static_cast<int>(cmd.clip.x * kx + 0.5f),
                      y0 = static_cast<int>(cmd.clip.y * ky + 0.5f);
            const int x1 = static_cast<int>((cmd.clip.x + cmd.clip.w) * kx + 0.5f);
            const int y1 = static_cast<int>((cmd.clip.y + cmd.clip.h) * ky + 0.5f);
            glScissor(x0, y0, x1 - x0, y1 - y0);
        } else if (scissor) {
            glDisable(GL_SCISSOR_TEST);
            scissor = false;
        }
        // With an index buffer bound, the last argument is a byte offset into it: firstIndex 6
        // becomes 24.
        glDrawElements(GL_TRIANGLES, cmd.indexCount, GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<std::uintptr_t>(cmd.firstIndex) *
                                                     sizeof(std::uint32_t)));
        ++drawCalls_;
    }
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Unbound so that later index buffer bindings elsewhere do not change this vertex array.
    glBindVertexArray(0);
}

} // namespace frontend
