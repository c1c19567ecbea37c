/*
 * Runs ImGui frames and draws their triangle lists with a small shader pass. Init creates the
 * context, the font atlas, a disc texture and the GL buffers; after that each frame goes
 * BeginFrame, drawing through DrawList, then EndFrame, which uploads the lists and draws them.
 * Texture names travel through ImGui as opaque ids and are turned back into GL names at draw time.
 * Shutdown frees everything, and the destructor calls it, so the GL context must still be current
 * then.
 */
#include "app/window/imgui_layer.h"

#include "app/window/gl_util.h"
#include "engine/core/app_context.h"

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace app::window {

namespace {

// The three locations must match the attribute pointers set in Init, which follow the layout of
// ImDrawVert.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
})";

// One shader serves text, shapes and the disc: ImGui points the UVs of solid shapes at a white
// texel of the font atlas, so the product leaves their colour unchanged.
const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = vColor * texture(uTexture, vUv); })";

}  // namespace

// Returns the first candidate that is a regular file, or an empty string. The error_code overload
// makes an unreadable path count as not found instead of throwing.
std::string FindFontFile(bool bold) {
    namespace fs = std::filesystem;
    const char* name = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    const std::string candidates[] = {
        eng::AppContext::Get().AssetsRoot() + "/fonts/" + name,
        std::string("/usr/share/fonts/truetype/dejavu/") + name,
    };
    for (const std::string& path : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(path, ec)) return path;
    }
    return {};
}

// Fails only when the shader program cannot be built; a missing font is just a warning. What was
// created before a failure stays in the members until Shutdown frees it.
bool ImGuiLayer::Init(std::string* error, std::string* warning) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null names stop ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;  // 16-bit indices, large lists

    const std::string regularFile = FindFontFile(false);
    const std::string boldFile = FindFontFile(true);
    ImFontConfig config;
    config.OversampleH = 2;
    config.OversampleV = 1;
    if (!regularFile.empty()) regular_ = io.Fonts->AddFontFromFileTTF(regularFile.c_str(), baseSize_, &config);
    if (!boldFile.empty()) bold_ = io.Fonts->AddFontFromFileTTF(boldFile.c_str(), baseSize_, &config);
    if (!regular_) {
        if (warning) *warning = "no text font found (looked for DejaVuSans.ttf in assets/fonts and /usr/share/fonts); using the built-in font";
        regular_ = io.Fonts->AddFontDefault();
        // The built-in font is 13 pixels high, so BaseSize() has to follow it for callers that
        // scale text by it.
        baseSize_ = 13.0f;
    }
    // Without a bold file both pointers name the same font, so Bold() is usable after this point.
    if (!bold_) bold_ = regular_;

    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // This builds the atlas, so fonts have to be added above; one added later would be absent from
    // the uploaded texture.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    glGenTextures(1, &fontTexture_);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // ImGui copies this id into the draw commands that use the atlas, and EndFrame reads it back
    // to bind the texture.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(fontTexture_)));
    io.Fonts->ClearTexData();

    // The disc: 4 x 4 samples a texel, a clear texel round the edge so that
    // filtering never reaches past it.
    constexpr int kDisc = 64;
    std::vector<unsigned char> disc(std::size_t(kDisc * kDisc * 4), 255);
    for (int y = 0; y < kDisc; ++y)
        for (int x = 0; x < kDisc; ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const float dx = (float(x) + (float(sx) + 0.5f) / 4.0f) - kDisc * 0.5f;
                    const float dy = (float(y) + (float(sy) + 0.5f) / 4.0f) - kDisc * 0.5f;
                    inside += dx * dx + dy * dy <= (kDisc * 0.5f - 1.0f) * (kDisc * 0.5f - 1.0f);
                }
            // Only alpha varies; the colour bytes stay 255 from the fill above. A texel with 8 of
            // its 16 samples inside the radius of 31 gets 8 * 255 / 16 = 127.
            disc[std::size_t((y * kDisc + x) * 4 + 3)] = static_cast<unsigned char>(inside * 255 / 16);
        }
    glGenTextures(1, &discTexture_);
    glBindTexture(GL_TEXTURE_2D, discTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kDisc, kDisc, 0, GL_RGBA, GL_UNSIGNED_BYTE, disc.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);

    program_ = MakeProgram(kVertex, kFragment, error);
    if (!program_) return false;
    projectionLoc_ = glGetUniformLocation(program_, "uProjection");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array remembers the index buffer and, for each attribute, the vertex buffer bound
    // when its pointer was set. Both buffers must therefore be bound before the pointers below.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    // GL_TRUE scales the packed colour bytes from 0..255 to 0..1 for the shader.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                          reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    return true;
}

