/*
 * Moves a finished layout's parent-relative bounds into window coordinates, parents before
 * children.
 */
#include "platform/ui/layout.h"

namespace gf::ui {

void place(LayoutNode& node, Vec2 origin) {
    node.bounds.x += origin.x;
    node.bounds.y += origin.y;
    for (LayoutNode& child : node.children)
        place(child, node.bounds.position());
}

}  // namespace gf::ui
