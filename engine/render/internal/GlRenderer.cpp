#include "engine/render/internal/GlRenderer.h"

#include <sys/resource.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>
#include <string>

#include "engine/core/Console.h"
#include "engine/render/ImageFile.h"

namespace engine {

// GLSL wants the version line ahead of everything else, so Link puts this prefix in front of
// shader bodies that carry none. The ES form also sets a float precision, which ES fragment
// shaders have no default for.
std::string ShaderPrefix(bool es) {
    return es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              : "#version 330 core\n";
}

namespace {

// A code outside the list is shown in hex, padded to four digits: 0x507 reads "error 0x0507".
std::string GlErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION:
            return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        default:
            return "error 0x" + [error] {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%04x", unsigned(error));
                return std::string(hex);
            }();
    }
}

// Everything that differs between meshes comes per instance, so a run of meshes with the
// same shape and texture is one draw. The built-in meshes are flat-faced: a face's normal,
// and so its light, is the same at all its corners, so the light is worked out once per
// corner here rather than at every pixel, and passed on flat along with what is the same
// over the whole mesh.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 6) in vec4 i_color;
layout(location = 7) in vec4 i_mainTexST;
layout(location = 8) in float i_isFail;
uniform mat4 u_viewProj;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec2 v_uv;
flat out vec4 v_color;
flat out vec3 v_shade;
flat out float v_isFail;
void main() {
    vec4 p = vec4(a_position, 1.0);
    vec4 world = vec4(dot(i_row0, p), dot(i_row1, p), dot(i_row2, p), 1.0);
    // The normal goes through the inverse transpose of the model's linear part; its
    // cofactors are that times the determinant, and normalising drops the factor but for
    // its sign. A flat box (one scale 0) keeps the normal of the faces it still has.
    vec3 c0 = vec3(i_row0.x, i_row1.x, i_row2.x);
    vec3 c1 = vec3(i_row0.y, i_row1.y, i_row2.y);
    vec3 c2 = vec3(i_row0.z, i_row1.z, i_row2.z);
    vec3 c12 = cross(c1, c2);
    vec3 n = c12 * a_normal.x + cross(c2, c0) * a_normal.y + cross(c0, c1) * a_normal.z;
    if (dot(c0, c12) < 0.0) n = -n;
    float diffuse = max(dot(normalize(n), -u_lightDir), 0.0);
    v_shade = u_ambient + u_lightColor * diffuse;
    // Images are stored top row first; v grows upwards on meshes.
    vec2 uv = a_uv * i_mainTexST.xy + i_mainTexST.zw;
    v_uv = vec2(uv.x, 1.0 - uv.y);
    v_color = i_color;
    v_isFail = i_isFail;
    gl_Position = u_viewProj * world;
}
)";

// "_IsFail" blends the lit colour into a desaturated red, keeping the shading so the
// failed piece still reads as a solid. A mesh without a texture samples none: white
// would multiply by one.
const char* kMeshFragment = R"(
in vec2 v_uv;
flat in vec4 v_color;
flat in vec3 v_shade;
flat in float v_isFail;
uniform sampler2D u_mainTex;
uniform bool u_textured;
out vec4 o_color;
void main() {
    vec4 base = u_textured ? texture(u_mainTex, v_uv) * v_color : v_color;
    vec3 lit = base.rgb * v_shade;
    if (v_isFail > 0.0) {
        float grey = dot(lit, vec3(0.299, 0.587, 0.114));
        vec3 failed = vec3(0.45 + 0.55 * grey, 0.08 * grey, 0.08 * grey);
        lit = mix(lit, failed, min(v_isFail, 1.0));
    }
    o_color = vec4(lit, base.a);
}
)";

// Positions arrive in pixels, and u_projection from DrawCanvas takes them to clip space. Depth
// stays 0, since the canvas is layered by draw order alone.
const char* kCanvasVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_projection;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// A quad without a texture samples the white one, so the product is just its vertex colour.
const char* kCanvasFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv) * v_color;
}
)";

// The screen cover's stand-in, one texel to a pixel: nothing to tint or filter, which a
// software rasteriser recognises as a plain copy.
const char* kCopyFragment = R"(
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() {
    o_color = texture(u_texture, v_uv);
}
)";

