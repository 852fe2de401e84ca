// The model meshes and programs on the headless device.
#include <gtest/gtest.h>

#include <memory>

#include "assets/assets.h"
#include "tests/gfx/gfx_fixture.h"
#include "tests/model/fixtures.h"

namespace {

struct ModelVertex {
    Vec3 position, normal;
    ModelUv uv;
};

GfxTexture* filledTexture(uint32_t width, uint32_t height, uint32_t (*texel)(float u, float v)) {
    GfxTexture* t = gfxCreateTexture(width, height, false);
    GfxLockedRect r = gfxLockTexture(t);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            r.texels[size_t(y) * size_t(r.pitch / 4) + x] =
                texel((x + 0.5f) / float(width), (y + 0.5f) / float(height));
    gfxUnlockTexture(t);
    return t;
}

// The centre of the pixels that a test picks out, or (-1, -1) when none.
template <typename Pick> std::pair<double, double> centroid(const Picture& p, Pick pick) {
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (pick(p.at(x, y))) sx += x, sy += y, ++n;
    return n > 0 ? std::pair{sx / n, sy / n} : std::pair{-1.0, -1.0};
}

// Red, green and blue of an 0xAARRGGBB word.
int channel(uint32_t colour, int c) {
    return int(colour >> (16 - 8 * c) & 0xFF);
}

bool dominant(uint32_t colour, int wanted) {
    for (int c = 0; c < 3; ++c)
        if (c == wanted ? channel(colour, c) < 100 : channel(colour, c) > 60) return false;
    return true;
}

// A quad facing the front of the player (+y in the file, +z after the reader), spanning x0..x1
// and z0..z1 in the file. Seen from the camera, u grows to the right (towards file -x) and v
// upwards, as on the player's screen and buttons.
Bytes frontQuad(const std::string& name, float x0, float x1, float z0, float z1, float front) {
    return namedObject(
        name,
        {meshChunk(
            {vertexList({{x1, front, z0}, {x0, front, z0}, {x0, front, z1}, {x1, front, z1}}),
             faceList({{0, 1, 2, 0}, {0, 2, 3, 0}}), uvList({{0, 0}, {1, 0}, {1, 1}, {0, 1}})})});
}

class ModelRenderTest : public GfxTest {
  protected:
    void SetUp() override {
        GfxTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        state.gfx.modelShaders.vertex = gfxCreateVertexProgram(assetModelVertexShader, error);
        ASSERT_TRUE(state.gfx.modelShaders.vertex) << error;
        state.gfx.modelShaders.pixel = gfxCreatePixelProgram(assetModelPixelShader, error);
        ASSERT_TRUE(state.gfx.modelShaders.pixel) << error;
        state.gfx.mainProjection = matPerspectiveFovLH(75 * 3.14159265f / 180, 4.0f / 3, 1, 1024);
        state.modelMeshes.clear();
        state.music.switchDirection = 0;
    }
    void TearDown() override {
        state.modelMeshes.clear();
        GfxTest::TearDown();
    }

    // Reads a model and builds its meshes; the model lives as long as the test.
    Model& build(const Bytes& file) {
        model.reset(readModel(file.data(), file.size()));
        buildModelMeshes(model.get());
        return *model;
    }

    Picture frame(float t) {
        state.clock.sceneTime = t;
        gfxSetRenderTarget(gfxBackBuffer());
        gfxClear(0xFF000000, 1.0f, 0);
        gfxBeginScene();
        drawModel();
        gfxEndScene();
        gfxPresent();
        return read(gfxBackBuffer());
    }

    std::unique_ptr<Model> model;
};

} // namespace

