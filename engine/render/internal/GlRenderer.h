#pragma once
// The OpenGL side of the render system (internal to engine/render).

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/CanvasDrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/render/internal/Gl.h"

namespace engine {

// Sources are written once and compiled as "#version 330 core" or "#version 300 es".
std::string ShaderPrefix(bool es);

struct MeshDraw {
    glm::mat4 model;
    int mesh;  // MeshKind
    const Material* material;
};

// Which faces of the unit box drawn with `model` are seen from `eye` (world space): bit k for
// face k in the box mesh's order, +z, -z, +y, -y, +x, -x. Faces seen nearly edge-on are
// included, and so is every face of a degenerate box, for the GL culling to decide.
inline constexpr unsigned kAllBoxFaces = 63;
unsigned BoxFacesSeenFrom(const glm::mat4& model, glm::vec3 eye);

struct SceneLight {
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    glm::vec3 color{0.0f};
    glm::vec3 ambient{1.0f};
};

class GlRenderer {
public:
    explicit GlRenderer(bool es);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Clears depth, and colour too unless `cover` (the first quad the frame draws) hides
    // every pixel of the screen under solid colour. Returns whether the cover is on the
    // screen already (copied from a stand-in, see CoverCopy): the caller then leaves it out
    // of the canvas it draws.
    bool BeginFrame(int width, int height, glm::vec4 clearColor, const CanvasQuad* cover = nullptr);
    struct MeshPass {
        int batches = 0;    // draw calls
        int offScreen = 0;  // meshes left out as wholly outside the view
    };
    // Draws the solid meshes first, gathered by shape, texture and the faces the eye sees,
    // nearest first; then the blended ones in their order. `eye` is the camera's position.
    MeshPass DrawMeshes(const glm::mat4& viewProjection, glm::vec3 eye, const SceneLight& light,
                        const std::vector<MeshDraw>& draws);
    // Returns the number of draw calls.
    int DrawCanvas(std::span<const CanvasQuad> quads);
    std::shared_ptr<Texture> ReadPixels() const;
    void Finish() const { glFinish(); }
    // Reports every error OpenGL has recorded since the last check as one console error,
    // saying `when` they happened. Returns whether there was any.
    bool CheckErrors(const char* when);
    // Drops every GL name without deleting it, for a context that lost its objects: the
    // names may already belong to objects made since.
    void Forget();

private:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct GpuTexture {
        std::weak_ptr<Texture> source;
        GLuint id = 0;
        uint64_t version = 0;
        bool opaque = false;  // every pixel's alpha is full
    };
    // What the mesh shader reads per instance (attributes 3 to 8). A world matrix is affine,
    // so its last row (0 0 0 1) is left out; the normals' matrix follows from the rest.
    struct MeshInstance {
        glm::vec4 rows[3];
        glm::vec4 color;
        glm::vec4 st;  // texture scale, then offset
        float isFail;
    };
    static constexpr GLuint kFirstInstanceAttribute = 3, kLastInstanceAttribute = 8;
    // A mesh on its way to the screen, and the draw it goes in.
    struct Pending {
        size_t draw;
        GLuint texture;
        bool solid, mirrored;
        unsigned faces;  // box faces drawn (BoxFacesSeenFrom)
        float depth;     // distance in front of the eye (clip w), for solid meshes' order
        unsigned group;  // the solid meshes' draw it goes in, kBlendedGroup for the rest
    };
    struct GroupKey {
        int mesh;
        GLuint texture;
        unsigned faces;
        bool mirrored;
        bool operator==(const GroupKey&) const = default;
    };
    static constexpr unsigned kBlendedGroup = ~0u;
    static constexpr unsigned kFaceSets = kAllBoxFaces + 1;

    // The GL texture of `texture`, bound to the active unit, uploaded when its pixels
    // changed. `opaque`, when given, is set to whether every pixel has full alpha.
    GLuint TextureFor(const std::shared_ptr<Texture>& texture, bool* opaque = nullptr);
    // Blending costs a read of every covered pixel on a software rasteriser; a draw whose
    // every fragment is opaque gives the same pixels without it.
    void SetBlending(bool on);
    bool CoversScreen(const CanvasQuad* quad);
    // Whether the solid screen cover has, or may now be given, a stand-in to be copied
    // from; false when it must be drawn.
    bool CopyCover(const CanvasQuad& cover);
    // From the screen's pixels, origin at its bottom left, to clip space.
    glm::mat4 PixelProjection() const;
    // Puts the stand-in on the screen, a texel to a pixel.
    void DrawCoverCopy();
    void ReleaseCover();
    // The bound texture gets one level only, before its first upload.
    void SingleLevel();
    // The canvas index buffer, bound, holds at least `quads` quads.
    void QuadIndices(size_t quads);
    // Points the instance attributes of `vao` at the instance buffer from `firstInstance` on.
    void PointInstances(GLuint vao, size_t firstInstance);
    void Sweep();
    Mesh MakeMesh(const std::vector<float>& vertices, const std::vector<uint16_t>& indices);

    bool m_es;
    GLint m_maxTextureSize = 0;
    std::set<std::string> m_oversized;  // pictures already reported as too large to draw
    int m_width = 0, m_height = 0;
    GLuint m_meshProgram = 0, m_canvasProgram = 0, m_copyProgram = 0;
    GLint m_uViewProj = -1, m_uLightDir = -1, m_uLightColor = -1, m_uAmbient = -1, m_uMeshTex = -1,
          m_uMeshTextured = -1;
    GLint m_uCanvasProj = -1, m_uCanvasTex = -1, m_uCopyProj = -1, m_uCopyTex = -1;
    GLuint m_instanceVbo = 0;
    std::vector<MeshInstance> m_instances;
    std::vector<Pending> m_pending;
    std::vector<GroupKey> m_groups;
    Mesh m_box, m_quad;
    GLsizei m_faceSetFirst[kFaceSets] = {};  // where each set of box faces starts in its indices
    GLuint m_canvasVao = 0, m_canvasVbo = 0, m_canvasIbo = 0;
    size_t m_canvasIndexQuads = 0;
    GLuint m_white = 0;
    int m_blending = -1;  // what GL_BLEND was last set to; -1 unknown
    GLuint m_repeatSampler = 0, m_clampSampler = 0, m_nearestSampler = 0;
    std::unordered_map<const Texture*, GpuTexture> m_textures;
    // The picture over the whole screen (a background) as drawn at the screen's size. A
    // software rasteriser spends most of a frame sampling and filtering that picture; a
    // copy of the same pixels costs a fraction of it. It is made once the same cover has
    // been asked for two frames in a row (a cover that changes every frame, fading or
    // moving, keeps being drawn), and made again when it or the screen's size changes. A
    // picture already the screen's size is copied from itself.
    struct CoverCopy {
        std::weak_ptr<Texture> texture;
        uint64_t version = 0;
        glm::vec2 min{0.0f}, max{0.0f};
        glm::vec4 uv{0.0f}, color{0.0f};
        int width = 0, height = 0;
        int frames = 0;        // frames in a row it was asked for unchanged; -1: cannot be made
        bool made = false;     // tried: the stand-in is ready unless frames is -1
        GLuint fbo = 0;        // draws into `own`
        GLuint own = 0;        // the texture drawn for it; 0 when the picture is read itself
        GLuint texture2d = 0;  // what is copied: `own` or the picture's texture
        bool flipped = false;  // rows top first, as pictures are stored
    } m_cover;
    uint64_t m_frames = 0;
    std::vector<float> m_canvasVertices;
};

}  // namespace engine