// Shaders and programs report failure alike: a status flag and a log from the driver. A
// failed object is deleted and its log thrown, saying which shader failed at what.
template <class GetStatus, class GetLog, class Delete>
void CheckStatus(GLuint object, GLenum status, GetStatus getStatus, GetLog getLog, Delete del,
                 const char* name, const char* failure) {
    // Starts as failure, so a status query that writes nothing is not taken for success.
    GLint ok = 0;
    getStatus(object, status, &ok);
    if (ok) return;
    // Zero-filled so the message ends properly even if the driver writes no log; a log longer than
    // the buffer is cut short. It has to be read before the object is deleted.
    char log[2048] = {};
    getLog(object, sizeof log, nullptr, log);
    del(object);
    throw std::runtime_error(std::string("the ") + name + " shader " + failure + ": " + log);
}

// The caller owns the returned shader and must delete it. A compile failure throws from
// CheckStatus, so a returned name has compiled.
GLuint Compile(GLenum kind, const std::string& source, const char* name) {
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    CheckStatus(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog, glDeleteShader, name,
                "does not compile");
    return shader;
}

GLuint Link(bool es, const char* vertex, const char* fragment, const char* name) {
    std::string prefix = ShaderPrefix(es);
    GLuint vs = Compile(GL_VERTEX_SHADER, prefix + vertex, name);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, prefix + fragment, name);
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // A shader still attached to a program is only marked for deletion here, and GL frees it along
    // with the program. That holds whether or not the link worked, so this can come before the
    // check.
    glDeleteShader(vs);
    glDeleteShader(fs);
    CheckStatus(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog, glDeleteProgram, name,
                "does not link");
    return program;
}

// Position, normal, uv per vertex.
void Face(std::vector<float>& v, std::vector<uint16_t>& idx, glm::vec3 normal, glm::vec3 right,
          glm::vec3 up) {
    auto base = static_cast<uint16_t>(v.size() / 8);
    glm::vec3 centre = normal * 0.5f;
    const glm::vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (glm::vec2 c : corners) {
        glm::vec3 p = centre + right * (c.x - 0.5f) + up * (c.y - 0.5f);
        v.insert(v.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, c.x, c.y});
    }
    idx.insert(idx.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2),
                           uint16_t(base + 3)});
}

// The software GL driver turns each shader into machine code in memory it maps as it
// goes; when an address-space limit (ulimit -v) leaves it too little, it ends the process
// from inside a draw. Measured on it: at 350 MB the game plays, at 325 MB the driver aborts.
// Below the floor the window is refused with the reason instead.
#if !defined(__EMSCRIPTEN__)
constexpr rlim_t kSoftwareDriverFloor = rlim_t{384} << 20;

void RefuseSoftwareDriverBelowItsFloor() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    struct rlimit limit {};
    if (!renderer || !std::strstr(renderer, "llvmpipe") || getrlimit(RLIMIT_AS, &limit) != 0 ||
        limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kSoftwareDriverFloor)
        return;
    throw std::runtime_error("the software GL driver (" + std::string(renderer) + ") needs about " +
                             std::to_string(kSoftwareDriverFloor >> 20) +
                             " MB of address space, and it is limited to " +
                             std::to_string(limit.rlim_cur >> 20) +
                             " MB (ulimit -v): raise the limit, or run with "
                             "--headless");
}
#endif

}  // namespace

