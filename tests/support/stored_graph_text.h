// Saved player graphs written by hand as the save file stores them, for saves that the editor could
// never have made: any number of nodes of given kinds, and chains of links of any length.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace gf::test {

// `kinds[i]` in node slot i with its kind's fields (two for Add and Multiply, none for the inputs, one
// for the rest), the links (source, target, socket), the output in slot 0.
inline std::string graph_text(const std::vector<std::string>& kinds,
                              const std::vector<std::tuple<int, int, int>>& links) {
    auto fields = [](const std::string& kind) {
        int count = kind == "Add" || kind == "Multiply" ? 2 : kind.starts_with("Input") ? 0 : 1;
        std::string text = "[";
        for (int i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + "(literal_value:0.0,locked:false)";
        return text + "]";
    };
    std::string text = "(dag:(nodes:[";
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        text += std::string(i ? "," : "") + "(position:(0.0,0.0),function:" + kinds[i] +
                ",fields:" + fields(kinds[i]) + ",inspector_value:None)";
    }
    text += "],node_holes:[],edge_property:directed,edges:[";
    for (std::size_t i = 0; i < links.size(); ++i) {
        auto [source, target, socket] = links[i];
        text += std::string(i ? "," : "") + "Some((" + std::to_string(source) + "," + std::to_string(target) +
                ",(output_socket:" + std::to_string(socket) + ",locked:false)))";
    }
    return text + "]),output:0)";
}

// The Output in slot 0 fed by a chain of `links` links: `links - 1` Abs nodes, an InputX at the far end.
inline std::string chain_graph_text(int links) {
    std::vector<std::string> kinds{"Output"};
    std::vector<std::tuple<int, int, int>> edges;
    for (int i = 1; i < links; ++i)
        kinds.push_back("Abs");
    kinds.push_back("InputX");
    for (int i = 1; i <= links; ++i)
        edges.emplace_back(i, i - 1, 0);
    return graph_text(kinds, edges);
}

// Nodes of the given kinds and counts beside the Output, with no links.
inline std::string unlinked_graph_text(const std::vector<std::pair<std::string, int>>& counts) {
    std::vector<std::string> kinds{"Output"};
    for (const auto& [kind, count] : counts)
        kinds.insert(kinds.end(), static_cast<std::size_t>(count), kind);
    return graph_text(kinds, {});
}

}  // namespace gf::test
