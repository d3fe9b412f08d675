# The modules of src/, one folder each, lowest first. This list is the one place that says which module
# may use which: a module includes only itself and the modules above it, and links (DEPENDS) exactly the
# modules it includes; scripts/check-includes, run by scripts/test and as the `module_order` test, fails
# on an include or a link against this order. src/CMakeLists.txt adds exactly these folders, in this
# order, so a missing folder or CMakeLists.txt stops the configure step. A new module is one line here,
# in its place; the commented lines are the places of modules that are on their way.
set(GF_MODULE_ORDER
  base
  platform/log
  platform/embed
  platform/dag
  platform/gpu
  platform/window
  platform/text
  platform/ui
  assets
  notation
  shaders
  nodes
  nodes/editor
  nodes/overlay
  game/world
  game/progress
  game/dialogue
  game/tutorial
  automaton
  model
  nodes/pipeline
  character
  surfaces
  scene
  scene/composite
  intro
  game/active_level
  game/level_select
  game/level_select/render
  game
  audio
  scorloom
  app
)
