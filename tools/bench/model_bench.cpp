// mesh_build_ms: buildModelMeshes on the embedded model (preparation, leaving out the faces the
// camera never sees, mesh creation), with mesh_prepare_pairwise_ms beside it, the preparation
// alone with every pair of faces compared, and mesh_hidden_ms, the leaving out alone.
// mesh_faces and mesh_vertices: what the meshes hold, drawn every frame; mesh_hidden_faces: the
// faces left out.
#include <memory>

#include "assets/assets.h"
#include "model/model.h"
#include "tools/bench/bench.h"

void benchModel() {
    if (assetPlayerModel.size == 0) return;
    std::vector<ModelMeshEntry> kept = state.modelMeshes;
    const int runs = 5;
    double built = 0, pairwise = 0, hiding = 0;
    size_t fileFaces = 0, faces = 0, vertices = 0;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<Model> model(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
        fileFaces = 0;
        for (const ModelObject& object : model->objects)
            fileFaces += object.faces.size();
        state.modelMeshes.clear();
        double t0 = benchNowMs();
        buildModelMeshes(model.get());
        built += benchNowMs() - t0;
        faces = vertices = 0;
        for (const ModelObject& object : model->objects)
            faces += object.faces.size(), vertices += object.vertices.size();

        model.reset(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
        for (ModelObject& object : model->objects)
            prepareMesh(object);
        double t2 = benchNowMs();
        const ModelEyePath path = modelEyePath(state.gfx.mainProjection);
        for (ModelObject& object : model->objects)
            removeHiddenFaces(object, path);
        hiding += benchNowMs() - t2;

        model.reset(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
        double t1 = benchNowMs();
        for (ModelObject& object : model->objects)
            prepareMesh(object, FaceSearch::Pairwise);
        pairwise += benchNowMs() - t1;
    }
    // The frame loop keeps drawing the meshes that start-up made.
    state.modelMeshes = kept;
    benchReport("mesh_build_ms", built / runs);
    benchReport("mesh_prepare_pairwise_ms", pairwise / runs);
    benchReport("mesh_hidden_ms", hiding / runs);
    benchReport("mesh_faces", double(faces));
    benchReport("mesh_vertices", double(vertices));
    benchReport("mesh_hidden_faces", double(fileFaces - faces));
}

void benchHiddenFaces(const BenchWeigh& weigh) {
    if (assetPlayerModel.size == 0) return;
    // A build without a projection leaves every face in.
    std::unique_ptr<Model> model(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
    const std::vector<ModelMeshEntry> drawn = state.modelMeshes;
    const Mat4 projection = state.gfx.mainProjection;
    state.gfx.mainProjection = Mat4{};
    state.modelMeshes.clear();
    buildModelMeshes(model.get());
    const std::vector<ModelMeshEntry> everyFace = state.modelMeshes;
    state.gfx.mainProjection = projection;
    weigh("mesh_hidden_faces_saved",
          [&](int hiddenLeftOut) { state.modelMeshes = hiddenLeftOut ? drawn : everyFace; });
    state.modelMeshes = drawn;
}