TEST_F(ModelRenderTest, MeshesHoldThePreparedVerticesWithIndicesACB) {
    std::vector<Bytes> cube;
    std::vector<FileFace> cubeFileFaces;
    for (const ModelFace& f : cubeFaces())
        cubeFileFaces.push_back({uint16_t(f[0]), uint16_t(f[1]), uint16_t(f[2]), 0});
    Model& m = build(mainChunk({editorChunk(
        {frontQuad("0display", -0.7f, 0.7f, 0.4f, 1.6f, 0.3f), namedObject("Omni01", {}),
         namedObject("body", {meshChunk({vertexList(cubeVertices()), faceList(cubeFileFaces)})}),
         namedObject("no faces", {meshChunk({vertexList(cubeVertices())})})})}));
    ASSERT_EQ(state.modelMeshes.size(), 2u);
    const ModelObject* objects[] = {&m.objects[0], &m.objects[2]};
    for (size_t e = 0; e < 2; ++e) {
        const ModelMeshEntry& entry = state.modelMeshes[e];
        const ModelObject& object = *objects[e];
        EXPECT_EQ(entry.name, object.name.c_str());
        auto* vertices = static_cast<const ModelVertex*>(gfxLockMeshVertices(entry.mesh));
        for (size_t i = 0; i < object.vertices.size(); ++i) {
            EXPECT_EQ(std::memcmp(&vertices[i].position, &object.vertices[i], 12), 0);
            EXPECT_EQ(std::memcmp(&vertices[i].normal, &object.normals[i], 12), 0);
            ModelUv uv = object.uvs.empty() ? ModelUv{0, 0} : object.uvs[i];
            EXPECT_EQ(vertices[i].uv.u, uv.u);
            EXPECT_EQ(vertices[i].uv.v, uv.v);
        }
        gfxUnlockMeshVertices(entry.mesh);
        const uint16_t* indices = gfxLockMeshIndices(entry.mesh);
        for (size_t f = 0; f < object.faces.size(); ++f) {
            EXPECT_EQ(indices[3 * f], object.faces[f][0]);
            EXPECT_EQ(indices[3 * f + 1], object.faces[f][2]);
            EXPECT_EQ(indices[3 * f + 2], object.faces[f][1]);
        }
        gfxUnlockMeshIndices(entry.mesh);
    }
}

// One quad straight ahead, drawn with the model programs and chosen constants. Its view-space
// normal (0, 0.8, -0.6) gives the intensity 0.2 + 0.8 x 0.6 = 0.68 with no highlight.
TEST_F(ModelRenderTest, PixelProgramShadesTintsAndTextures) {
    const float intensity = 0.68f;
    const float k = switchFlash(0.125f);
    struct Case {
        const char* what;
        float turn; // world-view rotation about the viewing axis
        bool textured;
        float songSwitch, switchTime;
        float red, green, blue;
    } cases[] = {
        {"plain grey", 0, false, 0, 0, 1, 1, 1},
        {"normal turned by the world-view matrix", 1.1f, false, 0, 0, 1, 1, 1},
        {"texel (0.5, 0.25, 1)", 0, true, 0, 0, 0.5f, 0.25f, 1},
        {"flash at its peak", 0, false, 1, 0.125f, 1 + 4 * k, 1 - 2 * k, 1 - 6 * k},
        {"switch time without the flash", 0, false, 0, 0.125f, 1, 1, 1},
        {"flash on a texel", 0, true, 1, 0.125f, 0.5f * (1 + 4 * k), 0.25f * (1 - 2 * k),
         1 - 6 * k},
    };
    GfxTexture* texel = filledTexture(1, 1, [](float, float) { return 0xFF8040FFu; });
    GfxTexture* target = gfxCreateTexture(32, 32, true);
    GfxVertexProgram* vertex = state.gfx.modelShaders.vertex;
    GfxPixelProgram* pixel = state.gfx.modelShaders.pixel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mat4 worldView = matRotationZ(c.turn);
        // The object-space normal that the world-view turn takes to (0, 0.8, -0.6).
        Vec3 n{-0.8f * std::sin(-c.turn), 0.8f * std::cos(-c.turn), -0.6f};
        GfxMesh* mesh = gfxCreateMesh(2, 4);
        auto* v = static_cast<ModelVertex*>(gfxLockMeshVertices(mesh));
        const float corners[4][2] = {{-4, -4}, {-4, 4}, {4, 4}, {4, -4}};
        for (int i = 0; i < 4; ++i)
            v[i] = {{corners[i][0], corners[i][1], 2}, n, {0.5f, 0.5f}};
        gfxUnlockMeshVertices(mesh);
        uint16_t* index = gfxLockMeshIndices(mesh);
        const uint16_t quad[6] = {0, 1, 2, 0, 2, 3};
        std::copy(quad, quad + 6, index);
        gfxUnlockMeshIndices(mesh);

        gfxSetRenderTarget(gfxTextureSurface(target));
        gfxClear(0, 1.0f, 0);
        gfxSetVertexProgram(vertex);
        gfxSetPixelProgram(pixel);
        gfxSetVertexMatrix(vertex, "mWorldView", worldView);
        gfxSetVertexMatrix(vertex, "mWorldViewProj",
                           matMultiply(worldView, matPerspectiveFovLH(1.5f, 1, 1, 100)));
        gfxSetPixelBool(pixel, "enable_tex", c.textured);
        gfxSetVertexFloat(vertex, "song_switch", c.songSwitch);
        gfxSetVertexFloat(vertex, "switch_time", c.switchTime);
        gfxSetTexture(c.textured ? texel : nullptr);
        gfxSetVertexFormat(GfxVertexFormat::PositionNormalTex);
        gfxDrawMeshSubset(mesh, 0);
        gfxSetVertexProgram(nullptr);
        gfxSetPixelProgram(nullptr);
        gfxSetTexture(nullptr);

        Picture p = read(target);
        EXPECT_NEAR(p.red(16, 16), 255 * intensity * c.red, 2);
        EXPECT_NEAR(p.green(16, 16), 255 * intensity * c.green, 2);
        EXPECT_NEAR(p.blue(16, 16), 255 * intensity * c.blue, 2);
        EXPECT_NEAR(p.alpha(16, 16), 255 * intensity, 2);
    }
}

