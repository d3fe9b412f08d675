// The GUI layer (module gf_ui): the message-driven frame every screen of the game lives in.
//
//   runner.h        the frame: update one message at a time, tasks, subscriptions, the widget tree
//   task.h          what update returns: work on the task runtime (runtime.h), exit, window modes
//   subscription.h  frames (a message per redraw), uncaptured key presses, window events
//   widgets/        text, buttons, columns and rows, stacks, containers, mouse areas, responsive areas,
//                   the 2-D canvas and the shader widget
//   painter.h       paths, fills, strokes and texts as triangles of the frame's draw list
//   primitive.h     custom GPU primitives with prepare and render hooks and their per-type storage
//   renderer.h      drawing a draw list with the GPU; application.h runs it all in the SDL window
//   desktop.h       opening web addresses and the clipboard
//
// Errors: creating the window, the GPU context, the renderer or its GPU objects, loading a font and
// opening a web address return error values (`gf::Result`). Drawing never fails: a font that is missing
// falls back to the default, a glyph that does not fit the atlas is left out, and a shape without area
// draws nothing. Everything but task work runs on the main thread.
#pragma once

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/runner.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/canvas.h"
#include "platform/ui/widgets/container.h"
#include "platform/ui/widgets/flex.h"
#include "platform/ui/widgets/mouse_area.h"
#include "platform/ui/widgets/shader.h"
#include "platform/ui/widgets/stack.h"
#include "platform/ui/widgets/text.h"
