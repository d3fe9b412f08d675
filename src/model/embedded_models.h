// The models compiled into the game, by the name under which each is embedded, and the stop for a
// model that does not load: the models are part of the program, so a broken one is a build fault
// that ends the game with its fixed message while the pipelines are built, never during a frame.
#pragma once

#include "model/loaders.h"

#include <string_view>

namespace gf::model {

inline constexpr std::string_view kRodedad = "models/rodedad.glb";
inline constexpr std::string_view kNodePreviewTray = "models/node_preview_tray.glb";
inline constexpr std::string_view kNodeBase = "models/node_base.glb";
inline constexpr std::string_view kMessageBox = "models/message_box.glb";
inline constexpr std::string_view kShell = "models/shell.glb";
inline constexpr std::string_view kInnerBitz = "models/inner_bitz.glb";
inline constexpr std::string_view kWiresSmall = "models/wires_small.glb";
inline constexpr std::string_view kBlinkenlighten = "models/blinkenlighten.glb";
inline constexpr std::string_view kScreen = "models/screen.glb";
inline constexpr std::string_view kBegin = "models/begin.glb";
inline constexpr std::string_view kScreenBoard = "models/screen_board.glb";
inline constexpr std::string_view kStartButton = "models/start_button.glb";
inline constexpr std::string_view kStopButton = "models/stop_button.glb";
inline constexpr std::string_view kResetButton = "models/reset_button.glb";
inline constexpr std::string_view kTape = "models/tape.glb";
inline constexpr std::string_view kTapeStart = "models/tape_start.glb";
inline constexpr std::string_view kTapeStop = "models/tape_stop.glb";

// The sixteen node-kind symbols, in the order of the node kinds (add, multiply, ..., cube).
inline constexpr std::string_view kSymbols[16] = {
    "models/symbol_add.glb",      "models/symbol_multiply.glb", "models/symbol_divide.glb",
    "models/symbol_subtract.glb", "models/symbol_step.glb",     "models/symbol_modulo.glb",
    "models/symbol_abs.glb",      "models/symbol_sqrt.glb",     "models/symbol_sin.glb",
    "models/symbol_atan2.glb",    "models/symbol_input_x.glb",  "models/symbol_input_y.glb",
    "models/symbol_input_t.glb",  "models/symbol_output.glb",   "models/symbol_line_step.glb",
    "models/symbol_cube.glb",
};

// The bytes of an embedded model; a missing one stops the game.
ModelBytes embedded_model(std::string_view name);

// Prints the message and ends the program.
[[noreturn]] void stop(std::string_view message);

// The mesh, or the end of the program with the loader's message.
template <typename V>
LoadedMesh<V> expect_mesh(Result<LoadedMesh<V>, std::string> mesh) {
    if (!mesh)
        stop(mesh.error());
    return std::move(mesh).value();
}

}  // namespace gf::model