// The screen shows its texture with v = 0 at its lower edge and u = 0 at its left, seen from the
// camera; the quad is culled unless its outside faces the camera.
TEST_F(ModelRenderTest, ScreenShowsItsTextureUprightFacingTheCamera) {
    build(frontQuad("0display", -0.7f, 0.7f, 0.4f, 1.6f, 0.3f));
    // Texture quadrants: top rows (v < 0.5) red on the left, green on the right; bottom rows
    // blue on the left, white on the right.
    state.gfx.displayTexture = filledTexture(8, 8, [](float u, float v) {
        if (v < 0.5f) return u < 0.5f ? 0xFFFF0000u : 0xFF00FF00u;
        return u < 0.5f ? 0xFF0000FFu : 0xFFFFFFFFu;
    });
    Picture p = frame(0);
    auto red = centroid(p, [](uint32_t c) { return dominant(c, 0); });
    auto green = centroid(p, [](uint32_t c) { return dominant(c, 1); });
    auto blue = centroid(p, [](uint32_t c) { return dominant(c, 2); });
    auto white = centroid(p, [](uint32_t c) {
        return channel(c, 0) > 150 && channel(c, 1) > 150 && channel(c, 2) > 150;
    });
    ASSERT_GE(red.first, 0);
    ASSERT_GE(green.first, 0);
    ASSERT_GE(blue.first, 0);
    ASSERT_GE(white.first, 0);
    // Picture rows grow downwards: v = 0 (red, green) shows at the bottom.
    EXPECT_LT(red.first, green.first);
    EXPECT_LT(blue.first, white.first);
    EXPECT_GT(red.second, blue.second);
    EXPECT_GT(green.second, white.second);
}

// From the camera, left to right: previous, menu, play/pause, next.
TEST_F(ModelRenderTest, ButtonsShowTheirIconsInOrderAndTheSwitchedOneFlashes) {
    const float y0 = -0.118f, y1 = 0.298f, front = 0.284f;
    build(join({frontQuad("0next", -0.957f, -0.541f, y0, y1, front),
                frontQuad("0playpause", -0.457f, -0.042f, y0, y1, front),
                frontQuad("0menu", 0.043f, 0.459f, y0, y1, front),
                frontQuad("0previous", 0.543f, 0.958f, y0, y1, front)}));
    state.gfx.previousIcon = filledTexture(4, 4, [](float, float) { return 0xFFFF0000u; });
    state.gfx.menuIcon = filledTexture(4, 4, [](float, float) { return 0xFF00FF00u; });
    state.gfx.playPauseIcon = filledTexture(4, 4, [](float, float) { return 0xFF0000FFu; });
    state.gfx.nextIcon = filledTexture(4, 4, [](float, float) { return 0xFF808080u; });
    auto grey = [](uint32_t c) {
        int r = channel(c, 0), g = channel(c, 1), b = channel(c, 2);
        return r > 60 && std::abs(r - g) < 8 && std::abs(g - b) < 8;
    };
    Picture p = frame(0);
    double x[4] = {centroid(p, [](uint32_t c) { return dominant(c, 0); }).first,
                   centroid(p, [](uint32_t c) { return dominant(c, 1); }).first,
                   centroid(p, [](uint32_t c) { return dominant(c, 2); }).first,
                   centroid(p, grey).first};
    EXPECT_GE(x[0], 0);
    EXPECT_LT(x[0], x[1]);
    EXPECT_LT(x[1], x[2]);
    EXPECT_LT(x[2], x[3]);

    // A sixteenth of a second after a switch to the next song its grey button turns warm.
    state.music.switchDirection = +1;
    state.music.songStartTime = 2.0f;
    Picture flashed = frame(2.0625f);
    auto warm = [](uint32_t c) {
        return channel(c, 0) > channel(c, 1) + 10 && channel(c, 1) > channel(c, 2) + 10;
    };
    auto flashing = centroid(flashed, warm);
    EXPECT_GT(flashing.first, centroid(flashed, [](uint32_t c) { return dominant(c, 2); }).first);
    EXPECT_LT(centroid(flashed, grey).first, 0) << "no grey button left";
}

