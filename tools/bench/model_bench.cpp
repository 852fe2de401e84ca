// mesh_build_ms: buildModelMeshes on the embedded model (preparation and mesh creation), with
// mesh_prepare_pairwise_ms beside it, the preparation alone with every pair of faces compared.
#include <memory>

#include "assets/assets.h"
#include "model/model.h"
#include "tools/bench/bench.h"

void benchModel() {
    if (assetPlayerModel.size == 0) return;
    std::vector<ModelMeshEntry> kept = state.modelMeshes;
    const int runs = 5;
    double built = 0, pairwise = 0;
    for (int i = 0; i < runs; ++i) {
        std::unique_ptr<Model> model(readModel(assetPlayerModel.bytes, assetPlayerModel.size));
        state.modelMeshes.clear();
        double t0 = benchNowMs();
        buildModelMeshes(model.get());
        built += benchNowMs() - t0;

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
}
