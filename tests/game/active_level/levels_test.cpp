// The seven levels of the embedded world, each solved headless with a graph built through the graph's
// own edits: the walker steps at the default resolution's step duration until every goal is touched,
// and the run is scored into the player's progress.
#include "game/active_level/active_level.h"
#include "game/active_level/scoring.h"
#include "game/world/documents.h"
#include "support/level_solutions.h"

#include "game/stand_in_validator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <numeric>

namespace gf::game {
namespace {

using namespace std::chrono_literals;

gpu::WgslValidator& validator_for_tests() {
    static test::StandInValidator validator;
    return validator;
}
using Kind = LevelResult::Kind;

const Instant kT0 = Instant{} + 5000s;
constexpr std::chrono::nanoseconds kFrame = 16'666'667ns;  // 60 frames a second

// The nodes that reach the output in each best solution (tests/support/level_solutions.cpp), counted
// by hand from the starting graphs and the edits, the output included:
//   floor      Output, Step, InputY                                            3
//   yinput     Output, Step, InputY (now linked into the step)                 3
//   xinput     Output, Step, InputX, InputY                                    4
//   add        Output, Step, Add, InputX, InputY                               5
//   boolean_or Output, Add(either), Step(x, y), Step(0.8, x + y), Add(x, y), InputX, InputY   7
//   test_1     Output, Add(either), Step(diagonal), Step(floor), InputX, InputY  6
//   multiply   Output, Step, Add, Multiply, InputX, InputY                      6
constexpr std::array<std::uint32_t, test::kLevelCount> kActiveNodes{3, 3, 4, 5, 7, 6, 6};

class Levels : public testing::TestWithParam<std::uint32_t> {
  protected:
    static void SetUpTestSuite() {
        auto world = world::World::from_notation(world::world_document());
        ASSERT_TRUE(world) << world.error().message;
        world_ = new world::World(std::move(*world));
    }
    static void TearDownTestSuite() {
        delete world_;
        world_ = nullptr;
    }

    // Opens the level, builds the solution, runs it from `started` and plays it to completion.
    std::optional<LevelResult> solve(test::Solution which, Instant started, ActiveLevel& active) {
        const std::uint32_t index = GetParam();
        active = ActiveLevel::create(index, world_->levels.node_weight(index)->clone(), validator_for_tests(),
                                     started);
        EXPECT_TRUE(test::build_solution(index, which, active.editor.graph));
        EXPECT_EQ(active.recompile(validator_for_tests(), kT0), CompileOutcome::Compiled);
        active.start_run(started);
        for (Instant now = started; now <= started + 60s; now += kFrame) {
            active.advance_walker(now);
            if (auto result = complete_level(active, progress_, *world_, now))
                return result;
        }
        return std::nullopt;
    }

    static world::World* world_;
    PlayerProgress progress_ = PlayerProgress::create("Rodedad");
};

world::World* Levels::world_ = nullptr;

TEST_P(Levels, SolvedScoredAndRecorded) {
    const std::uint32_t index = GetParam();
    const world::Level& level = *world_->levels.node_weight(index);
    ActiveLevel active;

    const auto first = solve(test::Solution::Best, kT0, active);
    ASSERT_TRUE(first) << level.short_name << " not completed; walker at " << active.walker.cell.x << ", "
                       << active.walker.cell.y;
    const auto completed = std::get<run_state::Completed>(active.run_state);
    EXPECT_EQ(active.step_duration, RunTime{6'944'444});

    // Goals in the walker's order, and the score is the step of the last one.
    std::vector<std::size_t> order(active.level.goals.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return *active.level.goals[a].collected_at < *active.level.goals[b].collected_at;
    });
    EXPECT_EQ(order, test::collection_order(index));
    const Duration last = *active.level.goals[order.back()].collected_at;
    EXPECT_EQ(completed.time, last);
    EXPECT_EQ(std::get_if<run_state::Running>(&active.run_state), nullptr);
    EXPECT_EQ(last.to_chrono() % active.step_duration, RunTime{0});

    EXPECT_EQ(*first, (LevelResult{Kind::FirstSolve, LevelScores{completed.time, completed.active_nodes}}));
    EXPECT_EQ(completed.active_nodes, kActiveNodes[index]) << level.short_name;
    EXPECT_EQ(completed.active_nodes, active.editor.graph.active_node_count());
    EXPECT_EQ(progress_.solutions.at(level.short_name).active_node_count(), completed.active_nodes);
    for (const std::string& next : level_successors(*world_, index)) {
        EXPECT_TRUE(progress_.unlocked.contains(next)) << next;
    }
    EXPECT_EQ(progress_.unlocked.size(), level_successors(*world_, index).size());

    // The same graph walks the same way: a second run at another moment scores the same time.
    ActiveLevel again;
    const auto same = solve(test::Solution::Best, kT0 + 1234567us, again);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->kind, Kind::NotImproved);
    EXPECT_EQ(std::get<run_state::Completed>(again.run_state).time, completed.time);

    // A slower graph with the same nodes improves nothing.
    ActiveLevel slower;
    const auto slow = solve(test::Solution::Slower, kT0 + 300s, slower);
    ASSERT_TRUE(slow) << "slower solution of " << level.short_name;
    EXPECT_EQ(slow->kind, Kind::NotImproved);
    EXPECT_GE(std::get<run_state::Completed>(slower.run_state).time, completed.time);
    EXPECT_EQ(progress_.level_progress.at(level.short_name),
              (LevelScores{completed.time, completed.active_nodes}));

    // Against a best from an earlier, quicker solve with more nodes, this one improves the node count.
    const LevelScores earlier{Duration{0, 1}, completed.active_nodes + 2};
    progress_.level_progress[level.short_name] = earlier;
    const auto leaner = solve(test::Solution::Best, kT0 + 600s, active);
    ASSERT_TRUE(leaner);
    EXPECT_EQ(*leaner, (LevelResult{Kind::NodesImproved, LevelScores{earlier.time, completed.active_nodes}}));
}

INSTANTIATE_TEST_SUITE_P(EmbeddedWorld, Levels, testing::Range(std::uint32_t{0}, test::kLevelCount),
                         [](const testing::TestParamInfo<std::uint32_t>& info) {
                             return "level_" + std::to_string(info.param);
                         });

TEST(EmbeddedWorld, SolvingEveryLevelOpensThemAll) {
    auto world = world::World::from_notation(world::world_document());
    ASSERT_TRUE(world);
    ASSERT_EQ(world->levels.node_count(), test::kLevelCount);
    PlayerProgress progress = PlayerProgress::create("Rodedad");
    progress.unlocked.insert(world->levels.node_weight(world->starting_level)->short_name);
    for (std::uint32_t index = 0; index < test::kLevelCount; ++index) {
        ActiveLevel active =
            ActiveLevel::create(index, world->levels.node_weight(index)->clone(), validator_for_tests(), kT0);
        ASSERT_TRUE(test::build_solution(index, test::Solution::Best, active.editor.graph));
        EXPECT_EQ(active.recompile(validator_for_tests(), kT0), CompileOutcome::Compiled);
        active.start_run(kT0);
        // One long frame: the whole walk is caught up with in a single tick.
        active.advance_walker(kT0 + 60s);
        ASSERT_TRUE(complete_level(active, progress, *world, kT0 + 60s)) << index;
    }
    EXPECT_EQ(progress.unlocked.size(), test::kLevelCount);
    EXPECT_EQ(progress.level_progress.size(), test::kLevelCount);
}

}  // namespace
}  // namespace gf::game