TEST(EmbeddedModel, HasTheNamedPartsAndPreparesTheSameBothWays) {
    ASSERT_GT(assetPlayerModel.size, 0u);
    std::unique_ptr<Model> model(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
    EXPECT_EQ(model->fault, ModelFault::None);
    std::vector<std::string> names;
    for (const ModelObject& object : model->objects) {
        names.push_back(object.name);
        ModelObject pairwise = object, lists = object;
        ASSERT_TRUE(prepareMesh(pairwise, FaceSearch::Pairwise));
        ASSERT_TRUE(prepareMesh(lists, FaceSearch::VertexLists));
        ASSERT_EQ(pairwise.faces, lists.faces) << object.name;
        ASSERT_EQ(pairwise.vertices.size(), lists.vertices.size());
        EXPECT_EQ(std::memcmp(pairwise.normals.data(), lists.normals.data(),
                              lists.normals.size() * sizeof(Vec3)),
                  0)
            << object.name;
    }
    for (const char* part : {"0display", "0previous", "0menu", "0playpause", "0next"})
        EXPECT_NE(std::find(names.begin(), names.end(), part), names.end()) << part;
}

namespace {

// The embedded model's objects as mesh preparation leaves them, and the same with the hidden
// faces left out.
struct PreparedModel {
    std::unique_ptr<Model> full, culled;
};
PreparedModel preparedEmbeddedModel() {
    PreparedModel m{
        std::unique_ptr<Model>(readModel(assetPlayerModel.bytes, assetPlayerModel.size)),
        std::unique_ptr<Model>(readModel(assetPlayerModel.bytes, assetPlayerModel.size))};
    const Mat4 projection = matPerspectiveFovLH(75 * 3.14159265f / 180, 4.0f / 3, 1, 1024);
    const ModelEyePath path = modelEyePath(projection);
    for (size_t i = 0; i < m.full->objects.size(); ++i) {
        prepareMesh(m.full->objects[i]);
        prepareMesh(m.culled->objects[i]);
        removeHiddenFaces(m.culled->objects[i], path);
    }
    return m;
}

bool sameCorners(const ModelObject& a, const ModelFace& fa, const ModelObject& b,
                 const ModelFace& fb) {
    for (int k = 0; k < 3; ++k) {
        if (std::memcmp(&a.vertices[fa[k]], &b.vertices[fb[k]], sizeof(Vec3)) != 0 ||
            std::memcmp(&a.normals[fa[k]], &b.normals[fb[k]], sizeof(Vec3)) != 0)
            return false;
        if (!a.uvs.empty() && std::memcmp(&a.uvs[fa[k]], &b.uvs[fb[k]], sizeof(ModelUv)) != 0)
            return false;
    }
    return true;
}

} // namespace

// Checked apart from the rule that removes them, as the rasterizer decides: every face left out
// is wound counter-clockwise on a 1024 x 768 picture (culled) at every millisecond of the whole
// motion, even with each corner moved by 1/32 pixel; the kept faces are the others in their
// order with every corner's values as they were.
TEST(EmbeddedModel, FacesLeftOutNeverFaceTheCamera) {
    ASSERT_GT(assetPlayerModel.size, 0u);
    PreparedModel m = preparedEmbeddedModel();
    const Mat4 projection = matPerspectiveFovLH(75 * 3.14159265f / 180, 4.0f / 3, 1, 1024);
    std::vector<Mat4> poses;
    for (int ms = 0; ms <= int(modelMotionPeriod * 1000); ++ms) {
        ModelPlacement p = modelPlacement(float(ms) / 1000);
        poses.push_back(matMultiply(matMultiply(p.world, p.view), projection));
    }
    struct Corner {
        double x, y;
    };
    auto onScreen = [](const Mat4& pose, Vec3 v) {
        const auto& p = pose.m;
        double x = v.x * p[0][0] + v.y * p[1][0] + v.z * p[2][0] + p[3][0];
        double y = v.x * p[0][1] + v.y * p[1][1] + v.z * p[2][1] + p[3][1];
        double w = v.x * p[0][3] + v.y * p[1][3] + v.z * p[2][3] + p[3][3];
        return Corner{(x / w + 1) * 512, (1 - y / w) * 384};
    };
    const double shift = 1.0 / 32;
    size_t faces = 0, leftOut = 0;
    for (size_t i = 0; i < m.full->objects.size(); ++i) {
        const ModelObject &full = m.full->objects[i], &culled = m.culled->objects[i];
        SCOPED_TRACE(full.name);
        std::vector<ModelFace> hidden;
        size_t next = 0;
        for (const ModelFace& face : full.faces) {
            if (next < culled.faces.size() && sameCorners(full, face, culled, culled.faces[next]))
                ++next;
            else
                hidden.push_back(face);
        }
        EXPECT_EQ(next, culled.faces.size()) << "every kept face as it was, in its order";
        faces += full.faces.size();
        leftOut += hidden.size();
        std::vector<uint32_t> used;
        std::vector<bool> listed(full.vertices.size());
        for (const ModelFace& face : hidden)
            for (uint32_t v : face)
                if (!listed[v]) listed[v] = true, used.push_back(v);
        std::vector<Corner> corners(full.vertices.size());
        auto length = [](double x, double y) { return std::sqrt(x * x + y * y); };
        for (const Mat4& pose : poses) {
            for (uint32_t v : used)
                corners[v] = onScreen(pose, full.vertices[v]);
            // Drawn as a, c, b: on screen (y downwards) a face is seen when this is positive.
            for (const ModelFace& face : hidden) {
                Corner a = corners[face[0]], b = corners[face[2]], c = corners[face[1]];
                double area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                double perimeter = length(b.x - a.x, b.y - a.y) + length(c.x - b.x, c.y - b.y) +
                                   length(a.x - c.x, a.y - c.y);
                ASSERT_LT(area + shift * perimeter + 8 * shift * shift, 0);
            }
        }
    }
    // About a fifth of the faces are never seen: the back, and the insides of the parts.
    EXPECT_GT(leftOut, faces / 6);
}

// The whole player drawn from the meshes with and without the hidden faces, at poses over the
// motion: the same bytes.
TEST_F(ModelRenderTest, LeavingOutTheHiddenFacesChangesNoSample) {
    ASSERT_GT(assetPlayerModel.size, 0u);
    // Without a projection nothing is left out.
    const Mat4 projection = state.gfx.mainProjection;
    state.gfx.mainProjection = Mat4{};
    std::unique_ptr<Model> full(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
    buildModelMeshes(full.get());
    std::vector<ModelMeshEntry> fullMeshes = state.modelMeshes;
    state.modelMeshes.clear();
    state.gfx.mainProjection = projection;
    build(std::vector<uint8_t>(assetPlayerModel.bytes,
                               assetPlayerModel.bytes + assetPlayerModel.size));
    size_t fullFaces = 0, culledFaces = 0;
    for (size_t i = 0; i < full->objects.size(); ++i) {
        fullFaces += full->objects[i].faces.size();
        culledFaces += model->objects[i].faces.size();
    }
    ASSERT_LT(culledFaces, fullFaces);
    std::vector<ModelMeshEntry> culledMeshes = state.modelMeshes;
    for (float t : {0.0f, 1.6f, 4.7f, 10.5f, 17.3f, 26.0f, 31.4f, 47.1f, 55.0f}) {
        state.modelMeshes = fullMeshes;
        Picture before = frame(t);
        state.modelMeshes = culledMeshes;
        Picture after = frame(t);
        EXPECT_TRUE(before.rgba == after.rgba) << t;
    }
}