GlRenderer::GlRenderer(bool es) : m_es(es) {
#if !defined(__EMSCRIPTEN__)
    RefuseSoftwareDriverBelowItsFloor();
#endif
    m_meshProgram = Link(es, kMeshVertex, kMeshFragment, "lit mesh");
    m_canvasProgram = Link(es, kCanvasVertex, kCanvasFragment, "canvas");
    m_copyProgram = Link(es, kCanvasVertex, kCopyFragment, "screen copy");
    m_uViewProj = glGetUniformLocation(m_meshProgram, "u_viewProj");
    m_uLightDir = glGetUniformLocation(m_meshProgram, "u_lightDir");
    m_uLightColor = glGetUniformLocation(m_meshProgram, "u_lightColor");
    m_uAmbient = glGetUniformLocation(m_meshProgram, "u_ambient");
    m_uMeshTex = glGetUniformLocation(m_meshProgram, "u_mainTex");
    m_uMeshTextured = glGetUniformLocation(m_meshProgram, "u_textured");
    m_uCanvasProj = glGetUniformLocation(m_canvasProgram, "u_projection");
    m_uCanvasTex = glGetUniformLocation(m_canvasProgram, "u_texture");
    m_uCopyProj = glGetUniformLocation(m_copyProgram, "u_projection");
    m_uCopyTex = glGetUniformLocation(m_copyProgram, "u_texture");

    glGenBuffers(1, &m_instanceVbo);
    {
        std::vector<float> v;
        std::vector<uint16_t> idx;
        // u follows x on the faces a side view shows, so texture offsets along x line up.
        Face(v, idx, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
        Face(v, idx, {0, 0, -1}, {-1, 0, 0}, {0, 1, 0});
        Face(v, idx, {0, 1, 0}, {1, 0, 0}, {0, 0, -1});
        Face(v, idx, {0, -1, 0}, {1, 0, 0}, {0, 0, 1});
        Face(v, idx, {1, 0, 0}, {0, 0, -1}, {0, 1, 0});
        Face(v, idx, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
        // Every set of faces a box can show has its own list of indices, the faces in
        // their order, so a draw can leave out the faces turned away from the camera.
        std::vector<uint16_t> sets;
        for (unsigned set = 0; set < kFaceSets; ++set) {
            m_faceSetFirst[set] = GLsizei(sets.size());
            for (unsigned face = 0; face < 6; ++face)
                if (set & (1u << face)) {
                    const auto first = idx.begin() + std::ptrdiff_t{6} * face;
                    sets.insert(sets.end(), first, first + 6);
                }
        }
        m_box = MakeMesh(v, sets);
        v.clear(), idx.clear();
        Face(v, idx, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
        for (size_t i = 0; i < v.size(); i += 8) v[i + 2] = 0.0f;  // the quad sits at z = 0
        m_quad = MakeMesh(v, idx);
    }

    glGenVertexArrays(1, &m_canvasVao);
    glGenBuffers(1, &m_canvasVbo);
    glGenBuffers(1, &m_canvasIbo);
    glBindVertexArray(m_canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_canvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_canvasIbo);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenSamplers(1, &m_repeatSampler);
    glGenSamplers(1, &m_clampSampler);
    glGenSamplers(1, &m_nearestSampler);
    for (GLuint s : {m_repeatSampler, m_clampSampler, m_nearestSampler}) {
        GLint wrap = s == m_repeatSampler ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        GLint filter = s == m_nearestSampler ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
        glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
        glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
    }

    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    SetTextureSizeLimit(m_maxTextureSize);
    CheckErrors("while the renderer started");
}

// Takes the pending errors out of GL and reports them in one console line, returning whether there
// were any. GL does not say which call raised an error, so `when` only tells the reader since
// which stage to look. Reading stops after eight, and any left over show up at the next check.
bool GlRenderer::CheckErrors(const char* when) {
    std::string codes;
    // A lost context repeats its error forever: a handful says enough.
    for (int i = 0; i < 8; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        codes += (codes.empty() ? "" : ", ") + GlErrorName(error);
    }
    if (codes.empty()) return false;
    Console::Error(std::string("OpenGL reported ") + codes + " " + when +
                   "; the picture may be wrong (run with the graphics driver's debug output to "
                   "find the call)");
    return true;
}

GlRenderer::~GlRenderer() {
    SetTextureSizeLimit(0);
    ReleaseCover();
    for (auto& [_, t] : m_textures) glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &m_white);
    glDeleteSamplers(1, &m_repeatSampler);
    glDeleteSamplers(1, &m_clampSampler);
    glDeleteSamplers(1, &m_nearestSampler);
    glDeleteBuffers(1, &m_instanceVbo);
    for (Mesh* m : {&m_box, &m_quad}) {
        glDeleteVertexArrays(1, &m->vao);
        glDeleteBuffers(1, &m->vbo);
        glDeleteBuffers(1, &m->ibo);
    }
    glDeleteVertexArrays(1, &m_canvasVao);
    glDeleteBuffers(1, &m_canvasVbo);
    glDeleteBuffers(1, &m_canvasIbo);
    glDeleteProgram(m_meshProgram);
    glDeleteProgram(m_canvasProgram);
    glDeleteProgram(m_copyProgram);
}

// Builds a vertex array whose attributes 0 to 2 read the shape's own fixed buffer. The
// per-instance attributes are only switched on here; their addresses are set by PointInstances,
// which therefore has to run before the shape is drawn.
GlRenderer::Mesh GlRenderer::MakeMesh(const std::vector<float>& vertices,
                                      const std::vector<uint16_t>& indices) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    // Position, normal and uv make 3 + 3 + 2 floats, 32 bytes, with the normal at byte 12 and the
    // uv at byte 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    // A divisor of 1 moves these attributes on once per instance instead of once per vertex.
    for (GLuint a = kFirstInstanceAttribute; a <= kLastInstanceAttribute; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(indices.size());
    return m;
}

namespace {
bool EveryAlphaFull(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4)
        if (rgba[i] != 255) return false;
    return true;
}
}  // namespace

GLuint GlRenderer::TextureFor(const std::shared_ptr<Texture>& texture, bool* opaque) {
    if (opaque) *opaque = true;  // the white stand-in
    if (!texture || texture->Width() <= 0 || texture->Height() <= 0) return m_white;
    auto found = m_textures.find(texture.get());
    // Up to date: its pixels are not needed (and may have been dropped).
    if (found != m_textures.end() && found->second.id &&
        found->second.version == texture->Version() && found->second.source.lock() == texture) {
        glBindTexture(GL_TEXTURE_2D, found->second.id);
        if (opaque) *opaque = found->second.opaque;
        return found->second.id;
    }
    if (m_maxTextureSize > 0 &&
        (texture->Width() > m_maxTextureSize || texture->Height() > m_maxTextureSize)) {
        // Uploading would fail and draw black; say so once per picture and draw it plain.
        if (m_oversized.insert(texture->Name()).second)
            Console::Error("the picture '" + texture->Name() + "' is " +
                           std::to_string(texture->Width()) + " x " +
                           std::to_string(texture->Height()) + " pixels, more than the " +
                           std::to_string(m_maxTextureSize) +
                           " pixels a side this GPU can draw; it is drawn plain white");
        return m_white;
    }
    const std::vector<uint8_t>& pixels = texture->Pixels();
    if (pixels.size() < size_t(texture->Width()) * size_t(texture->Height()) * 4) return m_white;
    GpuTexture& entry = m_textures[texture.get()];
    if (!entry.id) {
        glGenTextures(1, &entry.id);
        glBindTexture(GL_TEXTURE_2D, entry.id);
        SingleLevel();
    }
    glBindTexture(GL_TEXTURE_2D, entry.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->Width(), texture->Height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    entry.version = texture->Version();
    entry.source = texture;
    entry.opaque = texture->KnownOpaque() || EveryAlphaFull(pixels);
    if (opaque) *opaque = entry.opaque;
    texture->DropPixels();
    return entry.id;
}

void GlRenderer::SingleLevel() {
    // Said before the first upload: a texture that may be mipmapped gets room for every
    // level, a third more memory, though the samplers here never read past the first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

void GlRenderer::SetBlending(bool on) {
    if (int(on) == m_blending) return;
    if (on)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    m_blending = int(on);
}

void GlRenderer::Sweep() {
    if (m_cover.made && m_cover.texture.expired()) ReleaseCover();
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool GlRenderer::CoversScreen(const CanvasQuad* quad) {
    if (!quad || quad->color.a < 1.0f || quad->min.x > 0.0f || quad->min.y > 0.0f ||
        quad->max.x < float(m_width) || quad->max.y < float(m_height))
        return false;
    bool opaque = false;
    TextureFor(quad->texture, &opaque);
    return opaque;
}

void GlRenderer::ReleaseCover() {
    if (m_cover.fbo) glDeleteFramebuffers(1, &m_cover.fbo);
    if (m_cover.own) glDeleteTextures(1, &m_cover.own);
    m_cover = {};
}

bool GlRenderer::CopyCover(const CanvasQuad& cover) {
    if (!cover.texture) return false;
    const Texture& picture = *cover.texture;
    const bool same =
        m_cover.texture.lock() == cover.texture && m_cover.version == picture.Version() &&
        m_cover.min == cover.min && m_cover.max == cover.max && m_cover.uv == cover.uv &&
        m_cover.color == cover.color && m_cover.width == m_width && m_cover.height == m_height;
    if (!same) {
        ReleaseCover();
        m_cover.texture = cover.texture;
        m_cover.version = picture.Version();
        m_cover.min = cover.min, m_cover.max = cover.max;
        m_cover.uv = cover.uv, m_cover.color = cover.color;
        m_cover.width = m_width, m_cover.height = m_height;
    }
    if (!m_cover.made) {
        // Seen for the first time: it may be changing every frame.
        if (++m_cover.frames < 2) return false;
        const auto found = m_textures.find(&picture);
        if (found == m_textures.end() || !found->second.id) return false;
        m_cover.made = true;
        const bool itself = picture.Width() == m_width && picture.Height() == m_height &&
                            cover.min == glm::vec2(0.0f) &&
                            cover.max == glm::vec2(float(m_width), float(m_height)) &&
                            cover.uv == glm::vec4(0, 0, 1, 1) && cover.color == glm::vec4(1.0f);
        if (itself) {
            // Each pixel of the screen is one texel: the picture's own pixels are the copy.
            m_cover.texture2d = found->second.id;
            m_cover.flipped = true;
        } else {
            glGenFramebuffers(1, &m_cover.fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, m_cover.fbo);
            glGenTextures(1, &m_cover.own);
            glBindTexture(GL_TEXTURE_2D, m_cover.own);
            SingleLevel();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, m_width, m_height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_cover.own,
                                   0);
            m_cover.texture2d = m_cover.own;
        }
        const bool complete =
            itself || glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Drawn once as the screen would show it, so the copy has the very same pixels.
        if (complete && !itself) DrawCanvas({&cover, 1});
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            // Kept, so it is not tried again every frame; the cover is drawn instead.
            m_cover.frames = -1;
            return false;
        }
    }
    return m_cover.frames >= 0;
}

glm::mat4 GlRenderer::PixelProjection() const {
    glm::mat4 projection(1.0f);
    projection[0][0] = 2.0f / float(m_width);
    projection[1][1] = 2.0f / float(m_height);
    projection[3][0] = -1.0f;
    projection[3][1] = -1.0f;
    return projection;
}

void GlRenderer::DrawCoverCopy() {
    // A quad in the frame's own pass rather than a copy between framebuffers, which a
    // software rasteriser runs as a pass of its own, with memory of its own.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    SetBlending(false);
    glUseProgram(m_copyProgram);
    const glm::mat4 projection = PixelProjection();
    glUniformMatrix4fv(m_uCopyProj, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(m_uCopyTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_nearestSampler);
    glBindTexture(GL_TEXTURE_2D, m_cover.texture2d);
    // A picture's rows are stored top first; the stand-in drawn here has GL's bottom first.
    const float w = float(m_width), h = float(m_height);
    const float bottom = m_cover.flipped ? 1.0f : 0.0f, top = 1.0f - bottom;
    const float corners[4][8] = {{0, 0, 0, bottom, 1, 1, 1, 1},
                                 {w, 0, 1, bottom, 1, 1, 1, 1},
                                 {w, h, 1, top, 1, 1, 1, 1},
                                 {0, h, 0, top, 1, 1, 1, 1}};
    glBindVertexArray(m_canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_canvasVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_canvasIbo);
    QuadIndices(1);
    glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glBindSampler(0, 0);
}

void GlRenderer::QuadIndices(size_t quads) {
    if (m_canvasIndexQuads >= quads) return;
    std::vector<uint16_t> idx;
    idx.reserve(quads * 6);
    for (size_t q = 0; q < quads; ++q) {
        auto b = uint16_t(q * 4);
        idx.insert(idx.end(),
                   {b, uint16_t(b + 1), uint16_t(b + 2), b, uint16_t(b + 2), uint16_t(b + 3)});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(),
                 GL_STATIC_DRAW);
    m_canvasIndexQuads = quads;
}

bool GlRenderer::BeginFrame(int width, int height, glm::vec4 clearColor, const CanvasQuad* cover) {
    m_width = std::max(width, 1), m_height = std::max(height, 1);
    if (++m_frames % 120 == 0) Sweep();
    glViewport(0, 0, m_width, m_height);
    glDepthMask(GL_TRUE);
    m_blending = -1;  // a caller between frames may have changed it
    // A solid picture over the whole screen (the background) writes every pixel the colour
    // clear would: clearing too would be one more pass over the screen for nothing.
    GLbitfield clear = GL_DEPTH_BUFFER_BIT;
    bool copied = false;
    if (CoversScreen(cover)) {
        copied = CopyCover(*cover);
    } else {
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        clear |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear);
    if (copied) DrawCoverCopy();
    return copied;
}

void GlRenderer::PointInstances(GLuint vao, size_t firstInstance) {
    glBindVertexArray(vao);
    const auto base = firstInstance * sizeof(MeshInstance);
    auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
    constexpr auto stride = GLsizei(sizeof(MeshInstance));
    for (GLuint r = 0; r < 3; ++r)
        glVertexAttribPointer(3 + r, 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(MeshInstance, rows) + sizeof(glm::vec4) * r));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, st)));
    glVertexAttribPointer(8, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshInstance, isFail)));
}