// Can run more than once, since each handle is cleared after it is freed. The fonts belong to the
// ImGui context, so their pointers are dropped with it.
void ImGuiLayer::Shutdown() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    if (discTexture_) glDeleteTextures(1, &discTexture_);
    discTexture_ = 0;
    if (program_) glDeleteProgram(program_);
    vao_ = vbo_ = ibo_ = fontTexture_ = program_ = 0;
    if (context_) ImGui::DestroyContext(context_);
    context_ = nullptr;
    regular_ = bold_ = nullptr;
}

void ImGuiLayer::BeginFrame(int width, int height, float dt) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(width), float(height));
    // ImGui requires a time step above zero, so a frame with dt of 0 counts as 1/60 s.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    ImGui::NewFrame();
}

// Valid between BeginFrame and EndFrame; fetch it anew each frame.
ImDrawList& ImGuiLayer::DrawList() { return *ImGui::GetBackgroundDrawList(); }

// The GL name widened to a pointer, the form in which image calls on the draw list take a texture.
// EndFrame narrows it again.
void* ImGuiLayer::Disc() const { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(discTexture_)); }

void ImGuiLayer::EndFrame(int framebufferWidth, int framebufferHeight) {
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    // Three indices make a triangle, so 600 indices count as 200. It is set before the early
    // return so that an empty frame reports 0, not the previous count.
    triangles_ = data ? data->TotalIdxCount / 3 : 0;
    if (!data || data->CmdListsCount == 0) return;

    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 drawn over 1 gives 0.5
    // + 1 * 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, framebufferWidth, framebufferHeight);

    const float l = data->DisplayPos.x;
    const float r = data->DisplayPos.x + data->DisplaySize.x;
    const float t = data->DisplayPos.y;
    const float b = data->DisplayPos.y + data->DisplaySize.y;
    // Column-major, mapping ImGui's top-left origin to clip space. For an 800 x 600 display at
    // 0,0, x runs from -1 to 1 and y = 0 lands at 1, y = 600 at -1.
    const float projection[16] = {
        2.0f / (r - l), 0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r), (t + b) / (b - t), 0, 1,
    };
    glUseProgram(program_);
    glUniformMatrix4fv(projectionLoc_, 1, GL_FALSE, projection);
    glUniform1i(textureLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // The vertex array does not hold the GL_ARRAY_BUFFER binding, and the uploads below go to
    // whatever is bound there.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);

    // Clip rectangles are in display units but glScissor wants framebuffer pixels; an 800 wide
    // display on a 1600 wide framebuffer gives 2.
    const float scaleX = float(framebufferWidth) / data->DisplaySize.x;
    const float scaleY = float(framebufferHeight) / data->DisplaySize.y;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size) * GLsizeiptr(sizeof(ImDrawVert)),
                     list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size) * GLsizeiptr(sizeof(ImDrawIdx)),
                     list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) continue;
            const float x0 = (cmd.ClipRect.x - l) * scaleX;
            const float y0 = (cmd.ClipRect.y - t) * scaleY;
            const float x1 = (cmd.ClipRect.z - l) * scaleX;
            const float y1 = (cmd.ClipRect.w - t) * scaleY;
            // An empty rectangle draws nothing, and a negative width or height would be a GL
            // error.
            if (x1 <= x0 || y1 <= y0) continue;
            // GL counts rows from the bottom. With a height of 600, a clip from y 20 to 100
            // becomes a box starting at 500, 80 high.
            glScissor(GLint(x0), GLint(float(framebufferHeight) - y1), GLsizei(x1 - x0), GLsizei(y1 - y0));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
            // The base vertex is added to each index, which lets 16-bit indices reach past vertex
            // 65535. Init's VtxOffset flag tells ImGui that this is honoured.
            glDrawElementsBaseVertex(GL_TRIANGLES, GLsizei(cmd.ElemCount),
                                     sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                                     reinterpret_cast<void*>(std::uintptr_t(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                     GLint(cmd.VtxOffset));
        }
    }
    // Left on, the last clip rectangle would also limit later draws and clears.
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
}

}  // namespace app::window
