// Corrupted save files and world documents: bytes flipped, cut, duplicated or made invalid UTF-8.
// Every variant must either read or return an error value; none may crash, hang or touch memory it
// does not own (the unit tests also run under AddressSanitizer and UBSan).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "game/progress/progress.h"
#include "game/world/documents.h"
#include "game/world/level.h"

namespace {

std::string rich_save() {
    gf::PlayerProgress progress = gf::PlayerProgress::create("Ro\"de\ndad");
    for (std::string level : {"floor", "yinput", "xinput"}) {
        progress.level_progress[level] = gf::LevelScores{{12, 250'000'000}, 4};
        gf::nodes::ShaderNodeGraph graph = gf::nodes::ShaderNodeGraph::create();
        auto x = graph.add_node(gf::nodes::ShaderFunction::InputX, -2.5f, 1.0f);
        auto y = graph.add_node(gf::nodes::ShaderFunction::InputY, -2.5f, -1.0f);
        auto step = graph.add_node(gf::nodes::ShaderFunction::Step, 0.0f, 0.0f);
        auto gone = graph.add_node(gf::nodes::ShaderFunction::Sin, 1.0f, 1.0f);
        (void)graph.connect(x, step, 0);
        (void)graph.connect(y, step, 1);
        (void)graph.connect(step, graph.output, 0);
        graph.delete_node(gone);
        graph.set_literal(step, 1, 0.55f);
        progress.solutions[level] = std::move(graph);
        progress.unlocked.insert(level);
    }
    progress.unlocked_dialogues = {"start", "whereislilith"};
    progress.seen_dialogues = {"start"};
    return *progress.to_notation();
}

std::string mutate(const std::string& original, std::mt19937& random) {
    std::string text = original;
    auto pick = [&](std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound)(random);
    };
    int edits = 1 + static_cast<int>(pick(3));
    for (int i = 0; i < edits && !text.empty(); ++i) {
        std::size_t at = pick(text.size() - 1);
        switch (pick(5)) {
            case 0:  // flip bits of one byte (often leaving invalid UTF-8)
                text[at] = static_cast<char>(text[at] ^ (1 << pick(7)));
                break;
            case 1:  // cut the text short
                text.resize(at);
                break;
            case 2: {  // duplicate a slice
                std::size_t length = pick(std::min<std::size_t>(64, text.size() - at));
                text.insert(at, text.substr(at, length));
                break;
            }
            case 3: {  // drop a slice
                std::size_t length = pick(std::min<std::size_t>(16, text.size() - at));
                text.erase(at, length);
                break;
            }
            case 4: {  // a structural character or a stray multi-byte fragment
                static constexpr std::string_view kInserts[] = {
                    "(",    ")",  "[",     "]",  "{",  "}",    ",",
                    ":",    "\"", "\\",    "/*", "//", "\xC3", "\xE2\x80",
                    "\xFF", "r#", "Some(", "-",  "_",  "e",    "9999999999999999999999"};
                text.insert(at, kInserts[pick(std::size(kInserts) - 1)]);
                break;
            }
            default:  // a random byte
                text[at] = static_cast<char>(pick(255));
        }
    }
    return text;
}

// The save golden: one solved level whose solution is the output node alone.
constexpr std::string_view kSaveGolden =
    "(level_progress:{\"floor\":(time:(secs:3,nanos:500000000),active_nodes:1)},solutions:{\"floor\":(dag:("
    "nodes:["
    "(position:(4.0,0.0),function:Output,fields:[(literal_value:0.0,locked:false)],inspector_value:None)],"
    "node_holes:[],edge_property:directed,edges:[]),output:0)},unlocked:[\"floor\",\"yinput\"],character_"
    "name:"
    "\"Rodedad\",unlocked_dialogues:[],seen_dialogues:[])";

void mutate_save(const std::string& save, int count, unsigned seed) {
    ASSERT_TRUE(gf::PlayerProgress::from_notation(save));
    std::mt19937 random(seed);
    int read = 0;
    for (int i = 0; i < count; ++i) {
        std::string text = mutate(save, random);
        auto progress = gf::PlayerProgress::from_notation(text);
        if (!progress) {
            EXPECT_FALSE(progress.error().display().empty());
            continue;
        }
        ++read;
        // Whatever was accepted is a progress the game can write again.
        EXPECT_TRUE(progress->to_notation());
    }
    EXPECT_LT(read, count);
}

TEST(Mutation, CorruptSavesReadOrFailCleanly) {
    mutate_save(std::string(kSaveGolden), 90'000, 7);
    // A larger save with several graphs, vacant slots and escaped texts.
    mutate_save(rich_save(), 8'000, 3);
}

TEST(Mutation, CorruptWorldDocumentsReadOrFailCleanly) {
    const std::string document(gf::world::world_document());
    std::mt19937 random(11);
    for (int i = 0; i < 2'000; ++i) {
        std::string text = mutate(document, random);
        auto world = gf::world::World::from_notation(text);
        if (!world) {
            EXPECT_FALSE(world.error().display().empty());
        }
    }
}

}  // namespace