unsigned BoxFacesSeenFrom(const glm::mat4& model, glm::vec3 eye) {
    // The eye in the box's own frame, where the box spans -0.5 to 0.5 on each axis: each
    // cofactor of the model's linear part dotted with the eye's offset is one coordinate
    // times the determinant (Cramer's rule), so no inverse is needed. A face is seen from
    // outside its plane only; a small margin leaves faces seen nearly edge-on to the GL
    // culling, which decides them exactly as it always has.
    const glm::vec3 c0(model[0]), c1(model[1]), c2(model[2]);
    const glm::vec3 cof[3] = {glm::cross(c1, c2), glm::cross(c2, c0), glm::cross(c0, c1)};
    const float det = glm::dot(c0, cof[0]);
    if (!(std::abs(det) > 0.0f) || !std::isfinite(det)) return kAllBoxFaces;
    const glm::vec3 q = eye - glm::vec3(model[3]);
    constexpr float kEdgeOn = 0.49f;
    // Faces in the box's order: +z, -z, +y, -y, +x, -x.
    constexpr unsigned kPlus[3] = {1u << 4, 1u << 2, 1u << 0};
    unsigned faces = 0;
    for (int k = 0; k < 3; ++k) {
        const float e = glm::dot(cof[k], q) / det;
        if (!std::isfinite(e)) return kAllBoxFaces;
        if (e > kEdgeOn) faces |= kPlus[k];
        if (e < -kEdgeOn) faces |= kPlus[k] << 1;
    }
    return faces;
}

