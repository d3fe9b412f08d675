/*
 * Reads the first skin of a binary glTF model and keeps two translation floats from the inverse
 * bind matrix of each of the character's joints. `character_skin` builds the embedded character's
 * skin once, in a function-local static, and hands out that same array on every later call.
 */
#include "model/skin.h"

#include "model/embedded_models.h"
#include "model/gltf_file.h"

#include <tiny_gltf.h>

namespace gf::model {

Result<CharacterSkin, std::string> load_skin(ModelBytes bytes) {
    GF_TRY(file, detail::parse_glb(bytes));
    const tinygltf::Model& model = file.model();
    if (model.skins.empty())
        return Err(std::string("No skins in this GLTF!"));
    const tinygltf::Skin& skin = model.skins[0];
    if (skin.inverseBindMatrices < 0)
        return Err(std::string("No inverse bind matrices!"));
    auto matrices = detail::read_floats(file, skin.inverseBindMatrices, 16);
    if (!matrices)
        return Err("Invalid GLTF file!: " + matrices.error());
    // Each joint takes 16 floats, so seven joints need at least 112; joints past the seventh are
    // ignored.
    if (matrices->size() < 16 * kCharacterJoints) {
        return Err(std::string("Invalid GLTF file!: the skin holds fewer than seven joints"));
    }
    CharacterSkin result;
    for (std::size_t j = 0; j < kCharacterJoints; ++j) {
        // Joint j's elements 12 and 13 sit at 16*j+12 and 16*j+13; for joint 2 these are floats 44
        // and 45.
        result[j] = {(*matrices)[16 * j + 12], (*matrices)[16 * j + 13]};
    }
    return result;
}

const CharacterSkin& character_skin() {
    static const CharacterSkin skin = [] {
        auto loaded = load_skin(embedded_model(kRodedad));
        if (!loaded)
            stop(loaded.error());
        return *loaded;
    }();
    return skin;
}

}  // namespace gf::model
