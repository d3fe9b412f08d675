// Test support: random player graphs from a fixed seed, their description for failure messages, and the
// reachable list built the slow way, one entry per path.
#pragma once

#include "nodes/graph.h"

#include <cstdint>
#include <string>
#include <vector>

struct RandomGraphOptions {
    std::uint32_t max_nodes = 12;      // nodes added besides the output
    std::uint32_t link_attempts = 20;  // random connects, refusals included
    std::uint32_t deletions = 2;       // random deletes, leaving vacant slots
    // Literals: ordinary values, with some negative zeros, huge and infinite values when true.
    bool extreme_literals = true;
    bool allow_cube = true;
};

gf::nodes::ShaderNodeGraph random_graph(std::uint32_t seed, const RandomGraphOptions& options = {});

// Every node with its kind, fields and links, for a failure message.
std::string describe(const gf::nodes::ShaderNodeGraph& graph);

// The reachable list by its plain definition: [start], then for each entry in turn the sources of its
// incoming links, newest first, so a node appears once per path. Only for small graphs.
std::vector<gf::nodes::NodeIndex> naive_reachable_nodes(const gf::nodes::ShaderNodeGraph& graph,
                                                        gf::nodes::NodeIndex start);