GlRenderer::MeshPass GlRenderer::DrawMeshes(const glm::mat4& viewProjection, glm::vec3 eye,
                                            const SceneLight& light,
                                            const std::vector<MeshDraw>& draws) {
    MeshPass pass;
    if (draws.empty()) return pass;
    // What is queued so far (the layer behind the world: the full-screen picture, the most
    // costly pixels of the frame) goes to the rasteriser now. A software rasteriser then
    // fills it on its threads while this thread turns the meshes into triangles, rather than
    // starting on everything at the swap; a GPU gets its work a little earlier.
    glFlush();
    static const Material kDefault;
    // The planes of the view's frustum, normals inwards and of unit length, for bounding
    // spheres to be tested against (the rows of the matrix give them directly).
    const glm::mat4 rowsOf = glm::transpose(viewProjection);
    glm::vec4 planes[6] = {rowsOf[3] + rowsOf[0], rowsOf[3] - rowsOf[0], rowsOf[3] + rowsOf[1],
                           rowsOf[3] - rowsOf[1], rowsOf[3] + rowsOf[2], rowsOf[3] - rowsOf[2]};
    for (glm::vec4& plane : planes) plane /= glm::length(glm::vec3(plane));

    m_pending.clear();
    m_groups.clear();
    const Texture* lastTexture = nullptr;
    GLuint lastId = 0;
    bool lastOpaque = true;
    for (size_t i = 0; i < draws.size(); ++i) {
        const MeshDraw& d = draws[i];
        const glm::vec3 centre(d.model[3]);
        // Half the sum of the axes' lengths reaches every corner of the box, sheared or not.
        const float radius =
            0.5f * (glm::length(glm::vec3(d.model[0])) + glm::length(glm::vec3(d.model[1])) +
                    glm::length(glm::vec3(d.model[2])));
        bool outside = false;
        for (const glm::vec4& plane : planes)
            outside = outside || glm::dot(glm::vec3(plane), centre) + plane.w < -radius;
        if (outside) {
            ++pass.offScreen;
            continue;
        }
        const Material& m = d.material ? *d.material : kDefault;
        const std::shared_ptr<Texture>& texture = m.MainTexture();
        if (i == 0 || texture.get() != lastTexture) {
            lastTexture = texture.get();
            lastId = TextureFor(texture, &lastOpaque);
        }
        Pending p;
        p.draw = i;
        p.texture = lastId;
        p.solid = lastOpaque && m.Color().a >= 1.0f;
        p.mirrored = glm::determinant(glm::mat3(d.model)) < 0.0f;
        p.faces = d.mesh == 1 ? 0u : p.solid ? BoxFacesSeenFrom(d.model, eye) : kAllBoxFaces;
        p.depth = glm::dot(glm::vec4(rowsOf[3]), glm::vec4(centre, 1.0f));
        // Solid meshes hide one another through the depth test alone, whatever their order,
        // so they gather by what a draw shares, each gathering nearest first so hidden
        // pixels fail the depth test before they are shaded. What blends keeps its order.
        if (p.solid) {
            const GroupKey key{d.mesh, p.texture, p.faces, p.mirrored};
            auto found = std::find(m_groups.begin(), m_groups.end(), key);
            p.group = unsigned(found - m_groups.begin());
            if (found == m_groups.end()) m_groups.push_back(key);
        } else {
            p.group = kBlendedGroup;
        }
        m_pending.push_back(p);
    }
    // Blended meshes come after every solid one, in their own order (stable).
    std::stable_sort(m_pending.begin(), m_pending.end(), [](const Pending& a, const Pending& b) {
        if (a.group != b.group) return a.group < b.group;
        return a.group != kBlendedGroup && a.depth < b.depth;
    });
    if (m_pending.empty()) return pass;

    m_instances.resize(m_pending.size());
    for (size_t i = 0; i < m_pending.size(); ++i) {
        const MeshDraw& d = draws[m_pending[i].draw];
        const Material& m = d.material ? *d.material : kDefault;
        MeshInstance& in = m_instances[i];
        for (int r = 0; r < 3; ++r)
            in.rows[r] = glm::vec4(d.model[0][r], d.model[1][r], d.model[2][r], d.model[3][r]);
        in.color = m.Color();
        in.st = glm::vec4(m.TextureScale(), m.TextureOffset());
        in.isFail = m.GetFloat("_IsFail");
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_meshProgram);
    glUniformMatrix4fv(m_uViewProj, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform3fv(m_uLightDir, 1, glm::value_ptr(light.direction));
    glUniform3fv(m_uLightColor, 1, glm::value_ptr(light.color));
    glUniform3fv(m_uAmbient, 1, glm::value_ptr(light.ambient));
    glUniform1i(m_uMeshTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_repeatSampler);
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instances.size() * sizeof(MeshInstance)),
                 m_instances.data(), GL_STREAM_DRAW);

    // A run shares a group, or among blended meshes is neighbours of the same shape,
    // texture and handedness.
    for (size_t i = 0; i < m_pending.size();) {
        const Pending& first = m_pending[i];
        const int mesh = draws[first.draw].mesh;
        size_t end = i + 1;
        auto same = [&](const Pending& p) {
            if (p.group != first.group) return false;
            if (first.group != kBlendedGroup) return true;
            return draws[p.draw].mesh == mesh && p.texture == first.texture &&
                   p.mirrored == first.mirrored;
        };
        while (end < m_pending.size() && same(m_pending[end])) ++end;
        glBindTexture(GL_TEXTURE_2D, first.texture);
        glUniform1i(m_uMeshTextured, first.texture != m_white);
        const Mesh& shape = mesh == 1 ? m_quad : m_box;
        // A quad is seen from both sides; boxes are closed. A mirrored model turns its
        // triangles' winding over.
        if (mesh == 1)
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        glFrontFace(first.mirrored ? GL_CW : GL_CCW);
        SetBlending(!first.solid);
        PointInstances(shape.vao, i);
        GLsizei count = shape.indexCount, offset = 0;
        if (mesh != 1) {
            count = GLsizei(6 * std::popcount(first.faces));
            offset = m_faceSetFirst[first.faces];
        }
        if (count > 0)
            glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_SHORT,
                                    reinterpret_cast<void*>(size_t(offset) * sizeof(uint16_t)),
                                    GLsizei(end - i));
        ++pass.batches;
        i = end;
    }
    glBindVertexArray(0);
    glFrontFace(GL_CCW);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return pass;
}

int GlRenderer::DrawCanvas(std::span<const CanvasQuad> quads) {
    if (quads.empty()) return 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(m_canvasProgram);
    const glm::mat4 projection = PixelProjection();
    glUniformMatrix4fv(m_uCanvasProj, 1, GL_FALSE, glm::value_ptr(projection));
    glUniform1i(m_uCanvasTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_clampSampler);
    glBindVertexArray(m_canvasVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_canvasVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_canvasIbo);

    // 16-bit indices address 16384 quads per draw; longer runs split.
    constexpr size_t kMaxQuads = 16384;
    QuadIndices(std::min(quads.size(), kMaxQuads));

    // A run shares a texture and whether it blends: a solid picture at full alpha (the
    // background) covers what is under it alike without the read of every pixel blending
    // costs.
    int batches = 0;
    size_t i = 0;
    while (i < quads.size()) {
        const Texture* texture = quads[i].texture.get();
        bool textureOpaque = true;
        glBindTexture(GL_TEXTURE_2D, TextureFor(quads[i].texture, &textureOpaque));
        const bool solid = textureOpaque && quads[i].color.a >= 1.0f;
        size_t end = i;
        m_canvasVertices.clear();
        while (end < quads.size() && quads[end].texture.get() == texture && end - i < kMaxQuads &&
               (textureOpaque && quads[end].color.a >= 1.0f) == solid) {
            const CanvasQuad& q = quads[end];
            const glm::vec4 c = q.color;
            // Corners: bottom-left, bottom-right, top-right, top-left; uv v grows downwards.
            const float corners[4][4] = {{q.min.x, q.min.y, q.uv.x, q.uv.w},
                                         {q.max.x, q.min.y, q.uv.z, q.uv.w},
                                         {q.max.x, q.max.y, q.uv.z, q.uv.y},
                                         {q.min.x, q.max.y, q.uv.x, q.uv.y}};
            for (auto& k : corners)
                m_canvasVertices.insert(m_canvasVertices.end(),
                                        {k[0], k[1], k[2], k[3], c.r, c.g, c.b, c.a});
            ++end;
        }
        SetBlending(!solid);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_canvasVertices.size() * sizeof(float)),
                     m_canvasVertices.data(), GL_STREAM_DRAW);
        glDrawElements(GL_TRIANGLES, GLsizei((end - i) * 6), GL_UNSIGNED_SHORT, nullptr);
        ++batches;
        i = end;
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    return batches;
}

// Reads back the area BeginFrame last set, so the picture holds what has been drawn up to this
// call.
std::shared_ptr<Texture> GlRenderer::ReadPixels() const {
    std::vector<uint8_t> pixels(size_t(m_width) * size_t(m_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL reads bottom row first; images are stored top row first.
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = size_t(m_width) * 4;
    // With a height of 3, output rows 0, 1 and 2 come from rows 2, 1 and 0 as read.
    for (int y = 0; y < m_height; ++y)
        std::copy_n(pixels.begin() + std::ptrdiff_t(size_t(m_height - 1 - y) * row), row,
                    flipped.begin() + std::ptrdiff_t(size_t(y) * row));
    return std::make_shared<Texture>("frame", m_width, m_height, std::move(flipped));
}

}  // namespace engine
